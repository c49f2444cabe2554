#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/draw.h"

// The escape hatch to X11 for what SDL does not give: the shape of a window (XShape), a colour key
// made into a shape, and plain child windows that plug-ins draw into. libX11 and libXext are
// loaded when first needed; without them, or on a display that is not X11, every call answers
// false with the reason. UI thread.
namespace platform {

// The platform type text that names our native windows to plug-in views: the handle is an X11
// window id.
constexpr const char* kNativeWindowType = "X11Window";

// The rectangles (client coordinates, left to right within rows, rows top down) of the pixels
// that are not `key`; runs of one row merge with the same run of the row above.
std::vector<Rect> shapeFromColorKey(const Surface& image, Color key);

// Only the given rectangles of the window show and take input; an empty list gives the whole
// window back.
bool setWindowShape(Display& display, WindowId window, const std::vector<Rect>& rects, std::string& error);
// Pixels of the window's back buffer in the key colour are cut away (the shape is taken now).
bool setColorKey(Display& display, WindowId window, Color key, std::string& error);

// A child X11 window inside one of our windows, mapped at `rect` (client coordinates).
class ChildWindow {
public:
    ~ChildWindow();
    ChildWindow(const ChildWindow&) = delete;
    ChildWindow& operator=(const ChildWindow&) = delete;

    static std::unique_ptr<ChildWindow> create(Display& display, WindowId parent, Rect rect, std::string& error);
    // Sizes below 1 become 1; sizes are capped at the largest surface side.
    bool setRect(Rect rect);
    Rect rect() const { return m_rect; }
    unsigned long handle() const { return m_window; }
    // Shows only the given part (child coordinates); an empty list shows all of it.
    bool setVisibleRects(const std::vector<Rect>& rects);

private:
    ChildWindow() = default;
    void* m_connection = nullptr;
    unsigned long m_window = 0;
    Rect m_rect;
};

} // namespace platform
