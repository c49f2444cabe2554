#include "files/image/ubitmapfilehandler.h"

#include <cstddef>
#include <cstring>
#include <vector>

#include "files/image/udibitmap.h"
#include "files/image/udibpalette.h"
#include "files/image/ugraphicformat.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/stream/fstream.h"

CM_REGISTER_CLASS(UBitmapFileHandler, 0)

namespace {

constexpr int32_t kFileHeaderSize = 14;

uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
void put16(uint8_t* p, uint32_t v) { p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); }
void put32(uint8_t* p, uint32_t v) { put16(p, v); put16(p + 2, v >> 16); }

struct BmpHeader {
    int32_t width = 0;
    int32_t height = 0; // negative: rows top-down
    int32_t bitCount = 0;
    int32_t horizontalResolution = 72;
    int32_t verticalResolution = 72;
    uint32_t pixelOffset = 0;
    int64_t stride = 0;
    int64_t pixelsStart = -1; // stream position of the first row, once known
};

// Reads one row per call, in file order, checking each read.
bool readExactly(FStream& stream, void* buffer, int64_t count)
{
    return count == 0 || stream.read(buffer, count) == count;
}

// Bytes from the position to the end, or -1 when the stream cannot tell.
int64_t remainingBytes(FStream& stream)
{
    const int64_t position = stream.tell();
    const int64_t end = stream.seek(0, FEndianStream::kSeekEnd);
    if (position < 0 || end < 0 || stream.seek(position, FEndianStream::kSeekSet) != position)
        return -1;
    return end > position ? end - position : 0;
}

} // namespace

bool UBitmapFileHandler::readBitmap(UDIBitmap& bitmap, FStream& stream, int32_t depth, int32_t flags,
                                    UGraphicFormat* format)
{
    (void)depth;
    uint8_t fileHeader[kFileHeaderSize];
    if (!readExactly(stream, fileHeader, kFileHeaderSize) || fileHeader[0] != 'B' || fileHeader[1] != 'M')
        return reportError("'BM' signature not found!");
    BmpHeader h;
    h.pixelOffset = le32(fileHeader + 10);

    uint8_t info[64];
    if (!readExactly(stream, info, 4))
        return reportError("Invalid info header size!");
    const uint32_t headerSize = le32(info);
    if (headerSize != 12 && headerSize != 40 && headerSize != 64)
        return reportError("Invalid info header size!");
    if (!readExactly(stream, info + 4, headerSize - 4))
        return reportError("The file ends inside the bitmap header!");

    uint32_t colorsUsed = 0;
    int32_t entrySize = 3;
    if (headerSize == 12) {
        h.width = le16(info + 4);
        h.height = le16(info + 6);
        h.bitCount = le16(info + 10);
    } else {
        h.width = static_cast<int32_t>(le32(info + 4));
        h.height = static_cast<int32_t>(le32(info + 8));
        h.bitCount = le16(info + 14);
        if (le32(info + 16) != 0)
            return reportError("Bitmap decompression not supported!");
        h.horizontalResolution = static_cast<int32_t>(le32(info + 24));
        h.verticalResolution = static_cast<int32_t>(le32(info + 28));
        colorsUsed = le32(info + 32);
        entrySize = 4;
    }

    h.stride = UDIBitmap::rowStride(h.width, h.bitCount);
    if (h.stride == 0 && h.width > 0)
        return reportError("Bit depth not supported!");
    // INT32_MIN has no positive counterpart; no real file is that tall anyway.
    const int64_t rows = h.height < 0 ? -int64_t(h.height) : h.height;
    if (h.width <= 0 || rows == 0)
        return reportError("Invalid bitmap size!");
    if (int64_t(h.width) * rows > UDIBitmap::kMaxPixels)
        return reportError("Bitmap too large!");

    int64_t gap = int64_t(h.pixelOffset) - headerSize - kFileHeaderSize;
    UDibPalette* palette = nullptr;
    if (h.bitCount <= 8) {
        const uint32_t maxColors = 1u << h.bitCount;
        if (colorsUsed > maxColors)
            return reportError("Invalid number of colors!");
        const uint32_t count = colorsUsed > 0 ? colorsUsed : maxColors;
        uint8_t table[256 * 4];
        if (!readExactly(stream, table, int64_t(count) * entrySize))
            return reportError("The file ends inside the color table!");
        palette = new UDibPalette(static_cast<int32_t>(count));
        for (uint32_t i = 0; i < count; ++i) {
            const uint8_t* e = table + i * entrySize;
            palette->setEntry(i, (uint32_t(e[2]) << 16) | (uint32_t(e[1]) << 8) | e[0]);
        }
        gap -= int64_t(count) * entrySize;
    }
    std::unique_ptr<UDibPalette, void (*)(UDibPalette*)> paletteOwner(palette,
                                                                      [](UDibPalette* p) { if (p) p->release(); });
    if (gap > 0 && stream.seek(gap, FEndianStream::kSeekCurrent) < 0)
        return reportError("Pixel data past the end of the file!");

    if (format) {
        format->size = UPoint{h.width, static_cast<int32_t>(rows)};
        format->horizontalResolution = h.horizontalResolution;
        format->verticalResolution = h.verticalResolution;
        format->depth = h.bitCount;
        format->colorKind = h.bitCount < 24 ? UGraphicFormat::kIndexed : UGraphicFormat::kDirectColor;
    }
    if (flags & kFormatOnly)
        return true;

    // The rows must be in the file before memory for them is taken.
    const int64_t left = remainingBytes(stream);
    if (left >= 0 && left < h.stride * rows)
        return reportError("Pixel data past the end of the file!");

    if (!bitmap.setSizeAndCreateBlock(UPoint{h.width, static_cast<int32_t>(rows)}, h.bitCount, palette))
        return reportError("Bit depth not supported!");
    for (int64_t k = 0; k < rows; ++k) {
        const int32_t memoryRow = static_cast<int32_t>(h.height > 0 ? k : rows - 1 - k);
        if (!readExactly(stream, bitmap.getMemoryRow(memoryRow), h.stride))
            return reportError("Pixel data past the end of the file!");
    }
    if (h.bitCount == 32)
        bitmap.premultiplyAlpha();
    return true;
}

bool UBitmapFileHandler::writeBitmap(const UDIBitmap& bitmap, FStream& stream, int32_t flags)
{
    (void)flags;
    if (!bitmap.hasPixels())
        return reportError("The bitmap has no pixels!");
    const int32_t memoryDepth = bitmap.getDepth();
    const int32_t d = memoryDepth == 32 ? 24 : memoryDepth;
    const uint32_t c = static_cast<uint32_t>(bitmap.getColorCount());
    const int32_t width = bitmap.getWidth();
    const int32_t height = bitmap.getHeight();
    const int64_t s = UDIBitmap::rowStride(width, d);
    const int64_t imageSize = s * height;
    const int64_t pixelOffset = 4 * int64_t(c) + 54;
    if (imageSize + pixelOffset > int64_t(UINT32_MAX))
        return reportError("Bitmap too large!");

    std::vector<uint8_t> head(static_cast<size_t>(pixelOffset), 0);
    head[0] = 'B';
    head[1] = 'M';
    put32(&head[2], static_cast<uint32_t>(imageSize + pixelOffset));
    put32(&head[10], static_cast<uint32_t>(pixelOffset));
    put32(&head[14], 40);
    put32(&head[18], static_cast<uint32_t>(width));
    put32(&head[22], static_cast<uint32_t>(height));
    put16(&head[26], 1);
    put16(&head[28], static_cast<uint32_t>(d));
    put32(&head[34], static_cast<uint32_t>(imageSize));
    put32(&head[46], c);
    for (uint32_t i = 0; i < c; ++i)
        put32(&head[54 + 4 * i], bitmap.getColorTable()[i]); // blue, green, red, 0
    if (stream.write(head.data(), pixelOffset) != pixelOffset)
        return reportError("The bitmap could not be written!");

    std::vector<uint8_t> row(static_cast<size_t>(s), 0);
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* from = bitmap.getMemoryRow(y);
        if (memoryDepth == 32) {
            for (int32_t x = 0; x < width; ++x)
                std::memcpy(&row[size_t(x) * 3], from + size_t(x) * 4, 3);
        } else {
            std::memcpy(row.data(), from, static_cast<size_t>(s));
        }
        if (stream.write(row.data(), s) != s)
            return reportError("The bitmap could not be written!");
    }
    return true;
}
