#pragma once

#include <cstdint>
#include <string>

#include "foundation/graphics/ufont.h"
#include "ui/view/uview.h"

class UColumn;
class UColumnList;

// The header row above a table: one cell per visible column of a shared column list with its title
// and the sort arrow. The user resizes a column by dragging its right edge (a double click on the
// edge asks the list's width source), sorts by clicking a sortable header and moves a movable column
// by dragging its header. With a setup name the user's arrangement is applied when the name is set
// and stored when the header goes. The header follows the width of the table's content view.
// UI thread; the drags are modal loops inside onMouseDown.
class UColumnView : public UView {
    CM_DECLARE_CLASS(UColumnView, UView)
public:
    // A press that moves more than this many pixels is a drag, not a click.
    static constexpr int32_t kDragThreshold = 2;
    // How near (in pixels) a column's right edge the pointer grabs it.
    static constexpr int32_t kEdgeGrip = 3;
    // The pointer shapes shown over an edge and over a movable header.
    static constexpr int32_t kResizeCursor = 8;
    static constexpr int32_t kMoveCursor = 5;

    UColumnView();
    // Holds the list and the content view and follows both (either may be null).
    UColumnView(const URect& frame, UColumnList* columns, UView* contentView);
    // Shares the list and the content view.
    UColumnView(const UColumnView& other);
    UColumnView& operator=(const UColumnView&) = delete;
    ~UColumnView() override;

    UColumnList* getColumnList() const { return m_columns; }
    UView* getContentView() const { return m_contentView; }
    // The same list: nothing. Otherwise the old list is let go and the header redrawn.
    void setColumnList(UColumnList* columns);
    void setFont(const UFont& font) { m_font = font; }
    const UFont& getFont() const { return m_font; }
    // Applies the arrangement stored under the name; an empty name stores nothing.
    void setSetupName(const char* name);
    const std::string& getSetupName() const { return m_setupName; }
    void refresh();

    // What the pointer is over: the column whose edge it would drag and the one a press would sort
    // or move (null when none), the cursor shown (0 the arrow) and the tooltip text.
    UColumn* getResizeColumn() const { return m_resizeColumn; }
    UColumn* getPressColumn() const { return m_pressColumn; }
    int32_t getCursorShown() const { return m_cursorShown; }
    const std::string& getTipText() const { return m_tip; }
    // While a column is dragged: its horizontal offset.
    UColumn* getDraggedColumn() const { return m_dragColumn; }
    int32_t getDragOffset() const { return m_dragOffset; }

    void update(CmObject* sender, int32_t message) override;
    int32_t notify(FMessage& message) override;
    void draw(UDrawPort& port, const platform::Rect& update) override;
    bool onMouseDown(platform::Point point) override;
    bool onMouseMove(platform::Point point) override;
    bool updateCursor(platform::Point point) override;
    bool onMouseLeave(platform::Point point) override;
    void getTooltip(std::string& out, const Orvantide::Point& where) override;

protected:
    // Whether the press being handled is the second of a double click.
    virtual bool isDoubleClick();

private:
    void attach(UColumnList* columns, UView* contentView);
    void showCursor(int32_t identifier);
    // Changes made during a drag reach the table before the next step draws.
    void deliverNow();
    void autoSize(UColumn& column);
    void resizeDrag(UColumn& column, platform::Point start);
    void columnPress(UColumn& column, platform::Point start);
    void followContentWidth();

    UView* m_contentView = nullptr;      // retained; this header is its dependent
    UColumn* m_resizeColumn = nullptr;   // borrowed from the list
    UColumn* m_pressColumn = nullptr;    // borrowed from the list
    UColumnList* m_columns = nullptr;    // retained; this header is its dependent
    UFont m_font;
    std::string m_setupName;
    uint8_t m_tracking = 0;
    int32_t m_cursorShown = 0;
    std::string m_tip;
    UColumn* m_dragColumn = nullptr;
    int32_t m_dragOffset = 0;
};
