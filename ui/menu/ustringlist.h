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
// Least form: the rows, the selection and their drawing, and `popup`, which shows the rows as a
// scrolling pop-up list that closes on a choice (the option menus' list mode). Scrolling in place,
// column headers and editing in place come with the lists' own work. UI thread.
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
    // 0 prepends, the count appends; other indexes add nothing.
    void insertString(int32_t index, const char* text);
    // False when there is no such row.
    bool setString(int32_t index, const char* text);
    // A row above the selection leaves the selection's index as it is; the selected row clears it.
    void removeAt(int32_t index);
    void removeAll();
    // Empty when there is no such row.
    std::string getString(int32_t index) const;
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
    // Selects the row under the point.
    bool onMouseDown(platform::Point point) override;

private:
    void rowsChanged();

    std::vector<std::string> m_rows;
    UIntValue* m_selection = nullptr; // one reference
    UFont m_font;
    int32_t m_rowHeight = 16;
    uint64_t m_matrixFlags = 0;
    uint32_t m_options = 0;
};
