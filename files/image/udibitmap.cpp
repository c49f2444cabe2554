#include "files/image/udibitmap.h"

#include <cstddef>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "files/image/udibpalette.h"
#include "files/image/ugraphicfilehandler.h"
#include "files/image/ugraphicfilehandlerregistry.h"
#include "files/path/ffiletyperegistry.h"
#include "files/path/fpath.h"
#include "files/system/fnfilesystem.h"
#include "files/ui/uresourceref.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/stream/fmemorystream.h"

CM_REGISTER_CLASS(UDIBitmap, 0)

namespace {

bool isSupportedDepth(int32_t depth)
{
    return depth == 1 || depth == 4 || depth == 8 || depth == 16 || depth == 24 || depth == 32;
}

// Reads an index of 1, 4 or 8 bits; the leftmost pixel sits in the high bits of its byte.
uint32_t indexAt(const uint8_t* row, int32_t x, int32_t depth)
{
    if (depth == 8)
        return row[x];
    const int64_t bit = int64_t(x) * depth;
    const int shift = 8 - depth - static_cast<int>(bit % 8);
    return (row[bit / 8] >> shift) & ((1u << depth) - 1);
}

void setIndexAt(uint8_t* row, int32_t x, int32_t depth, uint32_t index)
{
    if (depth == 8) {
        row[x] = static_cast<uint8_t>(index);
        return;
    }
    const int64_t bit = int64_t(x) * depth;
    const int shift = 8 - depth - static_cast<int>(bit % 8);
    const uint8_t mask = static_cast<uint8_t>(((1u << depth) - 1) << shift);
    row[bit / 8] = static_cast<uint8_t>((row[bit / 8] & ~mask) | ((index << shift) & mask));
}

} // namespace

UDIBitmap::UDIBitmap() = default;

UDIBitmap::UDIBitmap(UPoint size, int32_t depth, const UAbstractPalette* palette) : UBitmap(size), m_alphaLevel(255)
{
    (void)createPixelBlock(depth, palette);
}

UDIBitmap::UDIBitmap(const UDIBitmap& other) : UBitmap(other), m_alphaLevel(255)
{
    m_changed = false;
    if (other.hasPixels() && createPixelBlock(32, nullptr)) {
        copyPixelsFrom(other);
        m_alphaLevel = other.m_alphaLevel;
    }
}

UDIBitmap::UDIBitmap(const FPath& path, int32_t depth)
{
    registerBitmapFileHandler();
    UGraphicFileHandler* handler = findGraphicFileHandler(typeOfPath(path));
    if (!handler)
        handler = findGraphicFileHandler(getMetaBitmapImporterType());
    if (!handler)
        return;
    auto stream = FNFileSystem::global().openFile(path, FFileSystem::kInternalRead, nullptr);
    if (!stream)
        return;
    (void)handler->readBitmap(*this, *stream, depth, 0, nullptr);
    (void)FNFileSystem::global().closeStream(*stream);
}

UDIBitmap::UDIBitmap(FStream& stream, int32_t depth)
{
    loadFromStream(stream, depth);
}

UDIBitmap::UDIBitmap(UResourceRef& resource, int32_t depth) : m_alphaLevel(255)
{
    Orvantide::IPtr<FMemoryStream> stream = resource.openStream();
    if (stream)
        loadFromStream(*stream, depth);
}

void UDIBitmap::loadFromStream(FStream& stream, int32_t depth)
{
    registerBitmapFileHandler();
    const int64_t position = stream.tell();
    const FFileType* type = detectFileType(stream);
    (void)stream.seek(position, FEndianStream::kSeekSet);
    stream.setFileType(type ? *type : getMetaBitmapImporterType());
    UGraphicFileHandler* handler = findGraphicFileHandler(stream.getFileType());
    if (!handler)
        handler = findGraphicFileHandler(getMetaBitmapImporterType());
    if (handler)
        (void)handler->readBitmap(*this, stream, depth, 0, nullptr);
}

int64_t UDIBitmap::rowStride(int32_t width, int32_t depth)
{
    if (width <= 0 || depth <= 0 || (depth < 8 && depth != 1 && depth != 4))
        return 0;
    return (int64_t(width) * depth + 31) / 32 * 4;
}

bool UDIBitmap::createPixelBlock(int32_t depth, const UAbstractPalette* palette)
{
    m_pixels.clear();
    m_pixels.shrink_to_fit();
    m_colorTable.clear();
    m_depth = 0;
    if (!isSupportedDepth(depth) || m_size.x <= 0 || m_size.y <= 0)
        return false;
    if (int64_t(m_size.x) * m_size.y > kMaxPixels)
        return false;
    if (depth <= 8) {
        // Indexed pixels mean nothing without their colours; more colours than indices are dropped.
        if (!palette || palette->getCount() <= 0)
            return false;
        const int32_t count = std::min(palette->getCount(), 1 << depth);
        m_colorTable.assign(palette->getColorTable(), palette->getColorTable() + count);
    }
    const int64_t bytes = rowStride(m_size.x, depth) * m_size.y;
    try {
        m_pixels.assign(static_cast<size_t>(bytes), 0);
    } catch (const std::bad_alloc&) {
        m_colorTable.clear();
        return false;
    }
    m_depth = depth;
    return true;
}

bool UDIBitmap::setSizeAndCreateBlock(UPoint size, int32_t depth, const UAbstractPalette* palette)
{
    m_size = size;
    return createPixelBlock(depth, palette);
}

uint8_t* UDIBitmap::getMemoryRow(int32_t row)
{
    if (!hasPixels() || row < 0 || row >= m_size.y)
        return nullptr;
    return m_pixels.data() + row * getRowStride();
}

const uint8_t* UDIBitmap::getMemoryRow(int32_t row) const
{
    return const_cast<UDIBitmap*>(this)->getMemoryRow(row);
}

int32_t UDIBitmap::getColorCount() const
{
    return m_depth > 0 && m_depth <= 8 ? static_cast<int32_t>(m_colorTable.size()) : 0;
}

Orvantide::IPtr<UDibPalette> UDIBitmap::createPalette() const
{
    if (m_depth <= 0 || m_depth > 8)
        return nullptr;
    auto palette =
        Orvantide::IPtr<UDibPalette>::adopt(new UDibPalette(static_cast<int32_t>(m_colorTable.size())));
    for (size_t i = 0; i < m_colorTable.size(); ++i)
        palette->setEntry(static_cast<uint32_t>(i), m_colorTable[i]);
    return palette;
}

uint32_t UDIBitmap::getPixelArgb(int32_t x, int32_t y) const
{
    if (x < 0 || x >= m_size.x || y < 0 || y >= m_size.y || !hasPixels())
        return 0;
    const uint8_t* row = getMemoryRow(m_size.y - 1 - y);
    switch (m_depth) {
    case 32: {
        const uint8_t* p = row + 4 * x;
        return (uint32_t(p[3]) << 24) | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
    }
    case 24: {
        const uint8_t* p = row + 3 * x;
        return 0xFF000000u | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
    }
    case 16: {
        const uint32_t v = row[2 * x] | (uint32_t(row[2 * x + 1]) << 8);
        auto expand = [](uint32_t five) { return (five << 3) | (five >> 2); };
        return 0xFF000000u | (expand((v >> 10) & 31) << 16) | (expand((v >> 5) & 31) << 8) | expand(v & 31);
    }
    default: {
        const uint32_t index = indexAt(row, x, m_depth);
        return 0xFF000000u | (index < m_colorTable.size() ? m_colorTable[index] : 0);
    }
    }
}

void UDIBitmap::copyPixelsFrom(const UDIBitmap& other)
{
    const int32_t width = std::min(m_size.x, other.m_size.x);
    const int32_t height = std::min(m_size.y, other.m_size.y);
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* row = getMemoryRow(m_size.y - 1 - y);
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t argb = other.getPixelArgb(x, y);
            row[4 * x] = static_cast<uint8_t>(argb);
            row[4 * x + 1] = static_cast<uint8_t>(argb >> 8);
            row[4 * x + 2] = static_cast<uint8_t>(argb >> 16);
            row[4 * x + 3] = static_cast<uint8_t>(argb >> 24);
        }
    }
}

void UDIBitmap::setTransparentColor(const UColor& color)
{
    UBitmap::setTransparentColor(color);
    if (m_depth != 32 || m_alphaLevel < 0 || m_alphaLevel > 255)
        return;
    for (size_t i = 0; i + 3 < m_pixels.size(); i += 4) {
        uint8_t* p = &m_pixels[i];
        const bool clear = p[0] == color.blue8() && p[1] == color.green8() && p[2] == color.red8();
        p[3] = clear ? 0 : 255;
    }
    premultiplyAlpha();
}

void UDIBitmap::clearTransparentColor()
{
    UBitmap::clearTransparentColor();
    if (m_depth == 32)
        setAlpha(255);
}

bool UDIBitmap::fill(const UColor& color)
{
    if (m_depth == 32) {
        for (size_t i = 0; i + 3 < m_pixels.size(); i += 4) {
            m_pixels[i] = color.blue8();
            m_pixels[i + 1] = color.green8();
            m_pixels[i + 2] = color.red8();
            m_pixels[i + 3] = 255;
        }
    } else if (m_depth == 24) {
        for (int32_t row = 0; row < m_size.y; ++row) {
            uint8_t* p = getMemoryRow(row);
            for (int32_t x = 0; x < m_size.x; ++x, p += 3) {
                p[0] = color.blue8();
                p[1] = color.green8();
                p[2] = color.red8();
            }
        }
    } else {
        return false;
    }
    m_changed = true;
    return true;
}

Orvantide::IPtr<UBitmap> UDIBitmap::copyRect(const URect& rect) const
{
    URect clipped = rect;
    clipped.clipTo(getRect());
    if (!hasPixels() || clipped.isEmpty())
        return nullptr;
    Orvantide::IPtr<UDibPalette> palette = createPalette();
    auto copy = Orvantide::IPtr<UDIBitmap>::adopt(
        new UDIBitmap(UPoint{clipped.getWidth(), clipped.getHeight()}, m_depth, palette.get()));
    if (!copy->hasPixels())
        return nullptr;
    copy->m_alphaLevel = m_alphaLevel;
    for (int32_t i = 0; i < clipped.getHeight(); ++i) {
        const uint8_t* from = getMemoryRow(m_size.y - 1 - (clipped.top + i));
        uint8_t* to = copy->getMemoryRow(copy->m_size.y - 1 - i);
        if (m_depth >= 8) {
            const int32_t bytes = m_depth / 8;
            std::memcpy(to, from + int64_t(clipped.left) * bytes, size_t(clipped.getWidth()) * bytes);
        } else {
            for (int32_t x = 0; x < clipped.getWidth(); ++x)
                setIndexAt(to, x, m_depth, indexAt(from, clipped.left + x, m_depth));
        }
    }
    if (m_transparentColor)
        copy->setTransparentColor(*m_transparentColor);
    return copy;
}

bool UDIBitmap::resize(UPoint newSize)
{
    if (!hasPixels() || newSize.x <= 0 || newSize.y <= 0 || int64_t(newSize.x) * newSize.y > kMaxPixels)
        return false;
    UDIBitmap resized(newSize, 32, nullptr);
    if (!resized.hasPixels())
        return false;
    {
        Orvantide::IPtr<UDIBitmap> scratch;
        platform::Painter into(bitmapPixelsForWriting(resized));
        into.stretch(platform::Rect{0, 0, newSize.x, newSize.y}, bitmapPixels(*this, scratch),
                     platform::Rect{0, 0, m_size.x, m_size.y});
    }
    m_size = newSize;
    m_depth = 32;
    m_colorTable.clear();
    m_pixels.swap(resized.m_pixels);
    markChanged();
    return true;
}

void UDIBitmap::premultiplyAlpha()
{
    if (m_depth != 32)
        return;
    for (size_t i = 0; i + 3 < m_pixels.size(); i += 4) {
        uint8_t* p = &m_pixels[i];
        const uint32_t a = p[3];
        if (a == 255)
            continue;
        if (a == 0) {
            std::memset(p, 0, 4);
            continue;
        }
        for (int c = 0; c < 3; ++c)
            p[c] = static_cast<uint8_t>((p[c] * a) >> 8);
    }
    m_changed = true;
}

void UDIBitmap::unpremultiplyAlpha()
{
    if (m_depth != 32)
        return;
    for (size_t i = 0; i + 3 < m_pixels.size(); i += 4) {
        uint8_t* p = &m_pixels[i];
        const uint32_t a = p[3];
        if (a == 0)
            continue;
        // Rounded and clamped: a premultiplied channel may exceed alpha after lossy blending.
        for (int c = 0; c < 3; ++c)
            p[c] = static_cast<uint8_t>(std::min<uint32_t>(255, (p[c] * 255u + a / 2) / a));
    }
    m_changed = true;
}

void UDIBitmap::setAlpha(uint8_t value)
{
    if (m_depth != 32)
        return;
    for (size_t i = 3; i < m_pixels.size(); i += 4)
        m_pixels[i] = value;
    m_changed = true;
}

void UDIBitmap::rotateInto(UDIBitmap& destination, const UDIBitmap& source, float angle)
{
    const int32_t bytes = destination.m_depth / 8;
    // Both must share the pixel size: the source is read with the destination's.
    if ((bytes != 1 && bytes != 3 && bytes != 4) || source.m_depth != destination.m_depth || !source.hasPixels()
        || !destination.hasPixels())
        return;
    const int32_t cx = destination.m_size.x / 2;
    const int32_t cy = destination.m_size.y / 2;
    const int32_t sx0 = source.m_size.x / 2;
    const int32_t sy0 = source.m_size.y / 2;
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    for (int32_t y = 0; y < destination.m_size.y; ++y) {
        uint8_t* to = destination.getMemoryRow(destination.m_size.y - 1 - y);
        for (int32_t x = 0; x < destination.m_size.x; ++x) {
            const float dx = static_cast<float>(x - cx);
            const float dy = static_cast<float>(y - cy);
            const float fx = dx * c + dy * s + static_cast<float>(sx0) + 0.5f;
            const float fy = dy * c - dx * s + static_cast<float>(sy0) + 0.5f;
            // Truncation toward zero maps -0.5 .. 0 to column 0, as the original arithmetic does.
            if (!(fx > -1.0f && fy > -1.0f && fx < float(source.m_size.x) && fy < float(source.m_size.y)))
                continue;
            const int32_t sx = static_cast<int32_t>(fx);
            const int32_t sy = static_cast<int32_t>(fy);
            if (sx < 0 || sy < 0 || sx >= source.m_size.x || sy >= source.m_size.y)
                continue;
            const uint8_t* from = source.getMemoryRow(source.m_size.y - 1 - sy);
            std::memcpy(to + int64_t(x) * bytes, from + int64_t(sx) * bytes, static_cast<size_t>(bytes));
        }
    }
    destination.m_changed = true;
}

namespace {

// Copies every 32-bit pixel of the source to the place the mapping gives, once the destination is
// known to be 32 bits with the expected size.
template <class Map>
bool transform32(UDIBitmap& destination, const UDIBitmap& source, UPoint expectedSize, Map map)
{
    if (source.getDepth() != 32 || destination.getDepth() != 32 || !source.hasPixels()
        || !destination.hasPixels() || !(destination.getSize() == expectedSize))
        return false;
    const int32_t w = source.getWidth();
    const int32_t h = source.getHeight();
    const int32_t dh = destination.getHeight();
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* from = source.getMemoryRow(h - 1 - y);
        for (int32_t x = 0; x < w; ++x) {
            const UPoint to = map(x, y, w, h);
            std::memcpy(destination.getMemoryRow(dh - 1 - to.y) + int64_t(to.x) * 4, from + int64_t(x) * 4, 4);
        }
    }
    destination.setChanged(true);
    return true;
}

} // namespace

bool UDIBitmap::rotateLeft(UDIBitmap& destination, const UDIBitmap& source)
{
    return transform32(destination, source, UPoint{source.m_size.y, source.m_size.x},
                       [](int32_t x, int32_t y, int32_t w, int32_t) { return UPoint{y, w - 1 - x}; });
}

bool UDIBitmap::rotateRight(UDIBitmap& destination, const UDIBitmap& source)
{
    return transform32(destination, source, UPoint{source.m_size.y, source.m_size.x},
                       [](int32_t x, int32_t y, int32_t, int32_t h) { return UPoint{h - 1 - y, x}; });
}

bool UDIBitmap::rotateHalf(UDIBitmap& destination, const UDIBitmap& source)
{
    return transform32(destination, source, source.m_size,
                       [](int32_t x, int32_t y, int32_t w, int32_t h) { return UPoint{w - 1 - x, h - 1 - y}; });
}

bool UDIBitmap::mirrorHorizontal(UDIBitmap& destination, const UDIBitmap& source)
{
    return transform32(destination, source, source.m_size,
                       [](int32_t x, int32_t y, int32_t w, int32_t) { return UPoint{w - 1 - x, y}; });
}

bool UDIBitmap::mirrorVertical(UDIBitmap& destination, const UDIBitmap& source)
{
    return transform32(destination, source, source.m_size,
                       [](int32_t x, int32_t y, int32_t, int32_t h) { return UPoint{x, h - 1 - y}; });
}
