#pragma once

#include <cstdint>
#include <string_view>

// The framework's key record made from what the keyboard reports: a Windows-1252 character, the
// key's number in the framework's key-name list and the modifier bits (kMod…). Letters and digits
// number as their upper-case character plus 80 ("0" 128 … "A" 145 …); the other keys have the
// numbers listed in keys.cpp. Plain functions; any thread.
namespace platform {

struct KeyRecord {
    uint8_t character = 0;   // Windows-1252; 0 for none
    uint8_t keyCode = 0;     // 0 for none
    uint8_t modifiers = 0;   // kMod…
    friend bool operator==(const KeyRecord&, const KeyRecord&) = default;
};

// Numbers of the keys that tests and callers name.
namespace keycode {
constexpr uint8_t kBackspace = 1;
constexpr uint8_t kTab = 2;
constexpr uint8_t kReturn = 4;
constexpr uint8_t kPause = 5;
constexpr uint8_t kEscape = 6;
constexpr uint8_t kSpace = 7;
constexpr uint8_t kEnd = 9;
constexpr uint8_t kHome = 10;
constexpr uint8_t kLeft = 11;
constexpr uint8_t kUp = 12;
constexpr uint8_t kRight = 13;
constexpr uint8_t kDown = 14;
constexpr uint8_t kPageUp = 15;
constexpr uint8_t kPageDown = 16;
constexpr uint8_t kEnter = 19;   // the keypad's
constexpr uint8_t kInsert = 21;
constexpr uint8_t kDelete = 22;
constexpr uint8_t kHelp = 23;
constexpr uint8_t kPad0 = 24;   // to kPad0 + 9
constexpr uint8_t kPadClear = 29;   // keypad 5 with Num Lock off
constexpr uint8_t kPadMultiply = 34;
constexpr uint8_t kPadAdd = 35;
constexpr uint8_t kPadSubtract = 37;
constexpr uint8_t kPadDecimal = 38;
constexpr uint8_t kPadDivide = 39;
constexpr uint8_t kF1 = 40;   // to kF1 + 11
constexpr uint8_t kNumLock = 52;
constexpr uint8_t kScrollLock = 53;
constexpr uint8_t kShift = 54;
constexpr uint8_t kCtrl = 55;
constexpr uint8_t kAlt = 56;
constexpr uint8_t kContextMenu = 58;
constexpr uint8_t kMediaPlayPause = 59;
constexpr uint8_t kMediaStop = 60;
constexpr uint8_t kMediaPrevious = 61;
constexpr uint8_t kMediaNext = 62;
constexpr uint8_t kVolumeUp = 63;
constexpr uint8_t kVolumeDown = 64;
constexpr uint8_t kDigit0 = 128;
constexpr uint8_t kLetterA = 145;
} // namespace keycode

// The key's number from its SDL scancode; Num Lock decides nothing here (the keypad digits keep
// their numbers), it only decides whether they type. 0 for a key without a number.
uint8_t keyCodeOfScancode(int32_t scancode);

// The record of a key press. `typed` is the UTF-8 text the press typed (the text event that
// followed it), empty when none came (Ctrl chords); `keySym` is the layout's unshifted character
// of the key (the SDL key code) for that case. Caps Lock alone and keys without a number or
// character give false. Text outside Windows-1252 gives no character (never a wrong one).
bool translateKey(int32_t scancode, int32_t keySym, bool numLock, uint32_t modifiers, std::string_view typed,
                  KeyRecord& out);

} // namespace platform
