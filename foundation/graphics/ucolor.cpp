#include "foundation/graphics/ucolor.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchivebase.h"
#include "foundation/archive/fpersistentclasses.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/stream/fstream.h"
#include "foundation/text/ftranslationtable.h"
#include "platform/hlscolor.h"

CM_REGISTER_CLASS(UColor, 0)
CM_REGISTER_PERSISTENT(UColor)

namespace {

struct ColorTableEntry {
    const char* key;
    const char* displayName;
    uint8_t r, g, b;
};

constexpr ColorTableEntry kColorTable[UColor::kTableSize] = {
    {"black", "Black", 0, 0, 0},
    {"white", "White", 255, 255, 255},
    {"gray5", "Gray 5", 240, 240, 240},
    {"gray10", "Gray 10", 235, 235, 235},
    {"gray20", "Gray 20", 222, 222, 222},
    {"gray30", "Gray 30", 200, 200, 200},
    {"gray40", "Gray 40", 180, 180, 180},
    {"gray50", "Gray 50", 160, 160, 160},
    {"gray60", "Gray 60", 140, 140, 140},
    {"gray70", "Gray 70", 120, 120, 120},
    {"gray80", "Gray 80", 110, 110, 110},
    {"gray90", "Gray 90", 80, 80, 80},
    {"red", "Red", 255, 0, 0},
    {"lightred", "Light Red", 255, 125, 125},
    {"darkred", "Dark Red", 90, 0, 0},
    {"green", "Green", 0, 255, 0},
    {"lightgreen", "Light Green", 140, 255, 140},
    {"darkgreen", "Dark Green", 0, 90, 0},
    {"blue", "Blue", 0, 0, 255},
    {"lightblue", "Light Blue", 153, 193, 255},
    {"darkblue", "Dark Blue", 0, 0, 90},
    {"magenta", "Magenta", 255, 0, 255},
    {"lightmagenta", "Light Magenta", 255, 163, 255},
    {"darkmagenta", "Dark Magenta", 112, 0, 112},
    {"yellow", "Yellow", 255, 255, 0},
    {"lightyellow", "Light Yellow", 255, 255, 200},
    {"darkyellow", "Dark Yellow", 100, 100, 0},
    {"orange", "Orange", 255, 165, 0},
    {"lightorange", "Light Orange", 255, 213, 100},
    {"darkorange", "Dark Orange", 159, 103, 0},
    {"gold", "Gold", 255, 204, 102},
    {"black50", "Black 50", 50, 50, 50},
    {"black70", "Black 70", 70, 70, 70},
};

constexpr uint32_t shippedColorNative(const ColorTableEntry& e)
{
    return (uint32_t(e.b) << 16) | (uint32_t(e.g) << 8) | e.r;
}

struct NativeColorTable {
    uint32_t values[UColor::kTableSize];
    NativeColorTable() { reset(); }
    void reset()
    {
        for (int32_t i = 0; i < UColor::kTableSize; ++i)
            values[i] = shippedColorNative(kColorTable[i]);
    }
};

NativeColorTable& nativeColorTable()
{
    static NativeColorTable s_table;
    return s_table;
}

UColor::NamedColorLookup s_namedColorLookup = nullptr;

uint16_t toColorChannel(int32_t v8)
{
    return static_cast<uint16_t>(std::clamp(v8, 0, 255) << 8);
}

void hueSixths(double r, double g, double b, double mx, double mn, double& hue)
{
    const double d = mx - mn;
    const double rc = (mx - r) / d, gc = (mx - g) / d, bc = (mx - b) / d;
    if (r == mx)
        hue = bc - gc;
    else if (g == mx)
        hue = 2.0 + rc - bc;
    else
        hue = 4.0 + gc - rc;
}

} // namespace

UColor UColor::UColorFromTable(int32_t entry)
{
    UColor c;
    c.setFromTable(entry);
    return c;
}

UColor UColor::UColorWithRGB(uint32_t rgb)
{
    UColor c;
    c.setRGB(rgb);
    return c;
}

UColor UColor::UColorWithChannels(uint16_t r, uint16_t g, uint16_t b)
{
    UColor c;
    c.setChannels(r, g, b);
    return c;
}

UColor UColor::UColorBlend(const UColor& from, const UColor& to, float t)
{
    const auto mix = [t](uint16_t a, uint16_t b) {
        const double v = a + (double(b) - double(a)) * double(t);
        return static_cast<uint16_t>(std::clamp(v, 0.0, 65535.0));
    };
    return UColorWithChannels(mix(from.red, to.red), mix(from.green, to.green), mix(from.blue, to.blue));
}

UColor UColor::UColorNamed(const char* name, int32_t fallbackEntry)
{
    UColor c;
    if (name && s_namedColorLookup && s_namedColorLookup(name, c))
        return c;
    if (parse(name, c))
        return c;
    return UColorFromTable(fallbackEntry);
}

void UColor::setFromNative(uint32_t native)
{
    if ((native & 0x02000000u) || !(native & 0x01000000u)) {
        red = static_cast<uint16_t>((native & 0xFFu) << 8);
        green = static_cast<uint16_t>(native & 0xFF00u);
        blue = static_cast<uint16_t>(((native >> 16) & 0xFFu) << 8);
        index = (native & 0x02000000u) ? -2 : -1;
    } else {
        red = green = blue = 0;
        index = static_cast<int16_t>(native & 0xFFFFu);
    }
}

uint32_t UColor::toNative() const
{
    const uint32_t rgb = (uint32_t(blue >> 8) << 16) | (uint32_t(green >> 8) << 8) | uint32_t(red >> 8);
    if (index == -2)
        return 0x02000000u + rgb;
    if (index == -1)
        return rgb;
    return 0x01000000u + static_cast<uint16_t>(index);
}

void UColor::setFromTable(int32_t entry)
{
    if (entry < 0 || entry >= kTableSize) {
        setChannels(0, 0, 0);
        return;
    }
    setFromNative(nativeColorTable().values[entry]);
}

void UColor::setRGB(uint32_t rgb)
{
    setChannels(uint16_t(((rgb >> 16) & 0xFF) << 8), uint16_t(rgb & 0xFF00), uint16_t((rgb & 0xFF) << 8));
}

void UColor::setChannels(uint16_t r, uint16_t g, uint16_t b)
{
    red = r, green = g, blue = b;
    index = -1;
}

uint32_t UColor::getRGB() const
{
    return (uint32_t(red >> 8) << 16) | (green & 0xFF00u) | uint32_t(blue >> 8);
}

bool UColor::equals(const UColor& other) const
{
    if (index != other.index)
        return false;
    return index >= 0 || (red == other.red && green == other.green && blue == other.blue);
}

void UColor::invert()
{
    if (index != -1)
        return;
    red = static_cast<uint16_t>(0xFF00 - (red & 0xFF00));
    green = static_cast<uint16_t>(0xFF00 - (green & 0xFF00));
    blue = static_cast<uint16_t>(0xFF00 - (blue & 0xFF00));
}

void UColor::getHSV(int32_t& hue, int32_t& saturation, int32_t& value) const
{
    const int32_t r = red8(), g = green8(), b = blue8();
    const int32_t mx = std::max({r, g, b}), mn = std::min({r, g, b});
    value = mx;
    hue = saturation = 0;
    if (mx == 0)
        return;
    saturation = (mx - mn) * 255 / mx;
    if (saturation == 0)
        return;
    double h = 0;
    hueSixths(r, g, b, mx, mn, h);
    if (h < 0)
        h += 6.0;
    hue = static_cast<int32_t>(h * 255.0 / 6.0);
}

void UColor::setHSV(int32_t hue, int32_t saturation, int32_t value)
{
    const double v = value, s = saturation;
    if (saturation == 0) {
        red = green = blue = toColorChannel(value);
        return;
    }
    const double f = hue * 6.0 / 256.0;
    const int32_t i = static_cast<int32_t>(f);
    const double fraction = f - i;
    const int32_t vi = std::clamp(value, 0, 255);
    const int32_t p = static_cast<int32_t>(v * (1.0 - s / 255.0)) & 0xFF;
    const int32_t q = static_cast<int32_t>(v * (1.0 - s * fraction / 255.0)) & 0xFF;
    const int32_t t = static_cast<int32_t>(v * (1.0 - s * (1.0 - fraction) / 255.0)) & 0xFF;
    int32_t r = 0, g = 0, b = 0;
    switch (i) {
    case 0: r = vi, g = t, b = p; break;
    case 1: r = q, g = vi, b = p; break;
    case 2: r = p, g = vi, b = t; break;
    case 3: r = p, g = q, b = vi; break;
    case 4: r = t, g = p, b = vi; break;
    case 5: r = vi, g = p, b = q; break;
    default: break;
    }
    red = toColorChannel(r), green = toColorChannel(g), blue = toColorChannel(b);
}

void UColor::setHue(int32_t hue)
{
    int32_t h = 0, s = 0, v = 0;
    getHSV(h, s, v);
    setHSV(hue, s, v);
}

void UColor::getHLS(int32_t& hue, int32_t& lightness, int32_t& saturation) const
{
    const double r = red8() / 255.0, g = green8() / 255.0, b = blue8() / 255.0;
    const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
    const double l = (mx + mn) / 2.0;
    lightness = static_cast<int32_t>(l * 255.0);
    hue = saturation = 0;
    if (mx == mn)
        return;
    const double s = l <= 0.5 ? (mx - mn) / (mx + mn) : (mx - mn) / (2.0 - mx - mn);
    double h = 0;
    hueSixths(r, g, b, mx, mn, h);
    h /= 6.0;
    if (h < 0)
        h += 1.0;
    hue = static_cast<int32_t>(h * 255.0);
    saturation = static_cast<int32_t>(s * 255.0);
}

double UColor::hueToChannel(double m1, double m2, double h)
{
    return platform::hlsHueToChannel(m1, m2, h);
}

void UColor::setHLS(int32_t hue, int32_t lightness, int32_t saturation)
{
    const uint32_t c = platform::colorFromHLS(hue, lightness, saturation);
    red = toColorChannel(int32_t((c >> 16) & 0xFF));
    green = toColorChannel(int32_t((c >> 8) & 0xFF));
    blue = toColorChannel(int32_t(c & 0xFF));
}

void UColor::scaleLightness(float factor)
{
    int32_t h = 0, l = 0, s = 0;
    getHLS(h, l, s);
    const double scaled = (l == 0 && factor > 1.0f) ? (double(factor) - 1.0) * 255.0 : double(factor) * l;
    const int32_t newLightness = static_cast<int32_t>(std::clamp(scaled, 0.0, 255.0));
    setHLS(h, newLightness, s);
}

const char* UColor::getTableColorName(int32_t entry)
{
    if (entry < 0 || entry >= kTableSize)
        return translateText("Unknown Color");
    return translateText(kColorTable[entry].displayName);
}

const char* UColor::getTableColorKey(int32_t entry)
{
    return entry >= 0 && entry < kTableSize ? kColorTable[entry].key : nullptr;
}

uint32_t UColor::getTableNative(int32_t entry)
{
    return entry >= 0 && entry < kTableSize ? nativeColorTable().values[entry] : 0;
}

bool UColor::parse(const char* text, UColor& out)
{
    if (!text || !*text)
        return false;
    if (std::strlen(text) == 7 && text[0] == '#') {
        char hash = 0;
        unsigned r = 0, g = 0, b = 0;
        // A pair that does not read counts as 0, and so do the pairs after it.
        (void)std::sscanf(text, "%c%2x%2x%2x", &hash, &r, &g, &b);
        out.setChannels(uint16_t((r & 0xFF) << 8), uint16_t((g & 0xFF) << 8), uint16_t((b & 0xFF) << 8));
        return true;
    }
    for (int32_t i = 0; i < kTableSize; ++i)
        if (std::strcmp(text, kColorTable[i].key) == 0) {
            out.setFromTable(i);
            return true;
        }
    return false;
}

void UColor::toText(const UColor& color, std::string& out)
{
    for (int32_t i = 0; i < kTableSize; ++i)
        if (UColorFromTable(i).equals(color)) {
            out = kColorTable[i].key;
            return;
        }
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", unsigned(color.red8()), unsigned(color.green8()), unsigned(color.blue8()));
    out = text;
}

void UColor::mapTableToPalette(NearestPaletteIndex nearest)
{
    if (!nearest)
        return;
    for (int32_t i = 0; i < kTableSize; ++i) {
        const int32_t paletteIndex = nearest(shippedColorNative(kColorTable[i]));
        if (paletteIndex >= 0 && paletteIndex <= 0xFFFF)
            nativeColorTable().values[i] = 0x01000000u + uint32_t(paletteIndex);
    }
}

void UColor::resetTable()
{
    nativeColorTable().reset();
}

void UColor::setNamedColorLookup(NamedColorLookup lookup)
{
    s_namedColorLookup = lookup;
}

bool UColor::writeObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    if (!stream || !stream->writeUInt16(red) || !stream->writeUInt16(blue) || !stream->writeUInt16(green)) {
        archive.setError(FObjectArchiveBase::kStreamError);
        return false;
    }
    return archive.getError() == FObjectArchiveBase::kNoError;
}

bool UColor::readObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    uint16_t r = 0, b = 0, g = 0;
    if (!stream || !stream->readUInt16(r) || !stream->readUInt16(b) || !stream->readUInt16(g)) {
        archive.setError(FObjectArchiveBase::kRecordError);
        return false;
    }
    setChannels(r, g, b);
    return archive.getError() == FObjectArchiveBase::kNoError;
}

bool UColor::storeAttributes(FAttributes& attributes)
{
    return attributes.setInt64("Red", red) && attributes.setInt64("Green", green) && attributes.setInt64("Blue", blue);
}

bool UColor::restoreAttributes(FAttributes& attributes)
{
    uint16_t value = 0;
    if (attributes.getInt16("Red", value))
        red = value;
    if (attributes.getInt16("Green", value))
        green = value;
    if (attributes.getInt16("Blue", value))
        blue = value;
    return true;
}
