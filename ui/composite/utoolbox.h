#pragma once

#include <cstdint>

#include "foundation/graphics/urect.h"
#include "ui/control/ucontrol.h"
#include "ui/lists/umatrixdef.h"

class UFilmStrip;
class UMatrixView;
class UToolBox;

// The grid cells of a tool box.
class UToolBoxDef : public UMatrixDef {
public:
    explicit UToolBoxDef(UToolBox& box) : m_box(box) {}
    UToolBoxDef(const UToolBoxDef&) = delete;

    // A cell with a tool other than the current one makes it current (observers hear of it).
    bool onCellClick(const URect& cell, int32_t column, int32_t row, bool byKeyboard) override;
    bool drawCell(UDrawPort& port, const URect& cell, int32_t column, int32_t row) override;

private:
    UToolBox& m_box;
};

// A palette of tools as a grid: every value of the bound integer value from its minimum to its
// maximum is one tool, running down the first column, then down the next. A cell shows the tool's
// icon from the film strip (frame = tool - minimum) or, without one, the value's text for it; the
// current tool looks pushed, the one under the mouse raised. After 500 ms of rest inside the box a
// tooltip with the tool's text shows; any move hides it. Dragging from the box drags the value.
// The box is an idle handler of the window system while it lives. UI thread.
class UToolBox : public UControl {
    CM_DECLARE_CLASS(UToolBox, UControl)
public:
    static constexpr int32_t kMinCellSize = 26;
    static constexpr int64_t kTooltipDelay = 500;

    // columns below 1 count as 1. The film strip gains a reference (null: texts).
    UToolBox(const URect& frame, const char* title, UValue* value, int32_t columns, UFilmStrip* strip);
    UToolBox(const UToolBox&) = delete;
    UToolBox& operator=(const UToolBox&) = delete;
    ~UToolBox() override;

    // Column x row count + row + the value's minimum.
    int32_t toolIndex(int32_t column, int32_t row) const;
    // The value's text for a tool.
    std::string toolText(int32_t index) const;
    int32_t getColumns() const { return m_columns; }
    int32_t getRows() const { return m_rows; }
    const URect& getCellSize() const { return cellSize; }
    UFilmStrip* getFilmStrip() const { return m_strip; }
    UMatrixView* getGrid() const { return m_grid; }
    bool isTooltipShown() const { return tooltipShown; }
    int32_t getHoveredRow() const { return hoveredRow; }
    int32_t getHoveredColumn() const { return hoveredColumn; }
    // Where the tooltip's rectangle lies for a text measured as `textWidth` x `textHeight` at the
    // stored mouse position, kept inside the box.
    URect tooltipRect(int32_t textWidth, int32_t textHeight) const;

    // "Idle" only (answers 1); every other message answers 0.
    int32_t notify(FMessage& message) override;
    // Invalidates and has the window paint at once.
    bool updateRect(const URect& rect) override;
    bool onMouseDown(platform::Point point) override;
    bool onMouseMove(platform::Point point) override;
    bool updateCursor(platform::Point point) override;
    bool onMouseLeave(platform::Point point) override;

private:
    void invalidateCell(int32_t column, int32_t row);
    // The grid cell under a point in the box's coordinates; false outside.
    bool cellAtPoint(platform::Point point, int32_t& column, int32_t& row) const;
    // True once the press moved more than 2 pixels while held.
    bool pressBecomesDrag(platform::Point press);

    UFilmStrip* m_strip = nullptr; // one reference
    URect cellSize;
    platform::Point m_lastMouse{-1000000, -1000000};
    int64_t m_lastMouseTime = 0;
    bool tooltipShown = false;
    int32_t hoveredRow = -1;
    int32_t hoveredColumn = -1;
    int32_t m_columns = 1;
    int32_t m_rows = 0;
    UMatrixView* m_grid = nullptr; // a subview
    bool m_idleRegistered = false;
};

// The view a tool bar's content is put in; adds only its class name.
class UToolBar : public UView {
    CM_DECLARE_CLASS(UToolBar, UView)
public:
    UToolBar() = default;
    UToolBar(const URect& frame, const char* title) : UView(frame, title) {}
    UToolBar(const UToolBar& other) = default;
};
