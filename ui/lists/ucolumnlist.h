#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/object/cmobject.h"

class CmBitSet;
class FAttributes;

// One column of a table: its width, the title it was given (the key for translation) and the one
// shown, a tip, its id (`number`, stable while columns move) and its flag bits.
class UColumn : public CmObject {
    CM_DECLARE_CLASS(UColumn, CmObject)
public:
    static constexpr uint32_t kMovable = 0x1;
    static constexpr uint32_t kVisible = 0x2;
    static constexpr uint32_t kSortable = 0x4;
    static constexpr uint32_t kHideable = 0x8;
    static constexpr uint32_t kUntranslated = 0x10;
    static constexpr uint32_t kFixedWidth = 0x20;

    // Width 0, minimum 0, visible and movable, title not translated.
    UColumn() : UColumn(0, nullptr, 0, false, nullptr) {}
    // A minimum of -1 is the width.
    UColumn(int32_t width, const char* name, int32_t minWidth, bool translate, const char* tip);
    UColumn(const UColumn& other) = default;

    // int32 width, int32 minWidth, the name (32-bit length with the terminator, then the bytes),
    // int32 number, uint32 flags; archives without a class version hold a 16-bit movable flag in
    // place of the flags.
    bool writeObject(FObjectArchiveBase& archive) override;
    bool readObject(FObjectArchiveBase& archive) override;
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

    int32_t width = 0;
    int32_t minWidth = 0;
    std::string name;
    std::string title;
    std::string tip;
    int32_t number = 0;
    uint32_t flags = 0;

    bool isVisible() const { return (flags & kVisible) != 0; }
    bool isHideable() const { return (flags & kHideable) != 0; }
    bool isMovable() const { return (flags & kMovable) != 0; }

private:
    // The shown title from the name, unless the title is not to be translated.
    void deriveTitle();
};

// Where a table's header finds the width a column needs to show its widest content.
class IColumnWidth {
public:
    virtual int32_t getPreferredColumnWidth(int32_t id) = 0;

protected:
    ~IColumnWidth() = default;
};

// The columns of a table in display order, shared by the table, its header and the column chooser;
// every change of widths, visibility, order or sorting is announced to the list's dependents
// (`changed`), adding and inserting are not (the owner lays out after building the list). Column
// ids count from 0 in the order of adding. Positions count every column in list order, visible
// indices only the visible ones. The user's arrangement (order, widths, visibility) is kept per
// table under "ColumnListSetup" (see makeSetup and applySetup). UI thread.
class UColumnList : public CmObject {
    CM_DECLARE_CLASS(UColumnList, CmObject)
public:
    // List options.
    static constexpr uint32_t kMovableColumns = 0x1;
    static constexpr uint32_t kResizableColumns = 0x2;
    static constexpr uint32_t kTranslateTitles = 0x4;
    static constexpr uint32_t kSortable = 0x8;
    static constexpr uint32_t kHideableColumns = 0x10;
    static constexpr uint32_t kDescending = 0x20;
    // Markers set only while a notice is delivered, so that dependents can tell what happened.
    static constexpr uint32_t kSortingChanged = 0x40;
    static constexpr uint32_t kDirectionToggled = 0x80;
    static constexpr uint32_t kVisibilityChanging = 0x100;

    // The settings set holding every table's arrangement, by the header's setup name.
    static constexpr const char* kSetupSetName = "ColumnListSetup";

    explicit UColumnList(int32_t options = 3);
    // Flags, sorting column and clones of the columns; no width source.
    UColumnList(const UColumnList& other);
    UColumnList& operator=(const UColumnList&) = delete;
    ~UColumnList() override = default;

    // A negative width with a title is the title's width in the scheme's font 11 plus 11; a width
    // of 0 or less is refused (null). The list's options decide what the flags leave open (see the
    // option bits). The column belongs to the list.
    UColumn* addColumn(int32_t width, const char* title, int32_t minWidth = -1, uint32_t flags = 0,
                       const char* tip = nullptr);
    // As addColumn, as number 0 at position 0; the other columns' numbers rise by one.
    UColumn* insertColumnFirst(int32_t width, const char* title, int32_t minWidth = -1, uint32_t flags = 0,
                               const char* tip = nullptr);
    // As addColumn, numbered and placed at the position (0..count); the numbers of the columns from
    // that position on rise by one. Null outside the range.
    UColumn* insertColumn(int32_t position, int32_t width, const char* title, int32_t minWidth = -1,
                          uint32_t flags = 0, const char* tip = nullptr);
    // The numbers above the removed column's drop by one.
    bool removeVisibleColumn(int32_t visibleIndex);
    bool removeColumn(UColumn* column);
    void removeAll();

    int32_t getCount() const { return static_cast<int32_t>(m_columns.size()); }
    // By position in the list; null outside it.
    UColumn* getColumn(int32_t position) const;
    // -1 when the column is not in the list.
    int32_t getPosition(const UColumn* column) const;
    // The first column with that id; null when none.
    UColumn* findColumn(int32_t id) const;
    // The first column whose name equals the text by the program's default case rule.
    UColumn* findColumnByName(const char* name) const;
    UColumn* getVisibleColumn(int32_t n) const;
    // -1 when hidden or absent.
    int32_t getVisibleIndex(int32_t id) const;
    // -1 when there is no such visible column.
    int32_t getVisibleColumnId(int32_t n) const;
    int32_t getVisibleCount() const;
    int32_t getTotalWidth() const;
    // The visible column whose extent (laid from 0 by the widths) holds x; -1 right of all.
    int32_t getVisibleIndexAt(int32_t x) const;
    int32_t getColumnIdAt(int32_t x) const;
    // Of the n-th visible column; false when there is none.
    bool getVisibleExtent(int32_t n, int32_t& left, int32_t& right) const;
    // Of the column at a list position: left is the width of the visible columns before it.
    bool getColumnExtent(int32_t position, int32_t& left, int32_t& right) const;
    bool getColumnExtentById(int32_t id, int32_t& left, int32_t& right) const;

    // False for an absent column or a width below its minimum; announced.
    bool setColumnWidth(int32_t id, int32_t width);
    // False when absent; a width below the new minimum is raised to it and announced.
    bool setMinimumWidth(int32_t id, int32_t minWidth);
    // False when absent or nothing changes; a column that cannot be hidden counts as asked to show.
    // Hiding the sorting column resets the sorting (marker 0x40). Announced with marker 0x100.
    bool setColumnVisible(int32_t id, bool visible);
    // The bit of every visible column's id, the set sized to the column count; false when empty.
    bool getVisibleSet(CmBitSet& set) const;
    // Every hideable column visible by its id's bit, the others visible; one notice when anything
    // changed.
    bool setVisibleSet(const CmBitSet& set);
    // False when from equals to, no movable column is at from, the list has at most one column or a
    // column between the two positions (both included) may not move. Announced.
    bool moveColumn(int32_t from, int32_t to);

    int32_t getSortingColumn() const { return m_sortingColumn; }
    void setSortingColumn(int32_t id) { m_sortingColumn = static_cast<int16_t>(id); }
    bool isDescending() const { return (m_flags & kDescending) != 0; }
    void setDescending(bool descending);
    IColumnWidth* getWidthSource() const { return m_widthSource; }
    // Not owned.
    void setWidthSource(IColumnWidth* source) { m_widthSource = source; }

    uint32_t getFlags() const { return m_flags; }
    void setFlags(uint32_t flags) { m_flags = flags & 0xffffu; }
    // Sets the markers, announces, and clears them again.
    void announce(uint32_t markers);
    // Columns (cloned), flags and sorting column of the other list; announced.
    void takeStateOf(const UColumnList& other);

    // The columns in the container form (uint16 ownership 1, int32 count, the columns as objects),
    // then int16 flags and int16 sorting column.
    bool writeObject(FObjectArchiveBase& archive) override;
    bool readObject(FObjectArchiveBase& archive) override;
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

    // The arrangement as stored under the setup name: "columns", one entry per column in display
    // order with "width", "number" and "visible".
    Orvantide::IPtr<FAttributes> makeSetup() const;
    // Takes a stored arrangement: the named columns in the stored order with their widths and
    // visibility, the others after them in their order. A null object or one of another class
    // changes nothing; each column is taken once and widths of 0 or less are left as they were.
    // Announced when applied.
    bool applySetup(CmObject* stored);

private:
    // Made as addColumn describes, not yet in the list.
    Orvantide::IPtr<UColumn> makeColumn(int32_t width, const char* title, int32_t minWidth, uint32_t flags,
                                        const char* tip) const;

    std::vector<Orvantide::IPtr<UColumn>> m_columns;
    uint32_t m_flags = 0;
    int16_t m_sortingColumn = 0;
    IColumnWidth* m_widthSource = nullptr;
};
