#include <vector>

#include <gtest/gtest.h>

#include "files/image/ubitmap.h"
#include "files/image/udibitmap.h"
#include "platform/draw.h"
#include "ui/draw/ubitmapdevice.h"
#include "ui/draw/ubitmapkinds.h"

namespace ninepart_test {

using platform::Color;
using platform::rgb;

const Color kBackground = rgb(1, 2, 3);

// A picture whose every pixel tells where it came from: red = x, green = y.
Orvantide::IPtr<UBitmap> coordinatePicture(int32_t w, int32_t h)
{
    auto bitmap = Orvantide::IPtr<UBitmap>::adopt(new UBitmap(UPoint{w, h}));
    platform::PixelView view = bitmapPixelsForWriting(*bitmap->getHandle());
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            view.row(y)[x] = rgb(uint8_t(10 + x), uint8_t(10 + y), 100);
    return bitmap;
}

Color from(int32_t x, int32_t y)
{
    return rgb(uint8_t(10 + x), uint8_t(10 + y), 100);
}

platform::Surface canvas(int32_t w, int32_t h)
{
    platform::Surface s(w, h);
    platform::fillRect(s, s.bounds(), kBackground);
    return s;
}

// Every pixel of the surface, as "which picture pixel" (x, y), or (-1, -1) for the background.
std::vector<std::pair<int, int>> sources(const platform::Surface& s)
{
    std::vector<std::pair<int, int>> out;
    for (int32_t y = 0; y < s.height(); ++y)
        for (int32_t x = 0; x < s.width(); ++x) {
            const Color c = s.pixel(x, y);
            out.emplace_back(c == kBackground ? std::pair{-1, -1} : std::pair{int((c >> 16) & 0xFF) - 10, int((c >> 8) & 0xFF) - 10});
        }
    return out;
}

TEST(NinePart, AtItsOwnSizeItReproducesThePicture)
{
    Orvantide::IPtr<UBitmap> picture = coordinatePicture(6, 6);
    for (int32_t flags = 0; flags < 4; ++flags) {
        UDynamicBitmap nine(picture.get(), flags, URect{2, 2, 4, 4});
        platform::Surface surface = canvas(6, 6);
        UBitmapDevice device(surface);
        ASSERT_TRUE(nine.draw(device, URect{0, 0, 6, 6}, URect{0, 0, 6, 6}, 4));
        for (int32_t y = 0; y < 6; ++y)
            for (int32_t x = 0; x < 6; ++x)
                ASSERT_EQ(surface.pixel(x, y), from(x, y)) << "flags " << flags << " at " << x << "," << y;
    }
}

TEST(NinePart, WiderKeepsTheCornersAndSidesAndRepeatsOrStretchesTheMiddle)
{
    Orvantide::IPtr<UBitmap> picture = coordinatePicture(6, 6);
    for (int32_t flags : {0, UDynamicBitmap::kTileHorizontal}) {
        UDynamicBitmap nine(picture.get(), flags, URect{2, 2, 4, 4});
        platform::Surface surface = canvas(10, 6);
        UBitmapDevice device(surface);
        ASSERT_TRUE(nine.draw(device, URect{0, 0, 6, 6}, URect{0, 0, 10, 6}, 4));
        const auto got = sources(surface);
        for (int32_t y = 0; y < 6; ++y) {
            for (int32_t x : {0, 1})
                EXPECT_EQ(got[size_t(y * 10 + x)], (std::pair{x, y})) << flags;
            for (int32_t x : {8, 9})
                EXPECT_EQ(got[size_t(y * 10 + x)], (std::pair{x - 4, y})) << flags;
        }
        if (flags == UDynamicBitmap::kTileHorizontal) {
            // Columns 2 .. 7 repeat picture columns 2, 3.
            for (int32_t y = 0; y < 6; ++y)
                for (int32_t x = 2; x < 8; ++x)
                    EXPECT_EQ(got[size_t(y * 10 + x)], (std::pair{2 + (x - 2) % 2, y})) << x << "," << y;
        } else {
            // Stretched: the middle pixels blend columns 2 and 3, so stay between them.
            for (int32_t y = 0; y < 6; ++y) {
                const Color c = surface.pixel(5, y);
                EXPECT_GE((c >> 16) & 0xFF, 12u);
                EXPECT_LE((c >> 16) & 0xFF, 13u);
                EXPECT_EQ((c >> 8) & 0xFF, uint32_t(10 + y));
            }
        }
    }
}

TEST(NinePart, LowerThanItsBordersShowsAShortTopBandAndNoMiddle)
{
    Orvantide::IPtr<UBitmap> picture = coordinatePicture(6, 6);
    UDynamicBitmap nine(picture.get(), 0, URect{2, 2, 4, 4});
    platform::Surface surface = canvas(6, 3);
    UBitmapDevice device(surface);
    ASSERT_TRUE(nine.draw(device, URect{0, 0, 6, 6}, URect{0, 0, 6, 3}, 4));
    // Row 0 is the picture's top row; rows 1 and 2 are its bottom border.
    for (int32_t x = 0; x < 6; ++x) {
        EXPECT_EQ(surface.pixel(x, 0), from(x, 0)) << x;
        EXPECT_EQ(surface.pixel(x, 1), from(x, 4)) << x;
        EXPECT_EQ(surface.pixel(x, 2), from(x, 5)) << x;
    }
}

TEST(NinePart, AnInnerRectangleOutsideThePictureIsKeptInside)
{
    Orvantide::IPtr<UBitmap> picture = coordinatePicture(6, 6);
    struct Case {
        URect inner;
        URect kept;
    };
    const Case cases[] = {
        {{-5, -5, 100, 100}, {0, 0, 6, 6}},
        {{4, 4, 2, 2}, {4, 4, 4, 4}},
        {{7, 8, 9, 10}, {6, 6, 6, 6}},
    };
    for (const Case& c : cases) {
        UDynamicBitmap nine(picture.get(), UDynamicBitmap::kTileHorizontal | UDynamicBitmap::kTileVertical, c.inner);
        EXPECT_EQ(nine.getInner(), c.kept);
        platform::Surface surface = canvas(9, 9);
        UBitmapDevice device(surface);
        EXPECT_TRUE(nine.draw(device, URect{0, 0, 6, 6}, URect{0, 0, 9, 9}, 4));
    }
}

TEST(Tiling, RowPhasesStartTheFirstTileInsideTheSource)
{
    Orvantide::IPtr<UBitmap> picture = coordinatePicture(3, 1);
    struct Case {
        int32_t phase;
        std::vector<int> columns;   // picture column of each destination pixel
    };
    const Case cases[] = {
        {0, {0, 1, 2, 0, 1, 2, 0, 1}},
        {6, {0, 1, 2, 0, 1, 2, 0, 1}},
        {1, {1, 2, 0, 1, 2, 0, 1, 2}},
        {-1, {2, 0, 1, 2, 0, 1, 2, 0}},
        {5, {2, 0, 1, 2, 0, 1, 2, 0}},
    };
    for (const Case& c : cases) {
        platform::Surface surface = canvas(8, 1);
        UBitmapDevice device(surface);
        tileRowFrom(device, *picture, URect{0, 0, 3, 1}, URect{0, 0, 8, 1}, c.phase, 4, false);
        const auto got = sources(surface);
        for (size_t x = 0; x < 8; ++x)
            EXPECT_EQ(got[x].first, c.columns[x]) << "phase " << c.phase << " x " << x;
    }
    // A grid walks columns and rows with their own phases.
    Orvantide::IPtr<UBitmap> square = coordinatePicture(2, 2);
    platform::Surface surface = canvas(3, 3);
    UBitmapDevice device(surface);
    tileGridFrom(device, *square, URect{0, 0, 2, 2}, URect{0, 0, 3, 3}, 1, 0, 4);
    EXPECT_EQ(surface.pixel(0, 0), from(1, 0));
    EXPECT_EQ(surface.pixel(1, 2), from(0, 0));
    EXPECT_EQ(surface.pixel(2, 1), from(1, 1));
}

TEST(Tiling, EmptyTilesAndPicturesDrawNothingAndEnd)
{
    Orvantide::IPtr<UBitmap> picture = coordinatePicture(3, 3);
    UBitmap empty(UPoint{0, 0});
    platform::Surface surface = canvas(8, 8);
    UBitmapDevice device(surface);
    tileRowFrom(device, *picture, URect{1, 0, 1, 3}, URect{0, 0, 8, 3}, 0, 4, false);
    tileColumnFrom(device, *picture, URect{0, 2, 3, 2}, URect{0, 0, 3, 8}, 5, 4, true);
    tileGridFrom(device, *picture, URect{0, 0, 0, 0}, URect{0, 0, 8, 8}, 0, 0, 4);
    tileArea(device, empty, URect{0, 0, 8, 8}, URect{0, 0, 8, 8});
    drawTiledFrame(device, URect{0, 0, 8, 8}, empty, URect{1, 1, 1, 1});
    EXPECT_FALSE(drawFitted(device, empty, URect{0, 0, 8, 8}, true));
    EXPECT_FALSE(drawFitted(device, *picture, URect{0, 0, 0, 8}, true));
    for (const auto& s : sources(surface))
        ASSERT_EQ(s, (std::pair{-1, -1}));
}

TEST(Tiling, AreasRepeatThePictureAndCutTheLastCopy)
{
    Orvantide::IPtr<UBitmap> picture = coordinatePicture(3, 2);
    platform::Surface surface = canvas(8, 5);
    UBitmapDevice device(surface);
    tileArea(device, *picture, URect{0, 0, 7, 5}, URect{0, 0, 8, 5});
    for (int32_t y = 0; y < 5; ++y) {
        for (int32_t x = 0; x < 7; ++x)
            EXPECT_EQ(surface.pixel(x, y), from(x % 3, y % 2)) << x << "," << y;
        EXPECT_EQ(surface.pixel(7, y), kBackground);
    }
}

TEST(Fitting, ScalesKeepingTheAspectOrCentresAtNaturalSize)
{
    auto solid = Orvantide::IPtr<UBitmap>::adopt(new UBitmap(UPoint{100, 50}));
    ASSERT_TRUE(solid->fill(UColor::fromRgb8(200, 0, 0)));
    platform::Surface surface = canvas(40, 40);
    UBitmapDevice device(surface);
    EXPECT_TRUE(drawFitted(device, *solid, URect{0, 0, 40, 40}, false));
    // 40 x 20, moved down by 10.
    EXPECT_EQ(surface.pixel(0, 9), kBackground);
    EXPECT_EQ(surface.pixel(20, 12), rgb(200, 0, 0));
    EXPECT_EQ(surface.pixel(20, 27), rgb(200, 0, 0));
    EXPECT_EQ(surface.pixel(20, 30), kBackground);

    auto small = coordinatePicture(4, 2);
    platform::Surface roomy = canvas(10, 10);
    UBitmapDevice roomyDevice(roomy);
    EXPECT_FALSE(drawFitted(roomyDevice, *small, URect{0, 0, 10, 10}, false));
    EXPECT_EQ(roomy.pixel(3, 4), from(0, 0));
    EXPECT_EQ(roomy.pixel(6, 5), from(3, 1));
    EXPECT_EQ(roomy.pixel(2, 4), kBackground);
}

TEST(TiledFrames, APictureWithoutInnerHeightDrawsOnlyTopAndBottomRows)
{
    Orvantide::IPtr<UBitmap> picture = coordinatePicture(6, 4);
    platform::Surface surface = canvas(10, 10);
    UBitmapDevice device(surface);
    drawTiledFrame(device, URect{0, 0, 10, 10}, *picture, URect{2, 2, 2, 2});
    for (int32_t x = 0; x < 10; ++x) {
        EXPECT_NE(surface.pixel(x, 0), kBackground) << x;
        EXPECT_NE(surface.pixel(x, 9), kBackground) << x;
        for (int32_t y = 2; y < 8; ++y)
            EXPECT_EQ(surface.pixel(x, y), kBackground) << x << "," << y;
    }
    // The top edge repeats picture columns 2, 3 and ends with the right corner.
    EXPECT_EQ(surface.pixel(2, 0), from(2, 0));
    EXPECT_EQ(surface.pixel(5, 0), from(3, 0));
    EXPECT_EQ(surface.pixel(8, 1), from(4, 1));
    EXPECT_EQ(surface.pixel(9, 9), from(5, 3));
}

} // namespace ninepart_test
