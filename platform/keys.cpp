#include "platform/keys.h"

#include <SDL2/SDL_scancode.h>

#include <array>

#include "platform/codepage.h"
#include "platform/events.h"

namespace platform {

namespace {

using K = UKeyCode;

struct NumberedScancode {
    SDL_Scancode scancode;
    uint8_t code;
};

// Every key with a number but the letters and digits, which count from their character.
constexpr NumberedScancode kNumberedKeys[] = {
    {SDL_SCANCODE_BACKSPACE, K::kBackspace},
    {SDL_SCANCODE_TAB, K::kTab},
    {SDL_SCANCODE_RETURN, K::kReturn},
    {SDL_SCANCODE_RETURN2, K::kReturn},
    {SDL_SCANCODE_PAUSE, K::kPause},
    {SDL_SCANCODE_ESCAPE, K::kEscape},
    {SDL_SCANCODE_SPACE, K::kSpace},
    {SDL_SCANCODE_END, K::kEnd},
    {SDL_SCANCODE_HOME, K::kHome},
    {SDL_SCANCODE_LEFT, K::kLeft},
    {SDL_SCANCODE_UP, K::kUp},
    {SDL_SCANCODE_RIGHT, K::kRight},
    {SDL_SCANCODE_DOWN, K::kDown},
    {SDL_SCANCODE_PAGEUP, K::kPageUp},
    {SDL_SCANCODE_PAGEDOWN, K::kPageDown},
    {SDL_SCANCODE_KP_ENTER, K::kEnter},
    {SDL_SCANCODE_INSERT, K::kInsert},
    {SDL_SCANCODE_DELETE, K::kDelete},
    {SDL_SCANCODE_HELP, K::kHelp},
    {SDL_SCANCODE_KP_0, K::kPad0},
    {SDL_SCANCODE_KP_1, K::kPad0 + 1},
    {SDL_SCANCODE_KP_2, K::kPad0 + 2},
    {SDL_SCANCODE_KP_3, K::kPad0 + 3},
    {SDL_SCANCODE_KP_4, K::kPad0 + 4},
    {SDL_SCANCODE_KP_5, K::kPad0 + 5},
    {SDL_SCANCODE_KP_6, K::kPad0 + 6},
    {SDL_SCANCODE_KP_7, K::kPad0 + 7},
    {SDL_SCANCODE_KP_8, K::kPad0 + 8},
    {SDL_SCANCODE_KP_9, K::kPad0 + 9},
    {SDL_SCANCODE_KP_MULTIPLY, K::kPadMultiply},
    {SDL_SCANCODE_KP_PLUS, K::kPadAdd},
    {SDL_SCANCODE_KP_MINUS, K::kPadSubtract},
    {SDL_SCANCODE_KP_PERIOD, K::kPadDecimal},
    {SDL_SCANCODE_KP_DECIMAL, K::kPadDecimal},
    {SDL_SCANCODE_KP_DIVIDE, K::kPadDivide},
    {SDL_SCANCODE_F1, K::kF1},
    {SDL_SCANCODE_F2, K::kF1 + 1},
    {SDL_SCANCODE_F3, K::kF1 + 2},
    {SDL_SCANCODE_F4, K::kF1 + 3},
    {SDL_SCANCODE_F5, K::kF1 + 4},
    {SDL_SCANCODE_F6, K::kF1 + 5},
    {SDL_SCANCODE_F7, K::kF1 + 6},
    {SDL_SCANCODE_F8, K::kF1 + 7},
    {SDL_SCANCODE_F9, K::kF1 + 8},
    {SDL_SCANCODE_F10, K::kF1 + 9},
    {SDL_SCANCODE_F11, K::kF1 + 10},
    {SDL_SCANCODE_F12, K::kF1 + 11},
    {SDL_SCANCODE_NUMLOCKCLEAR, K::kNumLock},
    {SDL_SCANCODE_SCROLLLOCK, K::kScrollLock},
    {SDL_SCANCODE_LSHIFT, K::kShiftKey},
    {SDL_SCANCODE_RSHIFT, K::kShiftKey},
    {SDL_SCANCODE_LCTRL, K::kCtrlKey},
    {SDL_SCANCODE_RCTRL, K::kCtrlKey},
    {SDL_SCANCODE_LALT, K::kAltKey},
    {SDL_SCANCODE_RALT, K::kAltKey},
    {SDL_SCANCODE_APPLICATION, K::kContextMenu},
    {SDL_SCANCODE_AUDIOPLAY, K::kMediaPlayPause},
    {SDL_SCANCODE_AUDIOSTOP, K::kMediaStop},
    {SDL_SCANCODE_AUDIOPREV, K::kMediaPrevious},
    {SDL_SCANCODE_AUDIONEXT, K::kMediaNext},
    {SDL_SCANCODE_VOLUMEUP, K::kVolumeUp},
    {SDL_SCANCODE_VOLUMEDOWN, K::kVolumeDown},
};

constexpr auto kScancodeTable = [] {
    std::array<uint8_t, SDL_NUM_SCANCODES> table{};
    for (int32_t i = 0; i < 26; ++i)
        table[SDL_SCANCODE_A + i] = uint8_t(K::kLetterA + i);
    // The digit row runs 1 … 9, 0.
    for (int32_t i = 0; i < 9; ++i)
        table[SDL_SCANCODE_1 + i] = uint8_t(K::kDigit0 + 1 + i);
    table[SDL_SCANCODE_0] = K::kDigit0;
    for (const NumberedScancode& key : kNumberedKeys)
        table[key.scancode] = key.code;
    return table;
}();

// What the keypad types while Num Lock is on; with it off those keys move the cursor.
char keypadDigitCharacter(uint8_t code)
{
    if (code >= K::kPad0 && code <= K::kPad0 + 9)
        return char('0' + (code - K::kPad0));
    return code == K::kPadDecimal ? '.' : 0;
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
                  UKeyCode& out)
{
    out = {};
    if (scancode == SDL_SCANCODE_CAPSLOCK)
        return false;
    out.keyIndex = keyCodeOfScancode(scancode);
    out.modifiers = uint8_t(modifiers & (kModShift | kModAlt | kModCtrl | kModMeta));

    if (isKeypadScancode(scancode)) {
        // Digits and the point type only with Num Lock; the operators and Enter always.
        if (const char c = keypadDigitCharacter(out.keyIndex))
            out.character = numLock ? uint8_t(c) : 0;
        else if (!typed.empty())
            out.character = typedAnsiCharacter(typed);
        else if (keySym > 0 && keySym < 128 && isAcceptedKeyChar(uint8_t(keySym)))
            out.character = uint8_t(keySym);
        if (out.keyIndex == K::kEnter)
            out.character = 13;
    } else if (!typed.empty()) {
        out.character = typedAnsiCharacter(typed);
    } else {
        // No text event: the key's own character, as typed without Shift, Ctrl and Alt (Ctrl+A
        // gives "a"); keys that only type controls keep those that text uses.
        switch (out.keyIndex) {
        case K::kTab: out.character = 9; break;
        case K::kReturn: out.character = 13; break;
        case K::kSpace: out.character = ' '; break;
        case K::kBackspace:
        case K::kEscape:
        case K::kDelete: break;
        default:
            if (keySym >= 32 && keySym < 127)
                out.character = uint8_t(keySym);
            else if (out.keyIndex >= K::kLetterA && out.keyIndex < K::kLetterA + 26)
                out.character = uint8_t('a' + (out.keyIndex - K::kLetterA));
            else if (out.keyIndex >= K::kDigit0 && out.keyIndex < K::kDigit0 + 10)
                out.character = uint8_t('0' + (out.keyIndex - K::kDigit0));
            break;
        }
    }
    if (!isAcceptedKeyChar(out.character))
        out.character = 0;
    return out.character != 0 || out.keyIndex != 0;
}

} // namespace platform
