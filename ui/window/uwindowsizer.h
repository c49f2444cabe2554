#pragma once

#include <cstdint>

#include "foundation/object/cmobject.h"
#include "platform/draw.h"
#include "ui/view/uview.h"

class UWindow;

// Moves and resizes windows without a system frame by the mouse: a press within the border of a
// frameless, sizable window resizes it in a tracking loop, a press elsewhere on a client-movable
// window moves it until the button goes up. One sizer exists while the application runs; windows use
// it only while it is installed. UI thread.
class UWindowSizer : public CmObject {
public:
    // The window flags the sizer reads.
    static constexpr uint32_t kSizable = 0x1;
    static constexpr uint32_t kClientMovable = 0x8000;
    static constexpr uint32_t kNoFrame = 0x10000000;
    // The standard cursors of the four sizing directions (0: none).
    static constexpr int32_t kCursorWE = 5;
    static constexpr int32_t kCursorNS = 6;
    static constexpr int32_t kCursorNWSE = 7;
    static constexpr int32_t kCursorNESW = 8;
    // How long one step of the resize loop waits for something to happen.
    static constexpr int32_t kTrackingWaitMs = 10;

    UWindowSizer();
    UWindowSizer(const UWindowSizer&) = delete;
    UWindowSizer& operator=(const UWindowSizer&) = delete;
    ~UWindowSizer() override;

    // The installed sizer, or null. The application installs one while it runs (and deletes it).
    static UWindowSizer* get();
    static void install(UWindowSizer* sizer);
    // True while the sizer moves a window (the window layer reads it during the move).
    static bool isMovingWindow();
    // True while the resize loop runs.
    static bool isSizingWindow();

    // The edge a point of a view of that size lies on: -1 left or top, 1 right or bottom, 0 neither.
    static void edgeDirection(platform::Size size, platform::Point point, platform::Point border, int32_t& dx,
                              int32_t& dy);
    // The sizing cursor of a direction, 0 for (0, 0).
    static int32_t cursorForDirection(int32_t dx, int32_t dy);

    // On a frameless, sizable window that is not maximised: shows the sizing cursor of the point's
    // edge and answers true when it showed one.
    virtual bool updateCursor(UView* view, platform::Point point);
    // A press on the window: resizes from an edge, else starts a move; false when it does neither
    // (not the left button alone, or no such window).
    virtual bool mouseDown(UWindow* window);
    virtual void beginMove(UWindow* window);
    virtual void trackMove(UWindow* window);
    virtual void endMove();
    // The resize loop: follows the mouse until the buttons are up (true) or Escape restores the
    // initial frame (true); false at once for (0, 0).
    virtual bool trackResize(UWindow* window, int32_t dx, int32_t dy);
    // Answer the previous state of the enabled bit.
    virtual bool disable();
    virtual bool enable();

    bool isEnabled() const { return (m_flags & kEnabled) != 0; }
    bool isMoving() const { return (m_flags & kMoving) != 0; }
    // Whether a press at that point of the window (its coordinates) would resize it.
    bool isInSizingZone(const UWindow& window, platform::Point point) const;

private:
    static constexpr uint32_t kEnabled = 0x1;
    static constexpr uint32_t kMoving = 0x2;

    platform::Point m_dragOffset;
    platform::Point m_border{5, 5};
    uint32_t m_flags = kEnabled;
    UWindow* m_movingWindow = nullptr;
};

// A small view that resizes its window from a corner or an edge when pressed (the "sizehandle"
// element makes one for the bottom-right corner). UI thread.
class USizeHandleView : public UView {
public:
    explicit USizeHandleView(const platform::Rect& frame, int32_t dx = 1, int32_t dy = 1);

    int32_t directionX() const { return m_dx; }
    int32_t directionY() const { return m_dy; }

    // Resizes through the sizer when there is one; the press is taken either way.
    bool onMouseDown(platform::Point point) override;
    // The sizing cursor of the handle's direction; false without a sizer.
    bool updateCursor(platform::Point point) override;

private:
    int32_t m_dx;
    int32_t m_dy;
};
