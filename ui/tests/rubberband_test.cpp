#include <climits>
#include <vector>

#include <gtest/gtest.h>

#include "platform/draw.h"
#include "ui/draw/urubberband.h"

namespace rubberband_test {

// A surface of distinct opaque pixels, so that any change shows.
platform::Surface patterned(int32_t w, int32_t h)
{
    platform::Surface s(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            s.row(y)[x] = platform::rgb(uint8_t(x * 7 + y), uint8_t(y * 13), uint8_t(x ^ y));
    return s;
}

std::vector<uint32_t> pixelsOf(const platform::Surface& s)
{
    return std::vector<uint32_t>(s.data(), s.data() + size_t(s.width()) * size_t(s.height()));
}

TEST(RubberBand, HidingRestoresThePixelsThatShowingChanged)
{
    struct Case {
        uint16_t mode;
        platform::Point to;
    };
    for (const Case c : {Case{URubberBand::kRight | URubberBand::kBottom, {30, 25}}, Case{URubberBand::kLine, {35, 5}},
                         Case{URubberBand::kMove, {20, 20}}}) {
        platform::Surface surface = patterned(48, 32);
        const std::vector<uint32_t> before = pixelsOf(surface);
        URubberBand band(surface, platform::Point{2, 3}, URect{5, 5, 12, 12}, platform::Point{6, 6}, c.mode);
        band.trackTo(c.to);
        ASSERT_TRUE(band.isShown());
        EXPECT_NE(pixelsOf(surface), before) << c.mode;
        band.trackTo(c.to);   // the same point: nothing drawn again
        band.trackTo({c.to.x + 1, c.to.y});
        band.hide();
        EXPECT_FALSE(band.isShown());
        EXPECT_EQ(pixelsOf(surface), before) << c.mode;
    }
    // The view's origin shifts the band: its frame's top-left corner lands at rect + origin.
    platform::Surface surface = patterned(48, 32);
    const platform::Color corner = surface.pixel(7, 8);
    URubberBand band(surface, platform::Point{2, 3}, URect{5, 5, 12, 12}, platform::Point{5, 5}, 0);
    band.show();
    EXPECT_EQ(surface.pixel(7, 8) & 0xFFFFFF, ~corner & 0xFFFFFF);
    band.hide();
}

TEST(RubberBand, APointBandIsNotDrawn)
{
    platform::Surface surface = patterned(16, 16);
    const std::vector<uint32_t> before = pixelsOf(surface);
    URubberBand band(surface, platform::Point{}, URect{4, 4, 4, 4}, platform::Point{4, 4}, URubberBand::kRight);
    band.show();
    EXPECT_FALSE(band.isShown());
    EXPECT_EQ(pixelsOf(surface), before);
}

TEST(RubberBand, EdgesStopAtTheOppositeEdgeOrCrossAndSwap)
{
    struct Case {
        uint16_t mode;
        platform::Point to;
        URect rect;
        uint16_t modeAfter;
    };
    const uint16_t cross = URubberBand::kMayCross;
    const Case cases[] = {
        {URubberBand::kLeft, {50, 0}, {30, 10, 30, 20}, URubberBand::kLeft},
        {uint16_t(URubberBand::kLeft | cross), {50, 0}, {30, 10, 50, 20}, uint16_t(URubberBand::kRight | cross)},
        {URubberBand::kRight, {0, 0}, {10, 10, 10, 20}, URubberBand::kRight},
        {uint16_t(URubberBand::kRight | cross), {4, 0}, {4, 10, 10, 20}, uint16_t(URubberBand::kLeft | cross)},
        {URubberBand::kTop, {0, 40}, {10, 20, 30, 20}, URubberBand::kTop},
        {uint16_t(URubberBand::kBottom | cross), {0, 2}, {10, 2, 30, 10}, uint16_t(URubberBand::kTop | cross)},
    };
    platform::Surface surface(64, 64);
    for (const Case& c : cases) {
        URubberBand band(surface, platform::Point{}, URect{10, 10, 30, 20}, platform::Point{10, 10}, c.mode);
        band.trackTo(c.to);
        EXPECT_EQ(band.getRect(), c.rect) << c.mode;
        EXPECT_EQ(band.getMode(), c.modeAfter) << c.mode;
        band.hide();
    }
}

TEST(RubberBand, MovingStopsAtTheLimitsWithItsSize)
{
    platform::Surface surface(128, 128);
    URubberBand band(surface, platform::Point{}, URect{10, 10, 30, 20}, platform::Point{15, 15}, URubberBand::kMove);
    band.setLimits(URect{0, 0, 100, 100});
    band.trackTo({200, 200});
    EXPECT_EQ(band.getRect(), (URect{80, 90, 100, 100}));
    band.trackTo({-50, -50});
    EXPECT_EQ(band.getRect(), (URect{0, 0, 20, 10}));
    band.trackTo({40, 50});
    EXPECT_EQ(band.getRect(), (URect{35, 45, 55, 55}));
    band.hide();

    // The default limits span the whole range: the far ends neither wrap nor pass them.
    URubberBand far(URect{0, 0, 20, 10}, platform::Point{5, 5}, URubberBand::kMove);
    far.trackTo({INT_MAX, INT_MAX});
    EXPECT_EQ(far.getRect(), (URect{2147483647 - 20, 2147483647 - 10, 2147483647, 2147483647}));
    far.trackTo({INT_MIN, INT_MIN});
    EXPECT_EQ(far.getRect(), (URect{-2147483647, -2147483647, -2147483647 + 20, -2147483647 + 10}));
}

TEST(RubberBand, WithoutAViewItDrawsOnTheDesktopPixels)
{
    platform::Surface desktop = patterned(40, 40);
    const std::vector<uint32_t> before = pixelsOf(desktop);
    URubberBand::setDesktopTarget(desktop, platform::Point{});
    URubberBand band(URect{5, 5, 20, 20}, platform::Point{}, 0);
    band.show();
    EXPECT_NE(pixelsOf(desktop), before);
    band.hide();
    EXPECT_EQ(pixelsOf(desktop), before);
    URubberBand::setDesktopTarget(platform::PixelView{}, platform::Point{});
}

} // namespace rubberband_test
