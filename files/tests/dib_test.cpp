#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "files/image/udibitmap.h"
#include "files/image/udibpalette.h"

namespace dib_test {

namespace {

struct Released {
    void operator()(CmObject* object) const { if (object) object->release(); }
};
template <class T>
using Owned = std::unique_ptr<T, Released>;

void setPixel32(UDIBitmap& bitmap, int32_t x, int32_t y, uint8_t b, uint8_t g, uint8_t r, uint8_t a)
{
    uint8_t* p = bitmap.getMemoryRow(bitmap.getHeight() - 1 - y) + 4 * x;
    p[0] = b;
    p[1] = g;
    p[2] = r;
    p[3] = a;
}

Owned<UDibPalette> grayPalette(int32_t count)
{
    Owned<UDibPalette> palette(new UDibPalette(count));
    for (int32_t i = 0; i < count; ++i)
        palette->setEntry(uint32_t(i), uint32_t(i) * 0x010101u);
    return palette;
}

} // namespace

TEST(DibStride, PadsRowsToWholeWords)
{
    struct Case { int32_t width; int32_t depth; int64_t stride; };
    const Case cases[] = {
        {33, 1, 8}, {9, 4, 8}, {5, 8, 8}, {1, 24, 4}, {3, 16, 8}, {1, 32, 4},
        {0, 24, 0}, {10, 2, 0}, {10, 7, 0}, {-1, 8, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UDIBitmap::rowStride(c.width, c.depth), c.stride) << c.width << " x " << c.depth;

    auto palette = grayPalette(2);
    UDIBitmap bitmap(UPoint{33, 2}, 1, palette.get());
    EXPECT_EQ(bitmap.getRowStride(), 8);
    EXPECT_EQ(bitmap.getPixelBytes(), 16);
}

TEST(DibPixelBlock, RefusesWhatItCannotHold)
{
    auto palette = grayPalette(16);
    UDIBitmap noPalette(UPoint{4, 4}, 8, nullptr);
    EXPECT_FALSE(noPalette.hasPixels());
    UDIBitmap oddDepth(UPoint{4, 4}, 12, nullptr);
    EXPECT_FALSE(oddDepth.hasPixels());
    UDIBitmap empty(UPoint{0, 4}, 32, nullptr);
    EXPECT_FALSE(empty.hasPixels());
    // One pixel over the limit is refused before any memory is asked for.
    UDIBitmap huge(UPoint{1 << 14, (1 << 14) + 1}, 32, nullptr);
    EXPECT_FALSE(huge.hasPixels());
    EXPECT_EQ(huge.getDepth(), 0);

    UDIBitmap indexed(UPoint{4, 4}, 4, palette.get());
    ASSERT_TRUE(indexed.hasPixels());
    EXPECT_EQ(indexed.getColorCount(), 16);
    Orvantide::IPtr<UDibPalette> copy = indexed.createPalette();
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->getEntry(15), 0x0F0F0Fu);
    EXPECT_EQ(copy->getEntry(16), 0u);
    EXPECT_EQ(copy->indexOf(0x030303u), 3);
}

TEST(DibAlpha, PremultipliesAndRestoresColours)
{
    struct Case { uint8_t in[4]; uint8_t premultiplied[4]; uint8_t restored[4]; };
    const Case cases[] = {
        {{50, 100, 200, 128}, {25, 50, 100, 128}, {50, 100, 199, 128}},
        {{50, 100, 200, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {{255, 255, 255, 255}, {255, 255, 255, 255}, {255, 255, 255, 255}}, // opaque white stays white
        {{255, 255, 255, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}},
    };
    for (const auto& c : cases) {
        UDIBitmap bitmap(UPoint{1, 1}, 32, nullptr);
        setPixel32(bitmap, 0, 0, c.in[0], c.in[1], c.in[2], c.in[3]);
        bitmap.premultiplyAlpha();
        EXPECT_EQ(std::memcmp(bitmap.getPixels(), c.premultiplied, 4), 0) << int(c.in[3]);
        bitmap.unpremultiplyAlpha();
        EXPECT_EQ(std::memcmp(bitmap.getPixels(), c.restored, 4), 0) << int(c.in[3]);
    }
}

TEST(DibAlpha, UnpremultiplyClampsChannelsAboveAlpha)
{
    UDIBitmap bitmap(UPoint{1, 1}, 32, nullptr);
    setPixel32(bitmap, 0, 0, 200, 64, 10, 100);
    bitmap.unpremultiplyAlpha();
    const uint8_t expected[4] = {255, 163, 26, 100};
    EXPECT_EQ(std::memcmp(bitmap.getPixels(), expected, 4), 0);
}

TEST(DibTransparency, KeysOutTheColourOnlyWithAnAlphaLevel)
{
    UDIBitmap bitmap(UPoint{2, 1}, 32, nullptr);
    setPixel32(bitmap, 0, 0, 0, 0, 255, 7);
    setPixel32(bitmap, 1, 0, 10, 20, 30, 7);
    bitmap.setAlphaLevel(-1);
    bitmap.setTransparentColor(UColor::fromRgb8(255, 0, 0));
    ASSERT_NE(bitmap.getTransparentColor(), nullptr);
    EXPECT_EQ(bitmap.getPixelArgb(0, 0), 0x07FF0000u);

    bitmap.setAlphaLevel(255);
    bitmap.setTransparentColor(UColor::fromRgb8(255, 0, 0));
    EXPECT_EQ(bitmap.getPixelArgb(0, 0), 0u);
    EXPECT_EQ(bitmap.getPixelArgb(1, 0), 0xFF1E140Au);
    bitmap.clearTransparentColor();
    EXPECT_EQ(bitmap.getTransparentColor(), nullptr);
    EXPECT_EQ(bitmap.getPixelArgb(0, 0) >> 24, 255u);
}

TEST(DibCopy, ConvertsEveryDepthToThirtyTwoBits)
{
    auto palette = grayPalette(4);
    palette->setEntry(3, 0x00FF8000);
    UDIBitmap indexed(UPoint{3, 2}, 4, palette.get());
    indexed.getMemoryRow(1)[0] = 0x30; // top row: pixel 0 is index 3, pixel 1 index 0
    UDIBitmap copy(indexed);
    ASSERT_EQ(copy.getDepth(), 32);
    EXPECT_EQ(copy.getAlphaLevel(), 255);
    EXPECT_EQ(copy.getPixelArgb(0, 0), 0xFFFF8000u);
    EXPECT_EQ(copy.getPixelArgb(1, 0), 0xFF000000u);

    UDIBitmap none;
    UDIBitmap copyOfNone(none);
    EXPECT_FALSE(copyOfNone.hasPixels());
}

TEST(DibCopyRect, CopiesTheInsidePartOnly)
{
    UDIBitmap bitmap(UPoint{4, 3}, 32, nullptr);
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 4; ++x)
            setPixel32(bitmap, x, y, uint8_t(x), uint8_t(y), 0, 255);
    Orvantide::IPtr<UBitmap> part = bitmap.copyRect(URect{2, 1, 10, 10});
    ASSERT_TRUE(part);
    auto* dib = castTo<UDIBitmap>(part.get());
    ASSERT_NE(dib, nullptr);
    EXPECT_EQ(dib->getSize(), (UPoint{2, 2}));
    EXPECT_EQ(dib->getPixelArgb(0, 0), 0xFF000102u);
    EXPECT_EQ(dib->getPixelArgb(1, 1), 0xFF000203u);
    EXPECT_EQ(bitmap.copyRect(URect{5, 5, 9, 9}), nullptr);

    // Sub-byte pixels keep their indices across a shifted copy.
    auto palette = grayPalette(2);
    UDIBitmap mono(UPoint{9, 1}, 1, palette.get());
    mono.getMemoryRow(0)[0] = 0x5A; // 0 1 0 1 1 0 1 0
    Orvantide::IPtr<UBitmap> monoPart = mono.copyRect(URect{3, 0, 7, 1});
    ASSERT_TRUE(monoPart);
    auto* monoDib = castTo<UDIBitmap>(monoPart.get());
    EXPECT_EQ(monoDib->getMemoryRow(0)[0] & 0xF0, 0xD0); // 1 1 0 1
}

TEST(DibRotate, AngleZeroCopiesAndOutsidePixelsStay)
{
    UDIBitmap source(UPoint{3, 3}, 32, nullptr);
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 3; ++x)
            setPixel32(source, x, y, uint8_t(10 * y + x), 0, 0, 255);
    UDIBitmap same(UPoint{3, 3}, 32, nullptr);
    UDIBitmap::rotateInto(same, source, 0.0f);
    EXPECT_EQ(std::memcmp(same.getPixels(), source.getPixels(), size_t(source.getPixelBytes())), 0);

    UDIBitmap larger(UPoint{7, 7}, 32, nullptr);
    (void)larger.fill(UColor::fromRgb8(1, 2, 3));
    UDIBitmap::rotateInto(larger, source, 0.0f);
    EXPECT_EQ(larger.getPixelArgb(0, 0), 0xFF010203u);
    EXPECT_EQ(larger.getPixelArgb(3, 3), source.getPixelArgb(1, 1));

    UDIBitmap quarter(UPoint{3, 3}, 32, nullptr);
    UDIBitmap::rotateInto(quarter, source, float(M_PI / 2));
    UDIBitmap left(UPoint{3, 3}, 32, nullptr);
    ASSERT_TRUE(UDIBitmap::rotateRight(left, source));
    // A quarter turn by angle maps like one of the exact quarter turns.
    UDIBitmap other(UPoint{3, 3}, 32, nullptr);
    ASSERT_TRUE(UDIBitmap::rotateLeft(other, source));
    const bool matches = std::memcmp(quarter.getPixels(), left.getPixels(), 36) == 0 ||
                         std::memcmp(quarter.getPixels(), other.getPixels(), 36) == 0;
    EXPECT_TRUE(matches);

    // Different depths are not mixed.
    UDIBitmap depth24(UPoint{3, 3}, 24, nullptr);
    (void)depth24.fill(UColor::fromRgb8(9, 9, 9));
    UDIBitmap::rotateInto(depth24, source, 0.0f);
    EXPECT_EQ(depth24.getPixelArgb(1, 1), 0xFF090909u);
}

TEST(DibRotate, QuarterTurnsAndMirrorsPlacePixels)
{
    UDIBitmap source(UPoint{3, 2}, 32, nullptr);
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 3; ++x)
            setPixel32(source, x, y, uint8_t(10 * y + x), 0, 0, 255);
    struct Case {
        bool (*operation)(UDIBitmap&, const UDIBitmap&);
        UPoint size;
        UPoint where; // of source pixel (2, 0)
        const char* name;
    };
    const Case cases[] = {
        {&UDIBitmap::rotateLeft, {2, 3}, {0, 0}, "left"},
        {&UDIBitmap::rotateRight, {2, 3}, {1, 2}, "right"},
        {&UDIBitmap::rotateHalf, {3, 2}, {0, 1}, "half"},
        {&UDIBitmap::mirrorHorizontal, {3, 2}, {0, 0}, "horizontal"},
        {&UDIBitmap::mirrorVertical, {3, 2}, {2, 1}, "vertical"},
    };
    for (const auto& c : cases) {
        UDIBitmap destination(c.size, 32, nullptr);
        ASSERT_TRUE(c.operation(destination, source)) << c.name;
        EXPECT_EQ(destination.getPixelArgb(c.where.x, c.where.y), source.getPixelArgb(2, 0)) << c.name;
        // A destination of the wrong size or depth is left alone.
        UDIBitmap wrong(UPoint{c.size.x + 1, c.size.y}, 32, nullptr);
        EXPECT_FALSE(c.operation(wrong, source)) << c.name;
        UDIBitmap wrongDepth(c.size, 24, nullptr);
        EXPECT_FALSE(c.operation(wrongDepth, source)) << c.name;
    }
}

TEST(DibResize, StretchesIntoThirtyTwoBitsAndRefusesWhatItCannotHold)
{
    UDIBitmap flat(UPoint{2, 2}, 24, nullptr);
    ASSERT_TRUE(flat.fill(UColor::fromRgb8(10, 200, 30)));
    ASSERT_TRUE(flat.resize(UPoint{5, 3}));
    EXPECT_EQ(flat.getDepth(), 32);
    EXPECT_EQ(flat.getWidth(), 5);
    EXPECT_EQ(flat.getHeight(), 3);
    EXPECT_EQ(flat.getPixelArgb(2, 1), 0xFF0AC81Eu);
    EXPECT_EQ(flat.getHandle(), &flat);

    for (UPoint size : {UPoint{0, 4}, UPoint{4, -1}, UPoint{1 << 15, 1 << 14}}) {
        EXPECT_FALSE(flat.resize(size));
        EXPECT_EQ(flat.getWidth(), 5);
    }
    UDIBitmap none;
    EXPECT_FALSE(none.resize(UPoint{2, 2}));
    EXPECT_EQ(none.getHandle(), nullptr);
}

}  // namespace dib_test
