#pragma once

#include <cstdint>

// A colour as the drawing layer passes it: 16-bit channels (an 8-bit value sits in the high byte)
// and a palette index, -1 when the colour is not an index. Plain value.
struct UColor {
    uint16_t red = 0;
    uint16_t green = 0;
    uint16_t blue = 0;
    int16_t index = -1;

    static UColor fromRgb8(uint8_t r, uint8_t g, uint8_t b)
    {
        return UColor{static_cast<uint16_t>(r << 8), static_cast<uint16_t>(g << 8),
                      static_cast<uint16_t>(b << 8), -1};
    }
    // 0x00RRGGBB, as colour tables hold it.
    static UColor fromEntry(uint32_t entry)
    {
        return fromRgb8(static_cast<uint8_t>(entry >> 16), static_cast<uint8_t>(entry >> 8),
                        static_cast<uint8_t>(entry));
    }
    uint8_t red8() const { return static_cast<uint8_t>(red >> 8); }
    uint8_t green8() const { return static_cast<uint8_t>(green >> 8); }
    uint8_t blue8() const { return static_cast<uint8_t>(blue >> 8); }
    uint32_t toEntry() const { return (uint32_t(red8()) << 16) | (uint32_t(green8()) << 8) | blue8(); }

    bool operator==(const UColor&) const = default;
};
