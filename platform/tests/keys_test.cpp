#include "platform/keys.h"

#include <SDL2/SDL_keycode.h>
#include <SDL2/SDL_scancode.h>
#include <gtest/gtest.h>

#include "platform/display.h"

namespace keys_test {

using namespace platform;
using K = UKeyCode;

struct KeyCase {
    const char* name;
    int32_t scancode;
    int32_t keySym;
    bool numLock;
    uint32_t modifiers;
    const char* typed;
    bool translated;
    UKeyCode record;
};

TEST(KeyTable, RecordsFromScancodeNumLockAndModifiers)
{
    const KeyCase cases[] = {
        {"Caps Lock alone", SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK, false, 0, "", false, {}},
        {"a", SDL_SCANCODE_A, 'a', false, 0, "a", true, {'a', K::kLetterA, 0}},
        {"Shift+A", SDL_SCANCODE_A, 'a', false, kModShift, "A", true, {'A', K::kLetterA, kModShift}},
        {"Ctrl+A has no text", SDL_SCANCODE_A, 'a', false, kModCtrl, "", true, {'a', K::kLetterA, kModCtrl}},
        {"Ctrl+Shift+Z", SDL_SCANCODE_Z, 'z', false, kModCtrl | kModShift, "", true,
         {'z', K::kLetterA + 25, kModCtrl | kModShift}},
        {"digit row 0", SDL_SCANCODE_0, '0', false, 0, "0", true, {'0', K::kDigit0, 0}},
        {"digit row 9", SDL_SCANCODE_9, '9', false, 0, "9", true, {'9', K::kDigit0 + 9, 0}},
        {"keypad 8, Num Lock on", SDL_SCANCODE_KP_8, SDLK_KP_8, true, 0, "8", true, {'8', K::kPad0 + 8, 0}},
        {"keypad 8, Num Lock off", SDL_SCANCODE_KP_8, SDLK_KP_8, false, 0, "", true, {0, K::kPad0 + 8, 0}},
        {"keypad 0, Num Lock off", SDL_SCANCODE_KP_0, SDLK_KP_0, false, 0, "", true, {0, K::kPad0, 0}},
        {"keypad point, Num Lock on", SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, true, 0, ".", true, {'.', K::kPadDecimal, 0}},
        {"keypad point, Num Lock off", SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, false, 0, "", true, {0, K::kPadDecimal, 0}},
        {"keypad divide", SDL_SCANCODE_KP_DIVIDE, SDLK_KP_DIVIDE, false, 0, "/", true, {'/', K::kPadDivide, 0}},
        {"keypad multiply", SDL_SCANCODE_KP_MULTIPLY, SDLK_KP_MULTIPLY, true, 0, "*", true, {'*', K::kPadMultiply, 0}},
        {"keypad add", SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS, true, 0, "+", true, {'+', K::kPadAdd, 0}},
        {"keypad subtract", SDL_SCANCODE_KP_MINUS, SDLK_KP_MINUS, false, 0, "-", true, {'-', K::kPadSubtract, 0}},
        {"keypad Enter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, false, 0, "", true, {13, K::kEnter, 0}},
        {"Up arrow", SDL_SCANCODE_UP, SDLK_UP, false, 0, "", true, {0, K::kUp, 0}},
        {"Down arrow", SDL_SCANCODE_DOWN, SDLK_DOWN, true, 0, "", true, {0, K::kDown, 0}},
        {"Left arrow", SDL_SCANCODE_LEFT, SDLK_LEFT, false, kModShift, "", true, {0, K::kLeft, kModShift}},
        {"Right arrow", SDL_SCANCODE_RIGHT, SDLK_RIGHT, false, 0, "", true, {0, K::kRight, 0}},
        {"Home", SDL_SCANCODE_HOME, SDLK_HOME, false, 0, "", true, {0, K::kHome, 0}},
        {"End", SDL_SCANCODE_END, SDLK_END, false, 0, "", true, {0, K::kEnd, 0}},
        {"Page Up", SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, false, 0, "", true, {0, K::kPageUp, 0}},
        {"Page Down", SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, false, 0, "", true, {0, K::kPageDown, 0}},
        {"Insert", SDL_SCANCODE_INSERT, SDLK_INSERT, false, 0, "", true, {0, K::kInsert, 0}},
        {"Delete types nothing", SDL_SCANCODE_DELETE, SDLK_DELETE, false, 0, "", true, {0, K::kDelete, 0}},
        {"Backspace types nothing", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, false, 0, "", true, {0, K::kBackspace, 0}},
        {"Escape types nothing", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, false, 0, "", true, {0, K::kEscape, 0}},
        {"Tab", SDL_SCANCODE_TAB, SDLK_TAB, false, 0, "", true, {9, K::kTab, 0}},
        {"Shift+Tab", SDL_SCANCODE_TAB, SDLK_TAB, false, kModShift, "", true, {9, K::kTab, kModShift}},
        {"Return", SDL_SCANCODE_RETURN, SDLK_RETURN, false, 0, "", true, {13, K::kReturn, 0}},
        {"Space", SDL_SCANCODE_SPACE, SDLK_SPACE, false, 0, " ", true, {' ', K::kSpace, 0}},
        {"F1", SDL_SCANCODE_F1, SDLK_F1, false, 0, "", true, {0, K::kF1, 0}},
        {"Ctrl+F4", SDL_SCANCODE_F4, SDLK_F4, false, kModCtrl, "", true, {0, K::kF1 + 3, kModCtrl}},
        {"F12", SDL_SCANCODE_F12, SDLK_F12, false, 0, "", true, {0, K::kF1 + 11, 0}},
        {"F13 has no number", SDL_SCANCODE_F13, SDLK_F13, false, 0, "", false, {}},
        {"Num Lock", SDL_SCANCODE_NUMLOCKCLEAR, SDLK_NUMLOCKCLEAR, true, 0, "", true, {0, K::kNumLock, 0}},
        {"Scroll Lock", SDL_SCANCODE_SCROLLLOCK, SDLK_SCROLLLOCK, false, 0, "", true, {0, K::kScrollLock, 0}},
        {"Pause", SDL_SCANCODE_PAUSE, SDLK_PAUSE, false, 0, "", true, {0, K::kPause, 0}},
        {"right Shift", SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, false, kModShift, "", true, {0, K::kShiftKey, kModShift}},
        {"left Ctrl", SDL_SCANCODE_LCTRL, SDLK_LCTRL, false, kModCtrl, "", true, {0, K::kCtrlKey, kModCtrl}},
        {"right Alt", SDL_SCANCODE_RALT, SDLK_RALT, false, kModAlt, "", true, {0, K::kAltKey, kModAlt}},
        {"context menu", SDL_SCANCODE_APPLICATION, SDLK_APPLICATION, false, 0, "", true, {0, K::kContextMenu, 0}},
        {"play/pause", SDL_SCANCODE_AUDIOPLAY, SDLK_AUDIOPLAY, false, 0, "", true, {0, K::kMediaPlayPause, 0}},
        {"volume down", SDL_SCANCODE_VOLUMEDOWN, SDLK_VOLUMEDOWN, false, 0, "", true, {0, K::kVolumeDown, 0}},
        {"punctuation from the layout", SDL_SCANCODE_COMMA, ',', false, kModCtrl, "", true, {',', 0, kModCtrl}},
        {"e acute from the text", SDL_SCANCODE_2, '2', false, 0, "\xc3\xa9", true, {0xe9, K::kDigit0 + 2, 0}},
        {"euro sign from the text", SDL_SCANCODE_E, 'e', false, kModAlt, "\xe2\x82\xac", true, {0x80, K::kLetterA + 4, kModAlt}},
        {"text outside Windows-1252", SDL_SCANCODE_Q, 'q', false, 0, "\xe4\xb8\xad", true, {0, K::kLetterA + 16, 0}},
        {"a character of an unnumbered key", SDL_SCANCODE_NONUSBACKSLASH, '<', false, 0, "<", true, {'<', 0, 0}},
        {"nothing at all", 0, 0, false, 0, "", false, {}},
        {"out of range", 100000, 0, false, 0, "", false, {}},
    };
    for (const KeyCase& c : cases) {
        UKeyCode record{9, 9, 9};
        EXPECT_EQ(translateKey(c.scancode, c.keySym, c.numLock, c.modifiers, c.typed, record), c.translated) << c.name;
        EXPECT_EQ(int(record.character), int(c.record.character)) << c.name;
        EXPECT_EQ(int(record.keyIndex), int(c.record.keyIndex)) << c.name;
        if (c.translated) {
            EXPECT_EQ(int(record.modifiers), int(c.record.modifiers)) << c.name;
        }
    }
}

TEST(KeyTable, EveryLetterAndDigitCountsFromItsCharacter)
{
    for (int32_t i = 0; i < 26; ++i)
        EXPECT_EQ(keyCodeOfScancode(SDL_SCANCODE_A + i), 'A' + i + 80);
    for (int32_t i = 1; i <= 9; ++i)
        EXPECT_EQ(keyCodeOfScancode(SDL_SCANCODE_1 + i - 1), '0' + i + 80);
    EXPECT_EQ(keyCodeOfScancode(SDL_SCANCODE_0), '0' + 80);
}

TEST(KeyTable, QueuedKeyEventsCarryTheirRecord)
{
    ManualClock clock;
    HeadlessDisplay display(clock);
    WindowOptions options;
    const WindowId w = display.createWindow(options);
    DisplayEvent event;
    event.type = EventType::KeyDown;
    event.window = w;
    event.key.scancode = SDL_SCANCODE_KP_4;
    event.key.numLock = true;
    std::snprintf(event.text, sizeof(event.text), "4");
    ASSERT_TRUE(display.injectEvent(event));
    event.type = EventType::KeyUp;
    ASSERT_TRUE(display.injectEvent(event));
    DisplayEvent taken;
    ASSERT_TRUE(display.pollEvent(taken));
    EXPECT_EQ(taken.key.record.character, '4');
    EXPECT_EQ(taken.key.record.keyIndex, K::kPad0 + 4);
    ASSERT_TRUE(display.pollEvent(taken));
    EXPECT_EQ(taken.key.record.keyIndex, K::kPad0 + 4);
}

} // namespace keys_test
