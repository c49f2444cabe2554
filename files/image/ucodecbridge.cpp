#include "files/image/ucodecbridge.h"

#include <cstddef>
#include <algorithm>
#include <new>

#include "files/image/udibitmap.h"
#include "files/image/ugraphicformat.h"
#include "foundation/stream/fstream.h"

namespace ucodecbridge {

bool readRest(FStream& stream, int64_t limit, std::vector<uint8_t>& bytes)
{
    bytes.clear();
    try {
        uint8_t block[65536];
        for (;;) {
            const int64_t got = stream.read(block, sizeof block);
            if (got <= 0)
                break;
            if (int64_t(bytes.size()) + got > limit)
                return false;
            bytes.insert(bytes.end(), block, block + got);
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool toBitmap(const platform::Image& image, UDIBitmap& bitmap)
{
    const int32_t depth = image.depth == 32 ? 32 : 24;
    if (!bitmap.setSizeAndCreateBlock(UPoint{image.width, image.height}, depth, nullptr))
        return false;
    const int32_t bytes = depth / 8;
    for (int32_t y = 0; y < image.height; ++y) {
        const uint8_t* from = image.pixels.data() + size_t(y) * image.width * 4;
        uint8_t* to = bitmap.getMemoryRow(image.height - 1 - y);
        for (int32_t x = 0; x < image.width; ++x)
            std::copy_n(from + size_t(x) * 4, bytes, to + size_t(x) * bytes);
    }
    if (depth == 32)
        bitmap.premultiplyAlpha();
    return true;
}

void fromBitmap(const UDIBitmap& bitmap, platform::Image& image)
{
    image.width = bitmap.getWidth();
    image.height = bitmap.getHeight();
    image.depth = bitmap.getDepth() == 32 ? 32 : 24;
    image.pixels.assign(size_t(image.width) * image.height * 4, 0);
    // Straight colours for the file: a copy is un-premultiplied, the caller's bitmap stays as it is.
    UDIBitmap straight(bitmap);
    if (bitmap.getDepth() == 32)
        straight.unpremultiplyAlpha();
    for (int32_t y = 0; y < image.height; ++y) {
        uint8_t* to = image.pixels.data() + size_t(y) * image.width * 4;
        for (int32_t x = 0; x < image.width; ++x) {
            const uint32_t argb = straight.getPixelArgb(x, y);
            to[4 * x] = uint8_t(argb);
            to[4 * x + 1] = uint8_t(argb >> 8);
            to[4 * x + 2] = uint8_t(argb >> 16);
            to[4 * x + 3] = uint8_t(argb >> 24);
        }
    }
}

} // namespace ucodecbridge

bool ucodecbridge::readBitmap(Decoder decode, FStream& stream, bool formatOnly, UGraphicFormat* format,
                              UDIBitmap& bitmap, std::string& error)
{
    std::vector<uint8_t> bytes;
    // A compressed picture is smaller than its pixels, which the pixel limit bounds.
    if (!readRest(stream, UDIBitmap::kMaxPixels * 4, bytes)) {
        error = "The file could not be read!";
        return false;
    }
    platform::Image image;
    if (!decode(bytes.data(), int64_t(bytes.size()), UDIBitmap::kMaxPixels, image, error))
        return false;
    if (format) {
        format->size = UPoint{image.width, image.height};
        format->depth = image.depth;
        format->colorKind = UGraphicFormat::kDirectColor;
    }
    if (formatOnly)
        return true;
    if (!toBitmap(image, bitmap)) {
        error = "Out of memory";
        return false;
    }
    return true;
}

bool ucodecbridge::writeBitmap(Encoder encode, const UDIBitmap& bitmap, FStream& stream, int32_t flags,
                               std::string& error)
{
    if (!bitmap.hasPixels()) {
        error = "The bitmap has no pixels!";
        return false;
    }
    platform::Image image;
    fromBitmap(bitmap, image);
    std::vector<uint8_t> bytes;
    if (!encode(image, flags, bytes, error))
        return false;
    if (stream.write(bytes.data(), int64_t(bytes.size())) != int64_t(bytes.size())) {
        error = "The picture could not be written!";
        return false;
    }
    return true;
}
