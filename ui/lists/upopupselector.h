#pragma once

#include <cstdint>

#include "foundation/object/cmobject.h"
#include "platform/draw.h"
#include "ui/view/ukey.h"
#include "ui/window/upopupwindow.h"

class UMatrixView;
class UScrollView;
class UView;

// Lets the user pick one cell of a list-like view shown in a temporary pop-up, like a menu: the
// cell under the mouse is highlighted, a click, a release inside or Return chooses, Escape or a
// click elsewhere cancels. Only one pop-up runs at a time. A selector adapts one kind of view
// (hit test, highlight, selection); it does not own the view. UI thread.
class UPopupSelector {
public:
    explicit UPopupSelector(UView* view) : m_view(view) {}
    UPopupSelector(const UPopupSelector&) = delete;
    UPopupSelector& operator=(const UPopupSelector&) = delete;
    virtual ~UPopupSelector() = default;

    // A point in the view's coordinates: true with the cell there.
    virtual bool hitTest(const Orvantide::Point& point, int32_t& row, int32_t& column) = 0;
    virtual void setHighlight(int32_t row, int32_t column, bool on) = 0;
    // True with the selected cell when there is one.
    virtual bool getSelection(int32_t& row, int32_t& column) = 0;
    // True when the selector consumed the click.
    virtual bool handleClick(const Orvantide::Point& point)
    {
        (void)point;
        return false;
    }
    // The pop-up window's COM object; null for none.
    virtual CmObject* getComObject() { return nullptr; }

    UView* getView() const { return m_view; }

    // Shows the view in a pop-up at a screen point (moved onto the monitor there, 8 pixels inside its
    // edges) and runs until it closes. 1 when a cell was chosen (row and column set), 0 when
    // cancelled, when nothing was highlighted, or at once when another pop-up runs.
    uint8_t runPopup(platform::Point screen, int32_t& row, int32_t& column, uint32_t style);

    // The rectangle of that size at the point, moved to lie inside the area.
    static platform::Rect placeInside(platform::Point at, int32_t width, int32_t height, const platform::Rect& area);
    // Milliseconds between scroll steps with the mouse this far beyond the content's edge.
    static int32_t scrollInterval(int32_t distance);

private:
    UView* m_view = nullptr;
};

// Rows of a table: the highlight selects the row.
class UMatrixPopupSelector : public UPopupSelector {
public:
    explicit UMatrixPopupSelector(UMatrixView* view);

    bool hitTest(const Orvantide::Point& point, int32_t& row, int32_t& column) override;
    void setHighlight(int32_t row, int32_t column, bool on) override;
    // The first selected row; column 0.
    bool getSelection(int32_t& row, int32_t& column) override;

private:
    UMatrixView* m_matrix = nullptr;
};

// The pop-up window of a selector. Reports itself as a plain pop-up window.
class UPopupSelectorWindow : public UPopupWindow {
public:
    static constexpr uint32_t kStateKeepOpen = 0x200;

    UPopupSelectorWindow(UPopupSelector* selector, uint32_t style, UView* content, const platform::Rect& rect,
                         int32_t* row, int32_t* column, uint8_t* result);
    UPopupSelectorWindow(const UPopupSelectorWindow&) = delete;
    UPopupSelectorWindow& operator=(const UPopupSelectorWindow&) = delete;
    ~UPopupSelectorWindow() override;

    // The pop-up running now; null when none.
    static UPopupSelectorWindow* running() { return s_running; }
    static void setRunning(UPopupSelectorWindow* window) { s_running = window; }

    UScrollView* getScrollView() const { return m_scrollView; }
    UView* getContent() const { return m_content; }

    // Window coordinates: the cell under the point is highlighted, the one before not.
    bool onMouseMove(platform::Point point) override;
    // Inside the content: the selector's click, a control's own click, or press tracking.
    bool onMouseDown(platform::Point point) override;
    bool onMouseUp(platform::Point point) override;
    bool updateCursor(platform::Point point) override;
    bool onMouseLeave(platform::Point point) override;
    // Escape cancels; Return chooses when something is selected; other keys go to the content.
    bool keyDown(const UKey& key) override;
    bool keyUp(const UKey& key) override;
    // The result: 0 without a highlighted cell, else accept; then the pop-up closes.
    void finish(uint8_t accept);
    void deactivated() override;
    // While a button is held: scrolling beyond the edges, highlighting, Escape; a release inside
    // chooses.
    void trackPress();

private:
    // A window point in the content's coordinates.
    Orvantide::Point toContent(platform::Point point) const;
    bool insideContent(const Orvantide::Point& local) const;
    // Offers the key to the view and then to its subviews, depth first.
    static bool passKeyDown(UView* view, const UKey& key);
    void end();

    static inline UPopupSelectorWindow* s_running = nullptr;
    UScrollView* m_scrollView = nullptr;
    UPopupSelector* m_selector = nullptr; // not owned
    UView* m_content = nullptr;           // a subview
    int32_t* m_row = nullptr;
    int32_t* m_column = nullptr;
    uint8_t* m_result = nullptr;
};
