#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/graphics/ufont.h"
#include "platform/draw.h"
#include "ui/view/uview.h"

class UIntValue;

// The plain list box: one column of texts held by the list, the selected row mirrored in an
// integer value (-1 nothing, up to count - 1) that others observe through its target and tag.
// A row "~-~" is drawn as a line. Rows are drawn in the list font (the scheme's font 9), one scheme
// metric 7 high.
//
// With option 0x4 the rows hold untranslated texts and show their translations. A marked row is
// drawn bold. Each row carries a number besides its text (0 unless a kind sets it), which the
// translating list uses for the index of its source text.
//
// With option 0x2 (without 0x1) a click, with 0x1 a double click opens a text field over the row;
// the text it takes goes into the selected row and the selection is announced again. The field is
// made through a hook the lists fill, since the text field lives above the menus.
//
// The list is a plain view here, below the tables, since the controls' option menus and form
// layouts (which sit below the tables) make and pop up string lists; `popup` shows the rows as a
// scrolling pop-up list that closes on a choice. Scrolling in place and column headers are not
// offered. UI thread.
class UStringList : public UView {
    CM_DECLARE_CLASS(UStringList, UView)
public:
    // Options.
    static constexpr uint32_t kEditOnDoubleClick = 0x1;
    static constexpr uint32_t kEditOnClick = 0x2;
    static constexpr uint32_t kTranslate = 0x4;

    UStringList();
    // The frame is shortened at the bottom to whole rows.
    UStringList(const URect& frame, uint64_t matrixFlags, uint32_t options, const char* title);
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
    // The selection follows: the row (notifying), or -1 unless it is -1 already.
    void selectRow(int32_t row);
    void deselectRow(int32_t row);
    void deselectAll();
    int32_t getCount() const { return static_cast<int32_t>(m_rows.size()); }

    UIntValue* getSelection() const { return m_selection; }
    // Sets the selection value (its dependents and target hear of it).
    void setSelection(int32_t index);
    void setTarget(CmObject* target, int32_t tag);
    void setFont(const UFont& font) { m_font = font; }
    const UFont& getListFont() const { return m_font; }
    int32_t getRowHeight() const { return m_rowHeight; }
    uint64_t getMatrixFlags() const { return m_matrixFlags; }
    uint32_t getOptions() const { return m_options; }

    // Opens the rows as a pop-up list of the list's width and the given height (0 or less: the
    // rows' own height; more rows than fit scroll) with its top-left corner at `screen`, the
    // selected row shown as current.
    // A chosen row becomes the selection (its observers hear of it); answers that row, or -1 when
    // the list closed without a choice or another menu is tracking.
    int32_t popup(platform::Point screen, int32_t height = 0);

    void draw(UDrawPort& port, const platform::Rect& update) override;
    // Selects the row under the point, and opens the field over it as the options say.
    bool onMouseDown(platform::Point point) override;
    // The field's value (tag kEditTag) changed: its text into the selected row.
    void update(CmObject* sender, int32_t message) override;

    // Tag of the in-place field's value.
    static constexpr int32_t kEditTag = 0x5354;
    // Makes the field over a row (list coordinates) holding the text, its value reporting to the
    // list with kEditTag; the list adds it as a subview and gives it the focus. Null: no editing.
    using InPlaceEditorHook = UView* (*)(UStringList& list, const URect& rowRect, const std::string& text);
    static void setInPlaceEditorHook(InPlaceEditorHook hook) { s_editorHook = hook; }
    // The last field opened (a subview until the next one opens); null for none.
    UView* getEditor() const { return m_editor; }

protected:
    // Inserts at 0..count with a number; false (nothing added) otherwise.
    bool insertRow(int32_t index, const std::string& text, int32_t id);
    // Where a text goes in ascending order of `key` over the rows.
    int32_t sortedPlace(const std::string& key, bool byTranslation) const;

private:
    void rowsChanged();
    void startEditing(int32_t row);

    static inline InPlaceEditorHook s_editorHook = nullptr;
    UView* m_editor = nullptr; // a subview
    std::vector<std::string> m_rows;
    std::vector<int32_t> m_ids; // beside m_rows
    int32_t m_markedRow = -1;
    UIntValue* m_selection = nullptr; // one reference
    UFont m_font;
    int32_t m_rowHeight = 16;
    uint64_t m_matrixFlags = 0;
    uint32_t m_options = 0;
};
