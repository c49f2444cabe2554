#pragma once

#include <cstdint>
#include <string>

// A key as the key-command system knows it: a character (0 when a named key is meant), the index of
// a named key in the key-name list (0 for none) and the modifier bits. Tables write it as one 32-bit
// word: character in bits 0 to 7, key index in bits 8 to 15, modifiers in bits 16 to 23.
// A plain value; any thread.
struct UKeyCode {
    static constexpr uint8_t kShift = 0x1;
    static constexpr uint8_t kAlt = 0x2;
    static constexpr uint8_t kCtrl = 0x4;
    static constexpr uint8_t kMeta = 0x8;

    // Indices of the named keys the program's own tables use.
    static constexpr uint8_t kReturn = 4;
    static constexpr uint8_t kSpace = 7;
    static constexpr uint8_t kEnter = 19;
    static constexpr uint8_t kInsert = 21;
    static constexpr uint8_t kPad0 = 24; // to kPad0 + 9
    static constexpr uint8_t kPadMultiply = 34;
    static constexpr uint8_t kPadAdd = 35;
    static constexpr uint8_t kPadSubtract = 37;
    static constexpr uint8_t kPadDecimal = 38;
    static constexpr uint8_t kPadDivide = 39;
    static constexpr uint8_t kF1 = 40; // to kF1 + 11
    // The modifier keys alone.
    static constexpr uint8_t kShiftKey = 54;
    static constexpr uint8_t kCtrlKey = 55;
    static constexpr uint8_t kAltKey = 56;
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

    // The untranslated name of a named key ("Pad *", "F1"); null outside the list and for 0.
    static const char* keyName(int32_t index);
    // The modifier names (in the order Ctrl, Meta, Alt, Shift) joined by "+", a "+", and the key's
    // untranslated name or character ("Shift+Pad *", "Ctrl+Shift+F1", ","); empty for an empty code.
    std::string toText() const;
};
