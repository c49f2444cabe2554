#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// A key as the framework knows it, from the keyboard to the key-command tables: a Windows-1252
// character (0 when a named key is meant), the key's number in the key-name list (0 for none) and
// the modifier bits. Letters and digits number as their upper-case character plus 80 ("0" 128 …
// "A" 145 …); the other keys have the numbers below. Tables write it as one 32-bit word:
// character in bits 0 to 7, key index in bits 8 to 15, modifiers in bits 16 to 23.
// It lives here because the keyboard, the lowest library that makes it, fills it; keyName and
// toText belong to the key-command system (project/ukeycode.cpp). A plain value; any thread.
struct UKeyCode {
    static constexpr uint8_t kShift = 0x1;
    static constexpr uint8_t kAlt = 0x2;
    static constexpr uint8_t kCtrl = 0x4;
    static constexpr uint8_t kMeta = 0x8;

    // Key indices.
    static constexpr uint8_t kBackspace = 1;
    static constexpr uint8_t kTab = 2;
    static constexpr uint8_t kReturn = 4;
    static constexpr uint8_t kPause = 5;
    static constexpr uint8_t kEscape = 6;
    static constexpr uint8_t kSpace = 7;
    static constexpr uint8_t kEnd = 9;
    static constexpr uint8_t kHome = 10;
    static constexpr uint8_t kLeft = 11;
    static constexpr uint8_t kUp = 12;
    static constexpr uint8_t kRight = 13;
    static constexpr uint8_t kDown = 14;
    static constexpr uint8_t kPageUp = 15;
    static constexpr uint8_t kPageDown = 16;
    static constexpr uint8_t kEnter = 19;   // the keypad's
    static constexpr uint8_t kInsert = 21;
    static constexpr uint8_t kDelete = 22;
    static constexpr uint8_t kHelp = 23;
    static constexpr uint8_t kPad0 = 24;   // to kPad0 + 9
    static constexpr uint8_t kPadClear = 29;   // keypad 5 with Num Lock off
    static constexpr uint8_t kPadMultiply = 34;
    static constexpr uint8_t kPadAdd = 35;
    static constexpr uint8_t kPadSubtract = 37;
    static constexpr uint8_t kPadDecimal = 38;
    static constexpr uint8_t kPadDivide = 39;
    static constexpr uint8_t kF1 = 40;   // to kF1 + 11
    static constexpr uint8_t kNumLock = 52;
    static constexpr uint8_t kScrollLock = 53;
    // The modifier keys alone.
    static constexpr uint8_t kShiftKey = 54;
    static constexpr uint8_t kCtrlKey = 55;
    static constexpr uint8_t kAltKey = 56;
    static constexpr uint8_t kContextMenu = 58;
    static constexpr uint8_t kMediaPlayPause = 59;
    static constexpr uint8_t kMediaStop = 60;
    static constexpr uint8_t kMediaPrevious = 61;
    static constexpr uint8_t kMediaNext = 62;
    static constexpr uint8_t kVolumeUp = 63;
    static constexpr uint8_t kVolumeDown = 64;
    static constexpr uint8_t kDigit0 = 128;   // to kDigit0 + 9
    static constexpr uint8_t kLetterA = 145;   // to kLetterA + 25
    // The number of entries of the key-name list, index 0 (no key) included.
    static constexpr int32_t kKeyNameCount = 65;

    uint8_t character = 0;
    uint8_t keyIndex = 0;
    uint8_t modifiers = 0;

    static constexpr UKeyCode fromWord(uint32_t word)
    {
        return UKeyCode{static_cast<uint8_t>(word & 0xFF), static_cast<uint8_t>((word >> 8) & 0xFF),
                        static_cast<uint8_t>((word >> 16) & 0xFF)};
    }
    constexpr uint32_t toWord() const
    {
        return static_cast<uint32_t>(character) | static_cast<uint32_t>(keyIndex) << 8 |
               static_cast<uint32_t>(modifiers) << 16;
    }
    constexpr bool isEmpty() const { return character == 0 && keyIndex == 0; }
    constexpr bool operator==(const UKeyCode&) const = default;
    // The same key as the keyboard compares it: equal modifiers and either the same key index (not
    // 0) or the same character ignoring case.
    constexpr bool matches(const UKeyCode& other) const
    {
        if (modifiers != other.modifiers)
            return false;
        if (keyIndex != 0 && keyIndex == other.keyIndex)
            return true;
        auto lower = [](uint8_t c) { return c >= 'A' && c <= 'Z' ? uint8_t(c + 32) : c; };
        return character != 0 && lower(character) == lower(other.character);
    }
    constexpr bool isModifierKey() const
    {
        return character == 0 && (keyIndex == kShiftKey || keyIndex == kCtrlKey || keyIndex == kAltKey);
    }

    // The one form in which tables compare keys: the character upper-cased; a letter or digit
    // moves into the key index (character 0); a named key drops its character; Shift alone on a
    // character without case ("!") is dropped, since the character already says it.
    constexpr void normalise()
    {
        character = upperCase(character);
        if (keyIndex == 0 && ((character >= '0' && character <= '9') || (character >= 'A' && character <= 'Z'))) {
            keyIndex = uint8_t(character + 80);
            character = 0;
        } else if (keyIndex != 0) {
            character = 0;
        }
        if (modifiers == kShift && keyIndex == 0 && !hasCase(character))
            modifiers = 0;
    }
    constexpr UKeyCode normalised() const
    {
        UKeyCode copy = *this;
        copy.normalise();
        return copy;
    }
    // modifiers << 24 | key index << 16 | character, as the code is (not normalised).
    constexpr int32_t pack() const
    {
        return static_cast<int32_t>(static_cast<uint32_t>(modifiers) << 24 | static_cast<uint32_t>(keyIndex) << 16 |
                                    character);
    }
    static constexpr UKeyCode unpack(int32_t packed)
    {
        const auto word = static_cast<uint32_t>(packed);
        return UKeyCode{static_cast<uint8_t>(word & 0xFF), static_cast<uint8_t>((word >> 16) & 0xFF),
                        static_cast<uint8_t>((word >> 24) & 0xFF)};
    }
    // The packed normalised form; 0 for an empty code.
    constexpr int32_t packNormalised() const { return normalised().pack(); }
    // Equal modifiers; then, when this code has a key index, the same key index, else the same
    // upper-case character.
    constexpr bool equals(const UKeyCode& other) const
    {
        if (modifiers != other.modifiers)
            return false;
        // Two named keys without characters (F1, F2) must never count as one.
        if (keyIndex != 0)
            return keyIndex == other.keyIndex;
        return upperCase(character) == upperCase(other.character);
    }
    // Windows-1252 upper case.
    static constexpr uint8_t upperCase(uint8_t c)
    {
        if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7))
            return uint8_t(c - 32);
        if (c == 0x9A || c == 0x9C || c == 0x9E)
            return uint8_t(c - 16);
        if (c == 0xFF)
            return 0x9F;
        return c;
    }
    static constexpr bool hasCase(uint8_t c) { return upperCase(c) != c || lowerCase(c) != c; }
    static constexpr uint8_t lowerCase(uint8_t c)
    {
        if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
            return uint8_t(c + 32);
        if (c == 0x8A || c == 0x8C || c == 0x8E)
            return uint8_t(c + 16);
        if (c == 0x9F)
            return 0xFF;
        return c;
    }

    // The untranslated name of a named key ("Pad *", "F1"); null outside the list and for 0.
    static const char* keyName(int32_t index);
    // Of the normalised code: the modifier names (in the order Ctrl, Meta, Alt, Shift) joined by
    // "+"; unless modifiersOnly, a "+" after them and the key's name or character
    // ("Shift+Pad *", "Ctrl+Shift+F1", "Ctrl+S", ","). translated: the names in the user's language.
    // Empty for an empty code.
    void toText(std::string& text, bool translated, bool modifiersOnly) const;
    std::string toText() const
    {
        std::string text;
        toText(text, false, false);
        return text;
    }
    // Reads what toText writes (either language): leading modifier names each followed by "+",
    // then a key name, else the first character (a letter or digit with its key index). False,
    // leaving the code empty, when the text names no key.
    bool fromText(const char* text, bool translated);
};

namespace platform {

// The key's index from its SDL scancode; Num Lock decides nothing here (the keypad digits keep
// their indices), it only decides whether they type. 0 for a key without an index.
uint8_t keyCodeOfScancode(int32_t scancode);

// The record of a key press. `typed` is the UTF-8 text the press typed (the text event that
// followed it), empty when none came (Ctrl chords); `keySym` is the layout's unshifted character
// of the key (the SDL key code) for that case. Caps Lock alone and keys without an index or
// character give false. Text outside Windows-1252 gives no character (never a wrong one).
bool translateKey(int32_t scancode, int32_t keySym, bool numLock, uint32_t modifiers, std::string_view typed,
                  UKeyCode& out);

} // namespace platform
