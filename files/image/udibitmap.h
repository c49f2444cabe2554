#pragma once

#include <cstdint>
#include <vector>

#include "files/image/ubitmap.h"

class FPath;
class FStream;
class UAbstractPalette;
class UDibPalette;
class UResourceRef;

// A bitmap whose pixels the program addresses directly. Every picture read from a file, a stream
// or a resource arrives as one.
//
// Memory rows lie bottom-up (memory row 0 is the bottom row of the picture), each getRowStride()
// bytes: 4 x ceil(width x depth / 32). Depths 1, 4, 8 (indexed, with a colour table), 16 (5-5-5),
// 24 (blue, green, red) and 32 (blue, green, red, alpha, colours premultiplied by alpha).
// A block holds at most kMaxPixels pixels, so sizes read from files cannot ask for more.
// One thread at a time.
class UDIBitmap : public UBitmap {
    CM_DECLARE_CLASS(UDIBitmap, UBitmap)
public:
    static constexpr int64_t kMaxPixels = int64_t(1) << 28;

    // 1 x 1, no pixels, alpha level -1.
    UDIBitmap();
    // Alpha level 255; a block of the depth (indexed depths need the palette).
    UDIBitmap(UPoint size, int32_t depth, const UAbstractPalette* palette);
    // A 32-bit copy of the other's pixels with its alpha level; alpha 255 for pixels of depths
    // below 32. No pixels when the other has none.
    UDIBitmap(const UDIBitmap& other);
    // Reads the file with the handler of its type (the "Meta Bitmap Importer" handler when none);
    // no pixels when it cannot be read. The depth asked for is passed to the handler.
    UDIBitmap(const FPath& path, int32_t depth);
    // Like the path, with the type that the content tests find for the stream's bytes (its
    // position is restored before the handler reads).
    UDIBitmap(FStream& stream, int32_t depth);
    // The program's raw-data resource, read like a stream; alpha level 255.
    UDIBitmap(UResourceRef& resource, int32_t depth);
    UDIBitmap& operator=(const UDIBitmap&) = delete;
    ~UDIBitmap() override = default;

    // Row stride for a width and depth: 0 for depths the bitmap cannot hold below 8 bits, and for
    // widths or depths of 0 or less.
    static int64_t rowStride(int32_t width, int32_t depth);

    int32_t getDepth() const override { return m_depth; }
    // The bitmap is its own picture; null without pixels.
    UDIBitmap* getHandle() override { return hasPixels() ? this : nullptr; }
    bool createHandle() override { return true; }
    int32_t getBitDepth() override { return m_depth; }
    // Stretched with the good filter into a 32-bit block of the new size; false (nothing changed)
    // without pixels or when the size cannot be held.
    bool resize(UPoint newSize) override;
    void setTransparentColor(const UColor& color) override;
    void clearTransparentColor() override;
    bool hasTransparency() const override { return m_transparentColor != nullptr || m_depth == 32; }
    bool createDefaultBlock() override { return createPixelBlock(32, nullptr); }
    // 32 and 24 bits only (32: opaque); marks changed.
    bool fill(const UColor& color) override;
    Orvantide::IPtr<UBitmap> copyRect(const URect& rect) const override;

    // Zero-filled pixels of the depth at the current size. False (and no pixels) for a depth other
    // than 1, 4, 8, 16, 24, 32, for indexed depths without a palette, for sizes of 0 or less or above
    // kMaxPixels, and when there is no memory.
    [[nodiscard]] bool createPixelBlock(int32_t depth, const UAbstractPalette* palette);
    [[nodiscard]] bool setSizeAndCreateBlock(UPoint size, int32_t depth, const UAbstractPalette* palette);

    bool hasPixels() const { return !m_pixels.empty(); }
    uint8_t* getPixels() { return m_pixels.empty() ? nullptr : m_pixels.data(); }
    const uint8_t* getPixels() const { return m_pixels.empty() ? nullptr : m_pixels.data(); }
    // Memory row (0 = bottom); null without pixels or outside the bitmap.
    uint8_t* getMemoryRow(int32_t row);
    const uint8_t* getMemoryRow(int32_t row) const;
    int64_t getRowStride() const { return hasPixels() ? rowStride(m_size.x, m_depth) : 0; }
    int64_t getPixelBytes() const { return static_cast<int64_t>(m_pixels.size()); }

    // Depths of 8 or less: the colours of the table; else 0.
    int32_t getColorCount() const;
    const std::vector<uint32_t>& getColorTable() const { return m_colorTable; }
    // A new palette with the bitmap's colours, or null above 8 bits.
    Orvantide::IPtr<UDibPalette> createPalette() const;

    // The pixel at logical (x, y), y = 0 at the top, as 0xAARRGGBB (indexed colours through the
    // table, alpha 255 below 32 bits); 0 outside the bitmap.
    uint32_t getPixelArgb(int32_t x, int32_t y) const;

    int16_t getAlphaLevel() const { return m_alphaLevel; }
    void setAlphaLevel(int16_t level) { m_alphaLevel = level; }

    // 32 bits: each colour channel becomes channel x alpha / 256; alpha 0 clears the pixel.
    void premultiplyAlpha();
    // 32 bits: each colour channel becomes (channel x 255 + alpha / 2) / alpha, at most 255.
    void unpremultiplyAlpha();
    // 32 bits: every alpha byte becomes the value.
    void setAlpha(uint8_t value);

    // Nearest-neighbour rotation about the centres, for 8-, 24- and 32-bit bitmaps of one depth;
    // destination pixels that fall outside the source keep their value.
    static void rotateInto(UDIBitmap& destination, const UDIBitmap& source, float angle);
    // 32-bit source and destination of the turned size (else false, nothing written).
    static bool rotateLeft(UDIBitmap& destination, const UDIBitmap& source);
    static bool rotateRight(UDIBitmap& destination, const UDIBitmap& source);
    static bool rotateHalf(UDIBitmap& destination, const UDIBitmap& source);
    static bool mirrorHorizontal(UDIBitmap& destination, const UDIBitmap& source);
    static bool mirrorVertical(UDIBitmap& destination, const UDIBitmap& source);

private:
    void loadFromStream(FStream& stream, int32_t depth);
    void copyPixelsFrom(const UDIBitmap& other);

    int16_t m_alphaLevel = -1;
    int32_t m_depth = 0;                // 0: no block
    std::vector<uint32_t> m_colorTable; // 0x00RRGGBB, indexed depths only
    std::vector<uint8_t> m_pixels;
};
