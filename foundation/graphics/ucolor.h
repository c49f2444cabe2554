#pragma once

#include <cstdint>
#include <string>

#include "foundation/object/cmobject.h"

// The colour value of the user interface: red, green and blue channels of 16 bits (an 8-bit value v
// sits in the high byte, v << 8) or an index into the display's palette. `index` is -1 for plain RGB,
// -2 for palette RGB (the display picks the nearest palette colour), 0 or more for a palette index.
// Converts to and from the 32-bit native form (bits 0-7 red, 8-15 green, 16-23 blue; 0x02000000 palette
// RGB; 0x01000000 alone a palette index in the low 16 bits), HSV and HLS on 0..255, and a short text
// ("#RRGGBB" or a key of the 33-entry standard table). One thread at a time; the standard table is
// mapped to the palette once at start-up, before other threads draw.
class UColor : public CmObject {
    CM_DECLARE_CLASS(UColor, CmObject)
public:
    static constexpr int32_t kTableSize = 33;

    int16_t index = -1;
    uint16_t red = 0;
    uint16_t green = 0;
    uint16_t blue = 0;

    // Standard table entry 0 (black).
    UColor() = default;
    UColor(const UColor& other) : CmObject(other), index(other.index), red(other.red), green(other.green), blue(other.blue) {}
    UColor& operator=(const UColor& other)
    {
        index = other.index, red = other.red, green = other.green, blue = other.blue;
        return *this;
    }

    static UColor UColorFromTable(int32_t entry);
    // 0x00RRGGBB.
    static UColor UColorWithRGB(uint32_t rgb);
    static UColor UColorWithChannels(uint16_t r, uint16_t g, uint16_t b);
    // Each channel from + (to - from) * t in floating point, truncated; plain RGB.
    static UColor UColorBlend(const UColor& from, const UColor& to, float t);
    // The skin's colour of that name, else the parsed text, else the table entry.
    static UColor UColorNamed(const char* name, int32_t fallbackEntry);

    static UColor fromRgb8(uint8_t r, uint8_t g, uint8_t b) { return UColorWithChannels(uint16_t(r << 8), uint16_t(g << 8), uint16_t(b << 8)); }
    // 0x00RRGGBB, as colour tables hold it.
    static UColor fromEntry(uint32_t entry) { return UColorWithRGB(entry); }
    uint8_t red8() const { return static_cast<uint8_t>(red >> 8); }
    uint8_t green8() const { return static_cast<uint8_t>(green >> 8); }
    uint8_t blue8() const { return static_cast<uint8_t>(blue >> 8); }
    uint32_t toEntry() const { return getRGB(); }

    void setFromNative(uint32_t native);
    uint32_t toNative() const;
    // Out-of-range entries give black.
    void setFromTable(int32_t entry);
    void setRGB(uint32_t rgb);
    void setChannels(uint16_t r, uint16_t g, uint16_t b);
    // (red >> 8) << 16 | (green & 0xFF00) | (blue >> 8).
    uint32_t getRGB() const;

    // Equal index words and, for RGB colours, equal channels; palette indexes compare by index alone.
    bool equals(const UColor& other) const;
    bool differs(const UColor& other) const { return !equals(other); }
    // Exactly the same four fields.
    bool operator==(const UColor& other) const
    {
        return index == other.index && red == other.red && green == other.green && blue == other.blue;
    }

    // Plain RGB colours only: each 8-bit value v becomes 255 - v.
    void invert();
    void getHSV(int32_t& hue, int32_t& saturation, int32_t& value) const;
    void setHSV(int32_t hue, int32_t saturation, int32_t value);
    void setHue(int32_t hue);
    void getHLS(int32_t& hue, int32_t& lightness, int32_t& saturation) const;
    void setHLS(int32_t hue, int32_t lightness, int32_t saturation);
    void scaleLightness(float factor);
    static double hueToChannel(double m1, double m2, double hue);

    // The translated display name of a table entry; "Unknown Color" outside 0..32.
    static const char* getTableColorName(int32_t entry);
    // The text key of a table entry ("black" ...), null outside the table.
    static const char* getTableColorKey(int32_t entry);
    // The native value a table entry holds now.
    static uint32_t getTableNative(int32_t entry);
    // "#RRGGBB" (7 characters exactly) or a table key, case-sensitive. False and `out` unchanged
    // for anything else.
    static bool parse(const char* text, UColor& out);
    // The key of the first equal table entry, else "#RRGGBB" of the high bytes.
    static void toText(const UColor& color, std::string& out);

    // Where the display works with a palette: stores 0x01000000 + the nearest index for every entry,
    // so that colours made from the table are palette indexes from then on. Start-up only.
    using NearestPaletteIndex = int32_t (*)(uint32_t native);
    static void mapTableToPalette(NearestPaletteIndex nearest);
    // Puts the table back as shipped (tests).
    static void resetTable();
    // The skin's named colours for UColorNamed; installed by the skin layer, null for none.
    using NamedColorLookup = bool (*)(const char* name, UColor& out);
    static void setNamedColorLookup(NamedColorLookup lookup);

    // Red, blue, green as unsigned 16-bit values; reading makes the colour plain RGB.
    bool readObject(FObjectArchiveBase& archive) override;
    bool writeObject(FObjectArchiveBase& archive) override;
    // "Red", "Green", "Blue"; restoring keeps `index`, and a missing key keeps its channel.
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;
};
