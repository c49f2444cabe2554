#include "ui/colour/ucolorspace.h"

#include <cstring>

#include "foundation/object/cmclassinfo.h"

CM_CLASS_WITHOUT_RECORD(UColorSpace)

namespace ucolorspace_detail {

UColorSpace* g_colorSpace = nullptr;

// The colours a palette display reserves for itself, entries 0..9 and 246..255.
constexpr uint32_t kReservedLow[10] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080,
                                       0x800080, 0x008080, 0xC0C0C0, 0xC0DCC0, 0xA6CAF0};
constexpr uint32_t kReservedHigh[10] = {0xFFFBF0, 0xA0A0A4, 0x808080, 0xFF0000, 0x00FF00,
                                        0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

int32_t nearestForTable(uint32_t native)
{
    UColor color;
    color.setFromNative(native);
    return g_colorSpace ? g_colorSpace->paletteIndexFor(color) : 0;
}

uint32_t readLE32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
void writeLE32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

} // namespace ucolorspace_detail

UColorSpace::UColorSpace(int32_t bitsPerPixel, int32_t paletteSize)
{
    using namespace ucolorspace_detail;
    g_colorSpace = this;
    if (paletteSize > 0) {
        m_colorCount = paletteSize;
    } else {
        m_bitsPerPixel = bitsPerPixel;
        m_colorCount = bitsPerPixel >= 32 ? -1 : (bitsPerPixel <= 0 ? 0 : int32_t(1) << bitsPerPixel);
    }
    if (m_colorCount < 0 || m_colorCount > 256)
        return;
    m_palette = std::make_unique<UPalette>();
    for (int32_t i = 0; i < 10; ++i) {
        m_palette->setEntry(UColor::UColorWithRGB(kReservedLow[i]), i, 1);
        m_palette->setEntry(UColor::UColorWithRGB(kReservedHigh[i]), 246 + i, 1);
    }
    UColor::mapTableToPalette(&nearestForTable);
}

UColorSpace::~UColorSpace()
{
    if (ucolorspace_detail::g_colorSpace == this)
        ucolorspace_detail::g_colorSpace = nullptr;
}

UColorSpace* UColorSpace::instance() { return ucolorspace_detail::g_colorSpace; }

int32_t UColorSpace::paletteIndexFor(const UColor& color) { return m_palette ? m_palette->indexFor(color) : 0; }

std::vector<uint8_t> UColorSpace::mapDibToPalette(const std::vector<uint8_t>& dib)
{
    using namespace ucolorspace_detail;
    constexpr size_t kHeader = 40;
    if (!m_palette || dib.size() < kHeader || readLE32(dib.data()) != kHeader)
        return {};
    const int32_t width = int32_t(readLE32(dib.data() + 4));
    const int32_t height = int32_t(readLE32(dib.data() + 8));
    const uint16_t bits = uint16_t(dib[14] | dib[15] << 8);
    uint32_t tableSize = readLE32(dib.data() + 32);
    if (bits != 8 || width <= 0 || height == 0 || width > 0x10000 || tableSize > 256)
        return {};
    if (tableSize == 0)
        tableSize = 256;
    const uint64_t stride = (uint64_t(width) + 3) & ~uint64_t(3);
    const uint64_t imageSize = stride * uint64_t(height < 0 ? -int64_t(height) : height);
    if (kHeader + uint64_t(tableSize) * 4 + imageSize > dib.size())
        return {};
    const uint8_t* table = dib.data() + kHeader;
    const uint8_t* pixels = table + tableSize * 4;

    bool used[256] = {};
    for (uint64_t i = 0; i < imageSize; ++i)
        used[pixels[i] < tableSize ? pixels[i] : 0] = true;
    uint8_t mapped[256] = {};
    for (uint32_t i = 0; i < tableSize; ++i) {
        if (!used[i])
            continue;
        const uint8_t* q = table + i * 4; // blue, green, red, reserved
        const UColor color = UColor::UColorWithRGB(uint32_t(q[2]) << 16 | uint32_t(q[1]) << 8 | q[0]);
        const int32_t exact = m_palette->indexOf(color);
        if (exact >= 0) {
            m_palette->addUse(exact);
            mapped[i] = uint8_t(exact);
        } else {
            mapped[i] = uint8_t(m_palette->indexFor(color));
        }
    }
    const uint32_t colours = uint32_t(m_colorCount);
    std::vector<uint8_t> out(kHeader + colours * 4 + imageSize, 0);
    std::memcpy(out.data(), dib.data(), kHeader);
    writeLE32(out.data() + 32, colours);
    for (uint32_t i = 0; i < colours; ++i) {
        out[kHeader + i * 2] = uint8_t(i);
        out[kHeader + i * 2 + 1] = uint8_t(i >> 8);
    }
    uint8_t* outPixels = out.data() + kHeader + colours * 4;
    for (uint64_t i = 0; i < imageSize; ++i)
        outPixels[i] = mapped[pixels[i] < tableSize ? pixels[i] : 0];
    return out;
}
