#pragma once

#include <cstdint>

#include "platform/draw.h"
#include "platform/keys.h"

// The events a display hands to its UI thread: plain values, copied freely.
namespace platform {

// Never reused within a process, so a late event cannot reach a newer window or timer.
using WindowId = uint64_t;
using TimerId = uint64_t;

enum class EventType : uint8_t {
    // Input, for the window that has the keyboard focus or is under (or captures) the mouse.
    KeyDown,
    KeyUp,
    TextInput,    // `text`: the UTF-8 characters a key press typed
    MouseDown,
    MouseUp,
    MouseMove,
    MouseWheel,
    MouseLeave,
    // Window changes made by the user or the window manager; `rect` is the client rectangle in
    // screen coordinates where it applies.
    WindowShown,
    WindowHidden,
    WindowMoved,
    WindowResized,
    WindowMinimized,
    WindowMaximized,
    WindowRestored,
    FocusGained,
    FocusLost,
    CloseRequest,     // the user asked to close the window
    DisplayChanged,   // screens were added, removed or resized
    CaptureLost,      // the window held the mouse capture and lost it (released, taken, hidden)
    ShutdownQuery,    // the system asks the program to end (SIGTERM, SIGINT, session end)
    Wakeup,           // postWakeup was called; carries nothing
    // Made only when no other event waits.
    Paint,   // `rect`: the part of the client area to draw, in client coordinates
    Timer,   // `timer`
    // Files or a text another program dropped on `window` at `mouse` (position and screen); the
    // display keeps them under `drop` until takeDrop.
    Drop,
};

// Modifier bits, the same as the key record's.
enum : uint32_t {
    kModShift = UKeyCode::kShift,
    kModAlt = UKeyCode::kAlt,
    kModCtrl = UKeyCode::kCtrl,
    kModMeta = UKeyCode::kMeta,
};

enum class MouseButton : uint8_t { None = 0, Left = 1, Middle = 2, Right = 3, X1 = 4, X2 = 5 };

struct KeyInfo {
    // The framework's key record (platform/keys.h). The display fills it as the event is queued
    // when it comes empty; test input may give it whole.
    UKeyCode record;
    int32_t scancode = 0;     // the physical key (the SDL scancode number); 0 when unknown
    int32_t keySym = 0;       // the layout's unshifted character of the key; 0 when unknown
    uint32_t modifiers = 0;   // kMod… held with this key (after it for a modifier key)
    bool repeat = false;
    bool numLock = false;     // Num Lock was on
};

struct MouseInfo {
    Point position;        // client coordinates of `window`
    Point screen;          // screen coordinates
    MouseButton button = MouseButton::None;   // MouseDown, MouseUp
    int32_t clicks = 0;    // 1 single, 2 double click, … (MouseDown, MouseUp)
    uint32_t buttons = 0;  // buttons held: bit (button − 1)
    uint32_t modifiers = 0;
    int32_t wheelX = 0;    // MouseWheel: notches; positive up and right
    int32_t wheelY = 0;
    int32_t wheelDeltaX = 0;   // MouseWheel: in 120ths of a notch (precise wheels give parts)
    int32_t wheelDeltaY = 0;
};

struct DisplayEvent {
    EventType type = EventType::Wakeup;
    WindowId window = 0;   // 0 for events of no window
    int64_t time = 0;      // the display's clock, nanoseconds, when the event was queued
    KeyInfo key;
    MouseInfo mouse;
    Rect rect;
    TimerId timer = 0;
    uint64_t drop = 0;     // Drop: the key of its files or text
    char text[32] = {};    // TextInput, and KeyDown when the key typed it: UTF-8, NUL-terminated,
                           // whole characters only
};

bool isInputEvent(EventType type);

} // namespace platform
