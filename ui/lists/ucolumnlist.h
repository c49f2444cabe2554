#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/object/cmobject.h"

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

    int32_t width = 0;
    int32_t minWidth = 0;
    std::string name;
    std::string title;
    std::string tip;
    int32_t number = 0;
    uint32_t flags = 0;

    bool isVisible() const { return (flags & kVisible) != 0; }
};

// The columns of a table in display order, shared by the table and its header; every change of
// widths is announced to the list's dependents (`changed`), adding is not (the owner lays out
// after building the list). Column ids count from 0 in the order of adding.
//
// Least form: building the list, widths and the visible columns' geometry; moving, hiding,
// sorting and the stored arrangement come with the tables' own work. UI thread.
class UColumnList : public CmObject {
    CM_DECLARE_CLASS(UColumnList, CmObject)
public:
    // List options.
    static constexpr uint32_t kMovableColumns = 0x1;
    static constexpr uint32_t kResizableColumns = 0x2;
    static constexpr uint32_t kTranslateTitles = 0x4;
    static constexpr uint32_t kSortable = 0x8;
    static constexpr uint32_t kHideableColumns = 0x10;

    explicit UColumnList(int32_t options = 3);
    UColumnList(const UColumnList& other);
    UColumnList& operator=(const UColumnList&) = delete;
    ~UColumnList() override = default;

    // A negative width with a title is the title's width in the scheme's font 11 plus 11; a width
    // of 0 or less is refused (null). The list's options decide what the flags leave open (see the
    // option bits). The column belongs to the list.
    UColumn* addColumn(int32_t width, const char* title, int32_t minWidth = -1, uint32_t flags = 0,
                       const char* tip = nullptr);
    int32_t getCount() const { return static_cast<int32_t>(m_columns.size()); }
    // By position in the list; null outside it.
    UColumn* getColumn(int32_t position) const;
    // The first column with that id; null when none.
    UColumn* findColumn(int32_t id) const;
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
    // False for an absent column or a width below its minimum; announced.
    bool setColumnWidth(int32_t id, int32_t width);

    uint32_t getFlags() const { return m_flags; }

private:
    std::vector<Orvantide::IPtr<UColumn>> m_columns;
    uint32_t m_flags = 0;
};
