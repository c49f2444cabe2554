#pragma once

#include <cstdint>
#include <string>

#include "platform/draw.h"
#include "platform/events.h"

// What a display needs to know to make a top-level window, and the states it can be in.
// Plain values; the windows themselves live in the display (platform/display.h).
namespace platform {

enum class WindowKind : uint8_t {
    Normal,       // a frame: border, title, task-bar entry
    Dialog,       // bordered, owned by `owner`, kept above it
    Popup,        // no border, no task-bar entry, topmost (menus, lists)
    Tooltip,      // a popup that never takes the focus
    Modal,        // a dialog transient for its owner; the owner takes no input while it is shown
    Panel,        // a utility window: small caption, no task-bar entry, above its owner
    FullScreen,   // covers its whole screen, no border
};

enum class ShowState : uint8_t { Hidden, Normal, Minimized, Maximized };

// How showWindow treats a hidden window: Activate puts it on top of the stacking, NoActivate shows
// it where it stands (as the tooltip and popup kinds always are). The focus moves with raiseWindow.
enum class ShowActivation : uint8_t { Activate, NoActivate };

struct WindowOptions {
    WindowKind kind = WindowKind::Normal;
    WindowId owner = 0;
    std::string title;   // UTF-8
    Rect rect{0, 0, 640, 480};   // client area, screen coordinates
    bool resizable = true;
    bool topmost = false;   // Popup and Tooltip are topmost whatever this says
    float opacity = 1.0f;   // clamped to 0.1 .. 1.0
};

// True for the kinds that get no task-bar entry.
bool skipsTaskbar(WindowKind kind);
// True for the kinds that never take the focus when shown.
bool neverActivates(WindowKind kind);

} // namespace platform
