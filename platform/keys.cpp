#include "platform/keys.h"

#include <SDL2/SDL_scancode.h>

#include <array>

#include "platform/codepage.h"
#include "platform/events.h"

namespace platform {

namespace {

using namespace keycode;

struct NumberedScancode {
    SDL_Scancode scancode;
    uint8_t code;
};

// Every key with a number but the letters and digits, which count from their character.
constexpr NumberedScancode kNumberedKeys[] = {
    {SDL_SCANCODE_BACKSPACE, kBackspace},
    {SDL_SCANCODE_TAB, kTab},
    {SDL_SCANCODE_RETURN, kReturn},
    {SDL_SCANCODE_RETURN2, kReturn},
    {SDL_SCANCODE_PAUSE, kPause},
    {SDL_SCANCODE_ESCAPE, kEscape},
    {SDL_SCANCODE_SPACE, kSpace},
    {SDL_SCANCODE_END, kEnd},
    {SDL_SCANCODE_HOME, kHome},
    {SDL_SCANCODE_LEFT, kLeft},
    {SDL_SCANCODE_UP, kUp},
    {SDL_SCANCODE_RIGHT, kRight},
    {SDL_SCANCODE_DOWN, kDown},
    {SDL_SCANCODE_PAGEUP, kPageUp},
    {SDL_SCANCODE_PAGEDOWN, kPageDown},
    {SDL_SCANCODE_KP_ENTER, kEnter},
    {SDL_SCANCODE_INSERT, kInsert},
    {SDL_SCANCODE_DELETE, kDelete},
    {SDL_SCANCODE_HELP, kHelp},
    {SDL_SCANCODE_KP_0, kPad0},
    {SDL_SCANCODE_KP_1, kPad0 + 1},
    {SDL_SCANCODE_KP_2, kPad0 + 2},
    {SDL_SCANCODE_KP_3, kPad0 + 3},
    {SDL_SCANCODE_KP_4, kPad0 + 4},
    {SDL_SCANCODE_KP_5, kPad0 + 5},
    {SDL_SCANCODE_KP_6, kPad0 + 6},
    {SDL_SCANCODE_KP_7, kPad0 + 7},
    {SDL_SCANCODE_KP_8, kPad0 + 8},
    {SDL_SCANCODE_KP_9, kPad0 + 9},
    {SDL_SCANCODE_KP_MULTIPLY, kPadMultiply},
    {SDL_SCANCODE_KP_PLUS, kPadAdd},
    {SDL_SCANCODE_KP_MINUS, kPadSubtract},
    {SDL_SCANCODE_KP_PERIOD, kPadDecimal},
    {SDL_SCANCODE_KP_DECIMAL, kPadDecimal},
    {SDL_SCANCODE_KP_DIVIDE, kPadDivide},
    {SDL_SCANCODE_F1, kF1},
    {SDL_SCANCODE_F2, kF1 + 1},
    {SDL_SCANCODE_F3, kF1 + 2},
    {SDL_SCANCODE_F4, kF1 + 3},
    {SDL_SCANCODE_F5, kF1 + 4},
    {SDL_SCANCODE_F6, kF1 + 5},
    {SDL_SCANCODE_F7, kF1 + 6},
    {SDL_SCANCODE_F8, kF1 + 7},
    {SDL_SCANCODE_F9, kF1 + 8},
    {SDL_SCANCODE_F10, kF1 + 9},
    {SDL_SCANCODE_F11, kF1 + 10},
    {SDL_SCANCODE_F12, kF1 + 11},
    {SDL_SCANCODE_NUMLOCKCLEAR, kNumLock},
    {SDL_SCANCODE_SCROLLLOCK, kScrollLock},
    {SDL_SCANCODE_LSHIFT, kShift},
    {SDL_SCANCODE_RSHIFT, kShift},
    {SDL_SCANCODE_LCTRL, kCtrl},
    {SDL_SCANCODE_RCTRL, kCtrl},
    {SDL_SCANCODE_LALT, kAlt},
    {SDL_SCANCODE_RALT, kAlt},
    {SDL_SCANCODE_APPLICATION, kContextMenu},
    {SDL_SCANCODE_AUDIOPLAY, kMediaPlayPause},
    {SDL_SCANCODE_AUDIOSTOP, kMediaStop},
    {SDL_SCANCODE_AUDIOPREV, kMediaPrevious},
    {SDL_SCANCODE_AUDIONEXT, kMediaNext},
    {SDL_SCANCODE_VOLUMEUP, kVolumeUp},
    {SDL_SCANCODE_VOLUMEDOWN, kVolumeDown},
};

constexpr auto kScancodeTable = [] {
    std::array<uint8_t, SDL_NUM_SCANCODES> table{};
    for (int32_t i = 0; i < 26; ++i)
        table[SDL_SCANCODE_A + i] = uint8_t(kLetterA + i);
    // The digit row runs 1 … 9, 0.
    for (int32_t i = 0; i < 9; ++i)
        table[SDL_SCANCODE_1 + i] = uint8_t(kDigit0 + 1 + i);
    table[SDL_SCANCODE_0] = kDigit0;
    for (const NumberedScancode& key : kNumberedKeys)
        table[key.scancode] = key.code;
    return table;
}();

// What the keypad types while Num Lock is on; with it off those keys move the cursor.
char keypadDigitCharacter(uint8_t code)
{
    if (code >= kPad0 && code <= kPad0 + 9)
        return char('0' + (code - kPad0));
    return code == kPadDecimal ? '.' : 0;
}

bool isKeypadScancode(int32_t scancode)
{
    return (scancode >= SDL_SCANCODE_KP_DIVIDE && scancode <= SDL_SCANCODE_KP_PERIOD) || scancode == SDL_SCANCODE_KP_DECIMAL;
}

// Controls are kept only where they mean something to text: Tab, line feed, carriage return.
bool isAcceptedKeyChar(uint8_t c)
{
    return c >= 32 || c == 9 || c == 10 || c == 13;
}

// The one character of a UTF-8 text in Windows-1252; 0 for none, several or one outside it.
uint8_t typedAnsiCharacter(std::string_view typed)
{
    std::u16string wide;
    if (typed.empty() || !utf8ToUtf16(typed, wide) || wide.size() != 1)
        return 0;
    const char ansi = unicodeToAnsi(wide[0]);
    if (ansi == kReplacementChar && wide[0] != u'?')
        return 0;
    return uint8_t(ansi);
}

} // namespace

uint8_t keyCodeOfScancode(int32_t scancode)
{
    if (scancode <= 0 || scancode >= SDL_NUM_SCANCODES)
        return 0;
    return kScancodeTable[size_t(scancode)];
}

bool translateKey(int32_t scancode, int32_t keySym, bool numLock, uint32_t modifiers, std::string_view typed,
                  KeyRecord& out)
{
    out = {};
    if (scancode == SDL_SCANCODE_CAPSLOCK)
        return false;
    out.keyCode = keyCodeOfScancode(scancode);
    out.modifiers = uint8_t(modifiers & (kModShift | kModAlt | kModCtrl | kModMeta));

    if (isKeypadScancode(scancode)) {
        // Digits and the point type only with Num Lock; the operators and Enter always.
        if (const char c = keypadDigitCharacter(out.keyCode))
            out.character = numLock ? uint8_t(c) : 0;
        else if (!typed.empty())
            out.character = typedAnsiCharacter(typed);
        else if (keySym > 0 && keySym < 128 && isAcceptedKeyChar(uint8_t(keySym)))
            out.character = uint8_t(keySym);
        if (out.keyCode == kEnter)
            out.character = 13;
    } else if (!typed.empty()) {
        out.character = typedAnsiCharacter(typed);
    } else {
        // No text event: the key's own character, as typed without Shift, Ctrl and Alt (Ctrl+A
        // gives "a"); keys that only type controls keep those that text uses.
        switch (out.keyCode) {
        case kTab: out.character = 9; break;
        case kReturn: out.character = 13; break;
        case kSpace: out.character = ' '; break;
        case kBackspace:
        case kEscape:
        case kDelete: break;
        default:
            if (keySym >= 32 && keySym < 127)
                out.character = uint8_t(keySym);
            else if (out.keyCode >= kLetterA && out.keyCode < kLetterA + 26)
                out.character = uint8_t('a' + (out.keyCode - kLetterA));
            else if (out.keyCode >= kDigit0 && out.keyCode < kDigit0 + 10)
                out.character = uint8_t('0' + (out.keyCode - kDigit0));
            break;
        }
    }
    if (!isAcceptedKeyChar(out.character))
        out.character = 0;
    return out.character != 0 || out.keyCode != 0;
}

} // namespace platform
