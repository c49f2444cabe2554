#pragma once

#include <cstdint>
#include <string>

#include "platform/draw.h"
#include "platform/events.h"

// What a display needs to know to make a top-level window, and the states it can be in.
// Plain values; the windows themselves live in the display (platform/display.h).
namespace platform {

enum class WindowKind : uint8_t {
    Normal,    // a frame: border, title, task-bar entry
    Dialog,    // bordered, owned by `owner`, kept above it
    Popup,     // no border, no task-bar entry, above its owner (menus, tooltips, lists)
};

enum class ShowState : uint8_t { Hidden, Normal, Minimized, Maximized };

struct WindowOptions {
    WindowKind kind = WindowKind::Normal;
    WindowId owner = 0;
    std::string title;   // UTF-8
    Rect rect{0, 0, 640, 480};   // client area, screen coordinates
    bool resizable = true;
};

} // namespace platform
