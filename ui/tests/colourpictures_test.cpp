// The skin pictures drawn by code: the hue and saturation disc "bmColorCircle" against the colour
// model, and the 16 bitmaps of the "scrollbar" collection against the bitmap bar's layout.

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "files/image/ubitmap.h"
#include "foundation/graphics/ucolor.h"
#include "ui/colour/ucolorpictures.h"
#include "ui/composite/ubitmapscrollbar.h"
#include "ui/composite/ucolorcircle.h"
#include "ui/draw/uskinbitmap.h"

namespace colourpictures_test {

using Pictures = UColorPictures;

// The collection the skin generator's files make, as pictures.
Orvantide::IPtr<UBitmapCollection> generatedScrollBar(int32_t count)
{
    auto collection = Orvantide::IPtr<UBitmapCollection>::adopt(new UBitmapCollection);
    for (int32_t i = 0; i < count; ++i) {
        platform::Surface surface;
        EXPECT_TRUE(Pictures::drawScrollBarBitmap(i, surface));
        auto* bitmap = new UBitmap(UPoint{surface.width(), surface.height()});
        platform::PixelView pixels = bitmapPixelsForWriting(*bitmap->getHandle());
        for (int32_t y = 0; y < surface.height(); ++y)
            for (int32_t x = 0; x < surface.width(); ++x)
                pixels.row(y)[x] = surface.pixel(x, y);
        EXPECT_TRUE(collection->add(bitmap));
    }
    return collection;
}

TEST(ColourPictures, DiscAgreesWithTheColourModelAndLeavesTheCornersWhite)
{
    platform::Surface disc;
    ASSERT_TRUE(Pictures::drawColorCircle(disc));
    ASSERT_EQ(disc.width(), 200);
    ASSERT_EQ(disc.height(), 200);
    const int32_t c = 100;
    const UColorCircle circle(URect(0, 0, 200, 200), nullptr);
    int32_t inside = 0;
    for (int32_t y = 0; y < 200; ++y) {
        for (int32_t x = 0; x < 200; ++x) {
            const int32_t dx = x - c;
            const int32_t dy = y - c;
            const double distance = std::sqrt(double(dx) * dx + double(dy) * dy);
            if (distance > 100) {
                ASSERT_EQ(disc.pixel(x, y), 0xFFFFFFFFu) << x << "," << y;
                continue;
            }
            ++inside;
            // The hue the circle itself reads back from the point is the one painted there.
            if ((x + y) % 37 != 0)
                continue;   // the circle's own reading, on a sample: it is slow at -O0
            int32_t hue = 0;
            int32_t saturation = 0;
            (void)circle.hsFromPoint(Orvantide::Point{x, y}, hue, saturation);
            UColor expected;
            expected.setHLS(hue, 130, saturation);
            ASSERT_EQ(disc.pixel(x, y), 0xFF000000u | expected.getRGB()) << x << "," << y;
        }
    }
    EXPECT_GT(inside, 31000) << "about pi r squared";
    // Fixed points: grey in the middle; at the rim straight up hue 0, to the left a quarter turn.
    UColor grey;
    grey.setHLS(0, 130, 0);
    EXPECT_EQ(disc.pixel(100, 100), 0xFF000000u | grey.getRGB());
    UColor top;
    top.setHLS(0, 130, 255);
    EXPECT_EQ(disc.pixel(100, 0), 0xFF000000u | top.getRGB());
    UColor left;
    left.setHLS(63, 130, 255);
    EXPECT_EQ(disc.pixel(0, 100), 0xFF000000u | left.getRGB());
}

TEST(ColourPictures, ColorFromHlsMatchesTheColourModel)
{
    for (int32_t hue = 0; hue < 256; hue += 15)
        for (int32_t lum : {0, 1, 64, 127, 128, 130, 200, 255})
            for (int32_t sat : {0, 1, 100, 255}) {
                UColor expected;
                expected.setHLS(hue, lum, sat);
                ASSERT_EQ(Pictures::colorFromHLS(hue, lum, sat), 0xFF000000u | expected.getRGB())
                    << hue << " " << lum << " " << sat;
            }
}

TEST(ColourPictures, ScrollBarBitmapsHaveTheSizesTheBarReads)
{
    struct Case {
        int32_t index;
        int32_t width;
        int32_t height;
    };
    const Case cases[] = {
        {0, 18, 36}, {1, 18, 36}, {2, 18, 8},  {3, 18, 8},  {4, 18, 4},  {5, 18, 4},  {6, 36, 18}, {7, 36, 18},
        {8, 8, 18},  {9, 8, 18},  {10, 4, 18}, {11, 4, 18}, {12, 18, 2}, {13, 18, 2}, {14, 2, 18}, {15, 2, 18},
    };
    std::set<std::string> names;
    for (const Case& c : cases) {
        platform::Surface surface;
        ASSERT_TRUE(Pictures::drawScrollBarBitmap(c.index, surface)) << c.index;
        EXPECT_EQ(surface.width(), c.width) << c.index;
        EXPECT_EQ(surface.height(), c.height) << c.index;
        for (int32_t y = 0; y < surface.height(); ++y)
            for (int32_t x = 0; x < surface.width(); ++x)
                ASSERT_EQ(surface.pixel(x, y) >> 24, 0xFFu) << "opaque: " << c.index;
        names.insert(Pictures::scrollBarFileName(c.index));
    }
    EXPECT_EQ(names.size(), 16u);
    EXPECT_EQ(Pictures::scrollBarFileName(0), "scrollbar00.png");
    EXPECT_EQ(Pictures::scrollBarFileName(15), "scrollbar15.png");
    platform::Surface none;
    for (int32_t bad : {-1, 16}) {
        EXPECT_FALSE(Pictures::drawScrollBarBitmap(bad, none)) << bad;
        EXPECT_EQ(Pictures::scrollBarFileName(bad), "") << bad;
    }
}

TEST(ColourPictures, ArrowsHoldANormalAndADifferentPressedHalf)
{
    for (int32_t index : {0, 1, 6, 7}) {
        platform::Surface arrow;
        ASSERT_TRUE(Pictures::drawScrollBarBitmap(index, arrow));
        const bool vertical = index < 6;
        int32_t differing = 0;
        for (int32_t y = 0; y < 18; ++y)
            for (int32_t x = 0; x < 18; ++x)
                if (arrow.pixel(x, y) != arrow.pixel(vertical ? x : x + 18, vertical ? y + 18 : y))
                    ++differing;
        EXPECT_GT(differing, 20) << index;
        EXPECT_EQ(arrow.pixel(0, 0), 0xFFFFFFFFu) << "the normal half is raised: " << index;
    }
}

TEST(ColourPictures, TheGeneratedCollectionMakesAFullBar)
{
    auto bitmaps = generatedScrollBar(16);
    ASSERT_TRUE(UBitmapScrollBar::isUsableCollection(bitmaps.get()));
    auto vertical = Orvantide::IPtr<UBitmapScrollBar>::adopt(
        new UBitmapScrollBar(URect(0, 0, 40, 200), bitmaps.get(), UBitmapScrollBar::kVertical, nullptr, true, 18, 4));
    EXPECT_EQ(vertical->getFrame(), URect(0, 0, 18, 200)) << "cut to the arrow's width";
    EXPECT_EQ(vertical->getArrowSize(), 18);
    EXPECT_TRUE(vertical->getStyle() & UBitmapScrollBar::kEndCaps);
    auto horizontal = Orvantide::IPtr<UBitmapScrollBar>::adopt(
        new UBitmapScrollBar(URect(0, 0, 200, 40), bitmaps.get(), 0, nullptr, true, 18, 4));
    EXPECT_EQ(horizontal->getFrame(), URect(0, 0, 200, 18));
    EXPECT_EQ(horizontal->getArrowSize(), 18);
    EXPECT_EQ(horizontal->getTrackLength(), 200 - 36);
}

} // namespace colourpictures_test
