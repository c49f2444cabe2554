#pragma once

#include <cstdint>

#include "platform/draw.h"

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
};

// Modifier bits, the same as the framework's key records.
enum : uint32_t {
    kModShift = 1,
    kModAlt = 2,
    kModCtrl = 4,
    kModMeta = 8,
};

// Key codes: a key that types a character has that character's code point (letters lower case);
// the others have codes from kKeySpecial up.
namespace key {
constexpr int32_t kBackspace = 8;
constexpr int32_t kTab = 9;
constexpr int32_t kReturn = 13;
constexpr int32_t kEscape = 27;
constexpr int32_t kSpace = 32;
constexpr int32_t kDelete = 127;
constexpr int32_t kKeySpecial = 0x40000000;
constexpr int32_t kF1 = kKeySpecial + 1;   // F1 to F24 follow in order
constexpr int32_t kF24 = kF1 + 23;
constexpr int32_t kLeft = kKeySpecial + 40;
constexpr int32_t kRight = kKeySpecial + 41;
constexpr int32_t kUp = kKeySpecial + 42;
constexpr int32_t kDown = kKeySpecial + 43;
constexpr int32_t kHome = kKeySpecial + 44;
constexpr int32_t kEnd = kKeySpecial + 45;
constexpr int32_t kPageUp = kKeySpecial + 46;
constexpr int32_t kPageDown = kKeySpecial + 47;
constexpr int32_t kInsert = kKeySpecial + 48;
constexpr int32_t kShift = kKeySpecial + 60;
constexpr int32_t kCtrl = kKeySpecial + 61;
constexpr int32_t kAlt = kKeySpecial + 62;
constexpr int32_t kMeta = kKeySpecial + 63;
constexpr int32_t kCapsLock = kKeySpecial + 64;
constexpr int32_t kNumLock = kKeySpecial + 65;
constexpr int32_t kScrollLock = kKeySpecial + 66;
constexpr int32_t kPause = kKeySpecial + 67;
constexpr int32_t kPrintScreen = kKeySpecial + 68;
constexpr int32_t kMenu = kKeySpecial + 69;
constexpr int32_t kKeypad0 = kKeySpecial + 80;   // keypad 0 to 9 follow in order
constexpr int32_t kKeypadDecimal = kKeySpecial + 90;
constexpr int32_t kKeypadDivide = kKeySpecial + 91;
constexpr int32_t kKeypadMultiply = kKeySpecial + 92;
constexpr int32_t kKeypadMinus = kKeySpecial + 93;
constexpr int32_t kKeypadPlus = kKeySpecial + 94;
constexpr int32_t kKeypadEnter = kKeySpecial + 95;
constexpr int32_t kUnknown = kKeySpecial + 0xffff;
} // namespace key

enum class MouseButton : uint8_t { None = 0, Left = 1, Middle = 2, Right = 3, X1 = 4, X2 = 5 };

struct KeyInfo {
    int32_t code = 0;         // key::…
    int32_t scancode = 0;     // the physical key (the SDL scancode number); 0 when unknown
    uint32_t modifiers = 0;   // kMod… held with this key (after it for a modifier key)
    bool repeat = false;
    bool numLock = false;     // Num Lock was on
    // The framework's record of the key (platform/keys.h), filled by the display when queued:
    // the Windows-1252 character (0 for none) and the key's number in the key-name list (0 for none).
    uint8_t character = 0;
    uint8_t keyCode = 0;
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
    char text[32] = {};    // TextInput, and KeyDown when the key typed it: UTF-8, NUL-terminated,
                           // whole characters only
};

bool isInputEvent(EventType type);

} // namespace platform
