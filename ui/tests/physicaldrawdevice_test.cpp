#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "files/image/udibitmap.h"
#include "foundation/object/funknown.h"
#include "platform/draw.h"
#include "ui/draw/uphysicaldrawdevice.h"

namespace physicaldrawdevice_test {

namespace {

using platform::Color;
using platform::Point;
using platform::Rect;

constexpr Color kPaper = platform::rgb(255, 255, 255);
constexpr Color kInk = platform::rgb(200, 10, 20);

// Every character 6 pixels wide, ascent 10, descent 3; records where strings start.
class FakeFontEngine : public UFontEngine {
public:
    platform::FontMetrics metrics(const platform::FontDescription&) override { return {10, 3, 14, 1}; }
    int32_t measure(const platform::FontDescription&, std::string_view text) override
    {
        return 6 * static_cast<int32_t>(text.size());
    }
    void draw(platform::PixelView, const Rect&, const platform::FontDescription&, Point baseline, std::string_view,
              Color) override
    {
        baselines.push_back(baseline);
    }
    std::vector<Point> baselines;
};

struct Canvas {
    explicit Canvas(int32_t width = 200, int32_t height = 200) : surface(width, height)
    {
        platform::fillRect(surface, surface.bounds(), kPaper);
        device = Orvantide::IPtr<UPhysicalDrawDevice>::adopt(new UPhysicalDrawDevice(platform::PixelView(surface), &fonts));
        device->setPen(udraw::makePen(kInk));
    }
    std::vector<Point> inked() const
    {
        std::vector<Point> points;
        for (int32_t y = 0; y < surface.height(); ++y)
            for (int32_t x = 0; x < surface.width(); ++x)
                if (surface.pixel(x, y) != kPaper)
                    points.push_back({x, y});
        return points;
    }
    platform::Surface surface;
    FakeFontEngine fonts;
    Orvantide::IPtr<UPhysicalDrawDevice> device;
};

// A bitmap of the depth whose every pixel holds the channel bytes blue, green, red (and alpha).
Orvantide::IPtr<UDIBitmap> makeBitmap(int32_t width, int32_t height, int32_t depth, std::vector<uint8_t> pixel)
{
    auto bitmap = Orvantide::IPtr<UDIBitmap>::adopt(new UDIBitmap(UPoint(width, height), depth, nullptr));
    const size_t bytes = size_t(depth / 8);
    for (int32_t row = 0; row < height; ++row)
        for (int32_t x = 0; x < width; ++x)
            std::copy_n(pixel.begin(), bytes, bitmap->getMemoryRow(row) + size_t(x) * bytes);
    return bitmap;
}

} // namespace

TEST(PhysicalDrawDevice, ThinLinesColourBothEndsAndDottedLinesEverySecondPixel)
{
    struct Case {
        Point from, to;
        bool dotted;
        std::vector<Point> expected;
    };
    const std::vector<Case> cases = {
        {{10, 10}, {10, 20}, false, {}},
        {{20, 10}, {10, 10}, false, {}},
        {{10, 5}, {16, 5}, true, {{10, 5}, {12, 5}, {14, 5}, {16, 5}}},
        {{3, 9}, {3, 4}, true, {{3, 4}, {3, 6}, {3, 8}}},
    };
    for (const Case& c : cases) {
        Canvas canvas;
        canvas.device->setPen(udraw::makePen(kInk, 1, c.dotted));
        canvas.device->moveTo(c.from);
        canvas.device->lineTo(c.to);
        std::vector<Point> expected = c.expected;
        if (!c.dotted) {
            // Every pixel from one end to the other, both ends included.
            for (int32_t x = std::min(c.from.x, c.to.x); x <= std::max(c.from.x, c.to.x); ++x)
                for (int32_t y = std::min(c.from.y, c.to.y); y <= std::max(c.from.y, c.to.y); ++y)
                    expected.push_back({x, y});
            std::sort(expected.begin(), expected.end(),
                      [](Point a, Point b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
        }
        EXPECT_EQ(canvas.inked(), expected) << c.from.x << "," << c.from.y << " to " << c.to.x << "," << c.to.y;
    }
}

TEST(PhysicalDrawDevice, FarLinesAndAnEmptyClipDrawNothing)
{
    Canvas canvas;
    EXPECT_EQ(canvas.device->getMinCoordinate(), -30005);
    EXPECT_EQ(canvas.device->getMaxCoordinate(), 30010);
    canvas.device->moveTo({0, 40000});
    canvas.device->lineTo({150, 40000});
    canvas.device->moveTo({-2000000000, 5});
    canvas.device->lineTo({2000000000, 5});
    std::vector<Point> expected;
    for (int32_t x = 0; x < 200; ++x)
        expected.push_back({x, 5});
    EXPECT_EQ(canvas.inked(), expected) << "only the long line at y 5 shows, cut to the pixels";

    Canvas empty;
    // A right edge left of the left edge moves the left edge onto it: nothing remains.
    EXPECT_FALSE(empty.device->clipRect({50, 10, -20, 30}));
    EXPECT_EQ(empty.device->clipRectangle(), (Rect{30, 10, 0, 30}));
    empty.device->setFill(udraw::makeBrush(kInk));
    empty.device->moveTo({0, 20});
    empty.device->lineTo({100, 20});
    empty.device->fillRect({0, 0, 100, 100});
    empty.device->eraseRect({0, 0, 100, 100});
    empty.device->frameRect({0, 0, 100, 100});
    empty.device->drawString("abc", {40, 20});
    EXPECT_TRUE(empty.inked().empty());
    EXPECT_TRUE(empty.fonts.baselines.empty());
}

TEST(PhysicalDrawDevice, LongSegmentListsDrawLikeSingleSegments)
{
    // 1,025 points: past the batch size, with a last point that pairs with nothing.
    std::vector<int32_t> coordinates;
    uint32_t seed = 12345;
    for (int i = 0; i < 2 * 1025; ++i) {
        seed = seed * 1103515245u + 12345u;
        coordinates.push_back(int32_t((seed >> 16) % 260) - 30);
    }
    for (const UPen& pen : {udraw::makePen(kInk), udraw::makePen(kInk, 1, true), udraw::makePen(kInk, 3)}) {
        Canvas batch;
        Canvas single;
        batch.device->setPen(pen);
        single.device->setPen(pen);
        batch.device->drawLineSegments(coordinates.data(), int32_t(coordinates.size()));
        for (size_t i = 0; i + 3 < coordinates.size(); i += 4) {
            single.device->moveTo({coordinates[i], coordinates[i + 1]});
            single.device->lineTo({coordinates[i + 2], coordinates[i + 3]});
        }
        EXPECT_FALSE(single.inked().empty());
        EXPECT_EQ(batch.inked(), single.inked()) << "pen width " << pen.width << " dotted " << pen.isDotted();
    }
}

TEST(PhysicalDrawDevice, StringInRectPlacesTheBaselineByAlignment)
{
    // "abc" is 18 wide; the rectangle is 100 x 20 at (0, 0), margin 4; ascent 10, descent 3.
    struct Case {
        int32_t alignment;
        Point baseline;
    };
    const Case cases[] = {
        {0x11, {4, 7}},  {0x12, {77, 7}},  {0x10, {41, 7}},   // top: top + ascent - descent
        {0x21, {4, 20}}, {0x22, {77, 20}}, {0x20, {41, 20}},  // bottom
        {0x01, {4, 13}}, {0x02, {77, 13}}, {0x00, {41, 13}},  // centred: top + ascent + (20 - 13) / 2
    };
    for (const Case& c : cases) {
        Canvas canvas;
        canvas.device->drawStringInRect("abc", {0, 0, 100, 20}, c.alignment, 4);
        ASSERT_EQ(canvas.fonts.baselines.size(), 1u) << std::hex << c.alignment;
        EXPECT_EQ(canvas.fonts.baselines[0], c.baseline) << std::hex << c.alignment;
    }
}

TEST(PhysicalDrawDevice, EraseFillsWhiteAndKeepsTheFill)
{
    Canvas canvas;
    platform::fillRect(canvas.surface, canvas.surface.bounds(), platform::rgb(1, 2, 3));
    canvas.device->setFill(udraw::makeBrush(kInk));
    canvas.device->eraseRect({0, 0, 2, 2});
    EXPECT_EQ(canvas.surface.pixel(1, 1), kPaper);
    canvas.device->fillRect({0, 0, 1, 1});
    EXPECT_EQ(canvas.surface.pixel(0, 0), kInk) << "erasing leaves the fill as it was";
}

TEST(PhysicalDrawDevice, PatternFillsTileFromTheTopLeftAndStopAtTheEdges)
{
    Canvas canvas(20, 20);
    // 2 x 2: top row red, blue; bottom row green, black (memory rows run bottom-up).
    auto pattern = Orvantide::IPtr<UDIBitmap>::adopt(new UDIBitmap(UPoint(2, 2), 32, nullptr));
    const uint8_t top[] = {0, 0, 255, 255, 255, 0, 0, 255};
    const uint8_t bottom[] = {0, 255, 0, 255, 0, 0, 0, 255};
    std::copy_n(top, 8, pattern->getMemoryRow(1));
    std::copy_n(bottom, 8, pattern->getMemoryRow(0));
    UBrush brush;
    brush.setBitmap(pattern.get());
    canvas.device->setFill(brush);
    canvas.device->fillRect({3, 4, 5, 3});
    const Color tile[2][2] = {{platform::rgb(255, 0, 0), platform::rgb(0, 0, 255)},
                              {platform::rgb(0, 255, 0), platform::rgb(0, 0, 0)}};
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 20; ++x) {
            const bool inside = x >= 3 && x < 8 && y >= 4 && y < 7;
            EXPECT_EQ(canvas.surface.pixel(x, y), inside ? tile[(y - 4) % 2][(x - 3) % 2] : kPaper) << x << "," << y;
        }
}

TEST(PhysicalDrawDevice, ResetStateRestoresPenFillAndClip)
{
    Canvas canvas;
    canvas.device->setPen(udraw::makePen(kInk, 5, true));
    canvas.device->clipRect({0, 0, 10, 10});
    canvas.device->resetState();
    EXPECT_EQ(canvas.device->clipRectangle(), (Rect{-30000, -30000, 60000, 60000}));
    canvas.device->moveTo({100, 150});
    canvas.device->lineTo({102, 150});
    const std::vector<Point> expected = {{100, 150}, {101, 150}, {102, 150}};
    EXPECT_EQ(canvas.inked(), expected) << "solid, width 1, outside the old clip";
    EXPECT_EQ(canvas.surface.pixel(101, 150), canvas.device->colorAt(0));
    canvas.device->fillRect({0, 0, 1, 1});
    EXPECT_EQ(canvas.surface.pixel(0, 0), canvas.device->colorAt(1));
}

// Rows from ui/tests/data/blend_cases.py: {source depth, a, sa, s, d, result}.
struct BlendCase {
    int32_t depth;
    uint32_t a, sa, s, d, expected;
};
const BlendCase kBlendCases[] = {
    {24, 0, 255, 200, 100, 99},
    {24, 1, 255, 255, 0, 0},
    {24, 128, 255, 200, 100, 149},
    {24, 128, 255, 0, 255, 126},
    {24, 254, 255, 255, 255, 254},
    {24, 254, 255, 10, 250, 10},
    {24, 255, 255, 37, 220, 37},
    {24, 255, 255, 0, 255, 0},
    {32, 255, 0, 0, 123, 122},
    {32, 255, 0, 40, 100, 139},
    {32, 255, 255, 255, 0, 255},
    {32, 255, 255, 17, 200, 17},
    {32, 255, 128, 64, 200, 163},
    {32, 128, 255, 200, 100, 149},
    {32, 128, 128, 64, 255, 221},
    {32, 128, 0, 0, 255, 253},
    {32, 1, 255, 255, 255, 253},
    {32, 254, 254, 254, 254, 253},
    {32, 0, 255, 255, 200, 198},
    {32, 255, 0, 200, 100, 255},
    {32, 255, 100, 255, 255, 255},
    {32, 200, 0, 255, 255, 255},
    {32, 254, 1, 255, 255, 255},
};

TEST(PhysicalDrawDevice, BlendFollowsTheIntegerFormulasAndSaturates)
{
    for (const BlendCase& c : kBlendCases) {
        Canvas canvas(1, 1);
        canvas.surface.row(0)[0] = 0xff000000u | c.d * 0x010101u;
        const uint8_t s = uint8_t(c.s);
        auto bitmap = makeBitmap(1, 1, c.depth, {s, s, s, uint8_t(c.sa)});
        ASSERT_TRUE(UPhysicalDrawDevice::blendBitmap(*canvas.device, {0, 0, 1, 1}, *bitmap, {0, 0, 1, 1}, uint8_t(c.a)));
        EXPECT_EQ(canvas.surface.pixel(0, 0), 0xff000000u | c.expected * 0x010101u)
            << c.depth << " bits, a " << c.a << ", sa " << c.sa << ", s " << c.s << ", d " << c.d;
    }
}

TEST(PhysicalDrawDevice, BlendReadsRowsBottomUpAndStaysInsideTheClip)
{
    Canvas canvas(10, 10);
    // 24 bits: the top row (the last in memory) blue 1, green 2, red 3; the bottom row grey 9.
    auto bitmap = makeBitmap(2, 2, 24, {9, 9, 9});
    const uint8_t top[] = {1, 2, 3, 1, 2, 3};
    std::copy_n(top, 6, bitmap->getMemoryRow(1));
    canvas.device->clipRect({0, 0, 10, 5});
    ASSERT_TRUE(UPhysicalDrawDevice::blendBitmap(*canvas.device, {4, 4, 2, 2}, *bitmap, {0, 0, 2, 2}, 255));
    EXPECT_EQ(canvas.surface.pixel(4, 4), 0xff030201u);
    EXPECT_EQ(canvas.surface.pixel(5, 4), 0xff030201u);
    EXPECT_EQ(canvas.surface.pixel(4, 5), kPaper) << "below the clip";
    EXPECT_EQ(canvas.inked().size(), 2u);

    canvas.device->clipRect({0, 0, 10, 10});
    ASSERT_TRUE(UPhysicalDrawDevice::blendBitmap(*canvas.device, {0, 0, 1, 1}, *bitmap, {1, 1, 1, 1}, 255));
    EXPECT_EQ(canvas.surface.pixel(0, 0), platform::rgb(9, 9, 9)) << "source (1, 1) is the bottom row";
}

TEST(PhysicalDrawDevice, BlendStretchesOtherSizesThroughABuffer)
{
    Canvas canvas(10, 10);
    auto red = makeBitmap(1, 1, 24, {0, 0, 255});
    ASSERT_TRUE(UPhysicalDrawDevice::blendBitmap(*canvas.device, {2, 2, 3, 3}, *red, {0, 0, 1, 1}, 255));
    EXPECT_EQ(canvas.surface.pixel(3, 3), platform::rgb(255, 0, 0));
    EXPECT_EQ(canvas.surface.pixel(1, 1), kPaper);
    EXPECT_EQ(canvas.surface.pixel(5, 5), kPaper);
    // A smaller blend afterwards reuses the buffer and sees none of the earlier picture.
    auto clear = makeBitmap(2, 2, 32, {0, 0, 0, 0});
    ASSERT_TRUE(UPhysicalDrawDevice::blendBitmap(*canvas.device, {6, 6, 1, 1}, *clear, {0, 0, 2, 2}, 255));
    EXPECT_EQ(canvas.surface.pixel(6, 6), platform::rgb(254, 254, 254)) << "d * 255 >> 8 under a clear source";
    UPhysicalDrawDevice::releaseBlendBuffers();

    UDIBitmap empty;
    EXPECT_FALSE(UPhysicalDrawDevice::blendBitmap(*canvas.device, {0, 0, 0, 4}, *red, {0, 0, 1, 1}, 255));
    EXPECT_FALSE(UPhysicalDrawDevice::blendBitmap(*canvas.device, {0, 0, 4, 4}, empty, {0, 0, 1, 1}, 255));
}

TEST(PhysicalDrawDevice, MeasuringUsesItsOwnDeviceMadeOnFirstNeed)
{
    releaseMeasuringContext();
    UFont font;
    EXPECT_EQ(measureTextWidth(font, nullptr), 0);
    EXPECT_FALSE(hasMeasuringContext()) << "a null text makes nothing";

    FakeFontEngine fonts;
    measuringDevice().setFontEngine(&fonts);
    EXPECT_EQ(measureTextWidth(font, "abcd"), 24);
    Rect bounds;
    measureTextBounds(font, "ab", bounds);
    EXPECT_EQ(bounds, (Rect{0, 0, 12, 14}));
    platform::FontMetrics metrics;
    measureFontMetrics(font, metrics);
    EXPECT_EQ(metrics.ascent, 10);
    EXPECT_EQ(metrics.descent, 3);
    releaseMeasuringContext();
    EXPECT_FALSE(hasMeasuringContext());
}

} // namespace physicaldrawdevice_test
