#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/graphics/ufont.h"
#include "foundation/value/uvalue.h"
#include "platform/draw.h"
#include "ui/lists/umatrixdef.h"
#include "ui/lists/umatrixview.h"

class UIntValue;
class UStringList;

// The rows of a string list as table cells: its texts in the list font (the marked row bold, "~-~" a
// line through the middle), a text field over a row for editing in place, the row texts for
// type-ahead. The list is borrowed: it owns the definition.
class UStringListDef : public UMatrixDef {
    CM_DECLARE_CLASS(UStringListDef, UMatrixDef)
public:
    UStringListDef() = default;
    UStringListDef(UStringList* list, bool translate) : m_list(list), m_translate(translate) {}
    UStringListDef(const UStringListDef& other) = default;

    UStringList* getList() const { return m_list; }
    void setList(UStringList* list) { m_list = list; }
    bool translates() const { return m_translate; }
    // The row being edited in place; -1 when none.
    int32_t getEditedRow() const { return m_editedRow; }

    // The in-place field's text (tag 0) into the edited row, the selection announced again.
    void update(CmObject* sender, int32_t message) override;
    bool drawCell(UDrawPort& port, const URect& cell, int32_t column, int32_t row) override;
    // Opens the field over the row as the list's options say (0x2 any click, 0x1 a double click or
    // Return on the row); false otherwise.
    bool onCellClick(const URect& cell, int32_t column, int32_t row, bool byKeyboard) override;
    // The row's untranslated text; null for no row.
    const char* getRowItem(int32_t row) override;

private:
    UStringList* m_list = nullptr; // not owned
    bool m_translate = false;
    int32_t m_editedRow = -1;
    Orvantide::IPtr<UValue> m_editValue; // the open field's
    std::string m_item; // what getRowItem answered last
};

// The plain list box: a one-column table of texts held by the list, the selected row mirrored in an
// integer value (-1 nothing, up to count - 1) that others observe through its target and tag. Rows
// are drawn in the list font (the scheme's font 9), one scheme metric 7 high; a row "~-~" as a line.
// A title gives the column a header; with a horizontal scroll bar the column widens to the widest
// text added.
//
// With option 0x4 the rows hold untranslated texts and show their translations. A marked row is
// drawn bold. Each row carries a number besides its text (0 unless a kind sets it), which the
// translating list uses for the index of its source text.
//
// With option 0x2 (without 0x1) a click, with 0x1 a double click opens a text field over the row;
// the text it takes goes into that row and the selection is announced again.
//
// `popup` shows the rows as a scrolling pop-up list that closes on a choice. UI thread.
class UStringList : public UMatrixView {
    CM_DECLARE_CLASS(UStringList, UMatrixView)
public:
    // Options.
    static constexpr uint32_t kEditOnDoubleClick = 0x1;
    static constexpr uint32_t kEditOnClick = 0x2;
    static constexpr uint32_t kTranslate = 0x4;

    UStringList();
    // The frame is shortened at the bottom to whole rows. Flags 0x400000 and 0x2000000 are cleared.
    UStringList(const URect& frame, uint64_t matrixFlags, uint32_t options, const char* title);
    // Copies the rows and the selection, with a definition of its own.
    UStringList(const UStringList& other);
    UStringList& operator=(const UStringList&) = delete;
    ~UStringList() override;

    void addString(const char* text);
    // Before the first row that sorts after it (bytewise); with option 0x4 by the translations,
    // the row keeping the untranslated text.
    void addStringSorted(const char* text);
    // All rows removed (the selection cleared), then the texts added.
    void setStrings(const std::vector<std::string>& texts);
    // 0 prepends, the count appends; other indexes add nothing.
    void insertString(int32_t index, const char* text);
    // False when there is no such row.
    bool setString(int32_t index, const char* text);
    // A row above the selection leaves the selection's index as it is; the selected row clears it.
    void removeAt(int32_t index);
    void removeAll();
    // Empty when there is no such row.
    std::string getString(int32_t index) const;
    // The row's number; 0 when there is no such row.
    int32_t getRowId(int32_t index) const;
    // The text a row shows: with option 0x4 its translation.
    std::string getShownString(int32_t index) const;
    // -1: none.
    void setMarkedRow(int32_t row);
    int32_t getMarkedRow() const { return m_markedRow; }
    int32_t getCount() const { return static_cast<int32_t>(m_rows.size()); }

    // After the table's own behaviour the selection value follows: the row (notifying), or -1
    // unless it is -1 already.
    void selectRow(int32_t row) override;
    void deselectRow(int32_t row) override;
    void deselectAll() override;

    UIntValue* getSelection() const { return m_selection; }
    // Sets the selection value (its dependents and target hear of it); the table selects the row.
    void setSelection(int32_t index);
    void setTarget(CmObject* target, int32_t tag);
    void setFont(const UFont& font);
    const UFont& getListFont() const { return m_font; }
    uint32_t getOptions() const { return m_options; }
    // The text field over a row while one is open; null otherwise.
    UView* getEditor() const;

    // Opens the rows as a pop-up list of the list's width and the given height (0 or less: the
    // rows' own height; more rows than fit scroll) with its top-left corner at `screen`, the
    // selected row shown as current.
    // A chosen row becomes the selection (its observers hear of it); answers that row, or -1 when
    // the list closed without a choice or another menu is tracking.
    int32_t popup(platform::Point screen, int32_t height = 0);

    // Changes of the selection value made by others show in the table.
    void update(CmObject* sender, int32_t message) override;

protected:
    // Inserts at 0..count with a number; false (nothing added) otherwise.
    bool insertRow(int32_t index, const std::string& text, int32_t id);
    // Where a text goes in ascending order of `key` over the rows.
    int32_t sortedPlace(const std::string& key, bool byTranslation) const;

private:
    void rowsChanged();
    // The table's selection made the selection value's row alone.
    void showSelection();
    // With a horizontal scroll bar, column 0 at least as wide as the text.
    void widenFor(const std::string& text);
    static UMatrixDef* makeDefinition(uint32_t options);

    std::vector<std::string> m_rows;
    std::vector<int32_t> m_ids; // beside m_rows
    int32_t m_markedRow = -1;
    UIntValue* m_selection = nullptr; // one reference; the list is its dependent
    UFont m_font;
    uint32_t m_options = 0;
    bool m_mirroring = false; // while the list itself moves the table's selection
};

// The form layouter's string lists, and the lists' in-place fields, are made here; installed at
// start-up.
UView* makeFormStringList(const URect& frame, uint64_t matrixFlags);
