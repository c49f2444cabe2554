#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "files/image/udibitmap.h"
#include "foundation/object/funknown.h"
#include "platform/draw.h"
#include "ui/draw/udrawport.h"
#include "ui/draw/udrawportonscreen.h"
#include "ui/draw/uoffscreen.h"
#include "ui/draw/uphysicaldrawdevice.h"

namespace drawport_test {

namespace {

using platform::Color;
using platform::Point;
using platform::Rect;

constexpr Color kWhite = platform::rgb(255, 255, 255);
constexpr Color kInk = platform::rgb(200, 10, 20);

// Every character 6 pixels wide, ascent 10, descent 3; records where strings start.
class FakeFontEngine : public UFontEngine {
public:
    platform::FontMetrics metrics(const platform::FontDescription&) override { return {10, 3, 14, 1}; }
    int32_t measure(const platform::FontDescription&, std::string_view text) override { return 6 * static_cast<int32_t>(text.size()); }
    void draw(platform::PixelView, const Rect&, const platform::FontDescription& font, Point baseline, std::string_view text, Color) override
    {
        drawn.push_back({baseline, std::string(text), font.pixelSize});
    }
    struct Drawn {
        Point baseline;
        std::string text;
        double size;
    };
    std::vector<Drawn> drawn;
};

// A white surface with a native device over it.
struct Canvas {
    explicit Canvas(int32_t width = 300, int32_t height = 200) : surface(width, height)
    {
        platform::fillRect(surface, surface.bounds(), kWhite);
        device = Orvantide::IPtr<UPhysicalDrawDevice>::adopt(new UPhysicalDrawDevice(platform::PixelView(surface), &fonts));
        device->setPen(udraw::makePen(kInk));
    }
    std::vector<Point> inked() const
    {
        std::vector<Point> points;
        for (int32_t y = 0; y < surface.height(); ++y)
            for (int32_t x = 0; x < surface.width(); ++x)
                if (surface.pixel(x, y) != kWhite)
                    points.push_back({x, y});
        return points;
    }
    platform::Surface surface;
    FakeFontEngine fonts;
    Orvantide::IPtr<UPhysicalDrawDevice> device;
};

// Two windows side by side on the screen: 100 x 50 at (0, 0) and at (100, 0).
struct TwoWindows {
    TwoWindows() : left(100, 50), right(100, 50)
    {
        for (platform::Surface* s : {&left, &right})
            for (int32_t y = 0; y < 50; ++y)
                for (int32_t x = 0; x < 100; ++x)
                    s->row(y)[x] = 0xff000000u | uint32_t((x * 7919 + y * 104729) & 0xffffff);
        s_windows = this;
        UScreenDrawDevice::setBufferProvider(&buffers);
    }
    ~TwoWindows()
    {
        UScreenDrawDevice::setBufferProvider(nullptr);
        s_windows = nullptr;
    }
    static std::vector<UScreenBuffer> buffers()
    {
        return {{platform::PixelView(s_windows->left), {0, 0}}, {platform::PixelView(s_windows->right), {100, 0}}};
    }
    static inline TwoWindows* s_windows = nullptr;
    platform::Surface left;
    platform::Surface right;
};

} // namespace

TEST(DrawPort, OnScreenDrawsIntoTheWindowsUnderTheAreaAndInvertingTwiceRestores)
{
    TwoWindows windows;
    const platform::Surface left = windows.left;
    const platform::Surface right = windows.right;
    {
        UDrawPortOnScreen port({50, 10, 100, 20});
        port.invertRect({0, 0, 1000, 1000});
    }
    EXPECT_EQ(windows.left.pixel(50, 10), ~left.pixel(50, 10) | 0xff000000u);
    EXPECT_EQ(windows.right.pixel(49, 29), ~right.pixel(49, 29) | 0xff000000u);
    EXPECT_EQ(windows.left.pixel(49, 10), left.pixel(49, 10)) << "outside the area";
    EXPECT_EQ(windows.right.pixel(50, 10), right.pixel(50, 10));
    EXPECT_EQ(windows.right.pixel(10, 30), right.pixel(10, 30));
    {
        UDrawPortOnScreen port({50, 10, 100, 20});
        port.invertRect({0, 0, 1000, 1000});
    }
    for (int32_t y = 0; y < 50; ++y)
        for (int32_t x = 0; x < 100; ++x) {
            ASSERT_EQ(windows.left.pixel(x, y), left.pixel(x, y)) << x << "," << y;
            ASSERT_EQ(windows.right.pixel(x, y), right.pixel(x, y)) << x << "," << y;
        }
}

TEST(DrawPort, MapsViewPointsByOriginAndZoom)
{
    struct Case {
        Point zoom;
        Point expected;
    };
    const Case cases[] = {{{1, 1}, {110, 60}}, {{2, 3}, {120, 80}}, {{1, 2}, {110, 70}}};
    for (const Case& c : cases) {
        Canvas canvas;
        UDrawPort port(canvas.device.get(), {100, 50}, {0, 0, 100, 100});
        port.scaleZoom(c.zoom);
        EXPECT_EQ(port.getZoom(), c.zoom);
        port.moveTo({10, 10});
        port.lineTo({10, 10});
        const std::vector<Point> inked = canvas.inked();
        ASSERT_EQ(inked.size(), 1u) << "zoom " << c.zoom.x << "," << c.zoom.y;
        EXPECT_EQ(inked[0], c.expected);
    }
}

TEST(DrawPort, FontScalesByZoomYAndLeavesTheCallersFont)
{
    Canvas canvas;
    UDrawPort port(canvas.device.get(), {0, 0}, {0, 0, 100, 100});
    UFont font(0, 12);
    port.setFont(font);
    EXPECT_EQ(canvas.device->getFont().getSize(), 12);
    port.scaleZoom({3, 2});
    port.setFont(font);
    EXPECT_EQ(canvas.device->getFont().getSize(), 24);
    EXPECT_EQ(font.getSize(), 12);
    EXPECT_EQ(port.getFont().getSize(), 24);
}

TEST(DrawPort, ClipNeverLeavesTheVisibleAreaAndReadsBackInPortCoordinates)
{
    Canvas canvas;
    {
        UDrawPort port(canvas.device.get(), {100, 50}, {0, 0, 50, 40});
        EXPECT_TRUE(port.clipRect({-10000, -10000, 50000, 50000}));
        port.setFill(udraw::makeBrush(kInk));
        port.fillRect({-10000, -10000, 50000, 50000});

        port.scaleZoom({2, 3});
        EXPECT_TRUE(port.clipRect({5, 4, 10, 6}));
        Rect device;
        canvas.device->getClip(device);
        EXPECT_EQ(device, (Rect{110, 62, 20, 18}));
        Rect own;
        port.getClip(own);
        EXPECT_EQ(own, (Rect{5, 4, 10, 6}));
    }
    const std::vector<Point> inked = canvas.inked();
    ASSERT_EQ(inked.size(), 50u * 40u);
    EXPECT_EQ(inked.front(), (Point{100, 50}));
    EXPECT_EQ(inked.back(), (Point{149, 89}));
    Rect restored;
    canvas.device->getClip(restored);
    EXPECT_EQ(restored, canvas.surface.bounds()) << "the device's clip comes back when the port goes";
}

TEST(DrawPort, ViewOffsetAppliesOnceAndComesOff)
{
    Canvas canvas;
    UDrawPort port(canvas.device.get(), {100, 50}, {0, 0, 100, 100}, {5, 7});
    port.applyViewOffset();
    port.applyViewOffset();
    EXPECT_EQ(port.getTransform().offset(), (Point{95, 43}));
    port.moveTo({5, 7});
    port.lineTo({5, 7});
    ASSERT_EQ(canvas.inked(), (std::vector<Point>{{100, 50}}));
    port.removeViewOffset();
    port.removeViewOffset();
    EXPECT_EQ(port.getTransform().offset(), (Point{100, 50}));
}

TEST(DrawPort, LongSegmentListsDrawEverySegment)
{
    Canvas canvas(20, 1100);
    UDrawPort port(canvas.device.get(), {2, 0}, {0, 0, 20, 1100});
    std::vector<int32_t> coordinates;
    for (int32_t i = 0; i < 1025; ++i) {
        const int32_t values[] = {0, i, 3, i};
        coordinates.insert(coordinates.end(), values, values + 4);
    }
    port.drawLineSegments(coordinates.data(), static_cast<int32_t>(coordinates.size()));
    EXPECT_EQ(canvas.inked().size(), 1025u * 4u);
    EXPECT_EQ(canvas.surface.pixel(5, 1024), kInk) << "the 1025th segment";
    EXPECT_EQ(canvas.surface.pixel(6, 1024), kWhite);
}

TEST(DrawPort, StringInRectPlacesTheBaselineByAlignment)
{
    // Text "abcd" is 24 wide; the rectangle maps to (110, 60, 100, 40); ascent 10, descent 3.
    struct Case {
        int32_t alignment;
        int32_t margin;
        Point baseline;
    };
    const Case cases[] = {
        {0x11, 4, {114, 67}},          // left, top: top + ascent - descent
        {0x12, 4, {110 + 100 - 24 - 4 - 1, 67}},  // right
        {0x10, 4, {110 + 38, 67}},     // centred
        {0x21, 0, {110, 100}},         // bottom: the rectangle's bottom
        {0x01, 0, {110, 60 + 10 + 13}}, // vertically centred: top + ascent + (40 - 13) / 2
        {0x00, 0, {148, 83}},
    };
    for (const Case& c : cases) {
        Canvas canvas;
        UDrawPort port(canvas.device.get(), {100, 50}, {0, 0, 200, 200});
        port.drawStringInRect("abcd", {10, 10, 100, 40}, c.alignment, c.margin);
        ASSERT_EQ(canvas.fonts.drawn.size(), 1u) << c.alignment;
        EXPECT_EQ(canvas.fonts.drawn[0].baseline, c.baseline) << std::hex << c.alignment;
    }
}

TEST(DrawPort, RealTextSitsOnTheBaseline)
{
    platform::Surface surface(300, 200);
    platform::fillRect(surface, surface.bounds(), kWhite);
    auto device = Orvantide::IPtr<UPhysicalDrawDevice>::adopt(new UPhysicalDrawDevice(platform::PixelView(surface)));
    UDrawPort port(device.get(), {100, 50}, {0, 0, 200, 150});
    UFont font(0, 16);
    port.setFont(font);
    int32_t height = 0, ascent = 0, descent = 0, leading = 0;
    port.getFontMetrics(height, ascent, descent, leading);
    ASSERT_GT(ascent, 0);
    const std::string text = "Hg\xE9"; // 8-bit text: the last letter is e acute
    const int32_t width = port.getStringWidth(text);
    ASSERT_GT(width, 0);
    port.drawString(text, {10, 30});
    int32_t top = 1000, bottom = -1, left = 1000, right = -1;
    for (int32_t y = 0; y < 200; ++y)
        for (int32_t x = 0; x < 300; ++x)
            if (surface.pixel(x, y) != kWhite) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                left = std::min(left, x);
                right = std::max(right, x);
            }
    EXPECT_LT(top, 80) << "letters stand above the baseline at 50 + 30";
    EXPECT_GE(top, 80 - ascent);
    EXPECT_GE(bottom, 80) << "the g hangs below it";
    EXPECT_LE(bottom, 80 + descent);
    EXPECT_GE(left, 110);
    EXPECT_LE(right, 110 + width);
}

TEST(DrawPort, StringsFromOutsideTheSixteenBitRangeAreNotDrawn)
{
    Canvas canvas;
    UDrawPort port(canvas.device.get(), {0, 0}, {0, 0, 300, 200});
    port.drawString("a", {40000, 10});
    port.drawStringInRect(std::string(100000, 'x'), {0, 0, 10, 10}, 0, 0);
    EXPECT_EQ(canvas.fonts.drawn.size(), 0u) << "centring 600000 pixels starts far left";
    port.drawString("a", {32767, 10});
    EXPECT_EQ(canvas.fonts.drawn.size(), 1u);
}

TEST(DrawPort, EraseFillsWithTheViewColourAndEmptyRectsDrawNothing)
{
    Canvas canvas;
    const Color view = platform::rgb(1, 2, 3);
    UDrawPort port(canvas.device.get(), {10, 10}, {0, 0, 100, 100}, {}, view);
    port.fillRect({5, 5, 0, 10});
    port.frameRect({5, 5, 10, -1});
    EXPECT_TRUE(canvas.inked().empty());
    port.eraseRect({0, 0, 2, 2});
    EXPECT_EQ(canvas.surface.pixel(11, 11), view);
    EXPECT_EQ(canvas.inked().size(), 4u);
}

TEST(DrawPort, WithoutADeviceNothingIsDrawn)
{
    UDrawPort port(nullptr, {10, 10}, {0, 0, 100, 100});
    port.fillRect({0, 0, 10, 10});
    port.drawString("a", {1, 1});
    Rect clip{1, 1, 1, 1};
    port.getClip(clip);
    EXPECT_TRUE(clip.isEmpty());
    EXPECT_FALSE(port.clipRect({0, 0, 5, 5}));
}

TEST(DrawPort, InvertingTwiceRestores)
{
    Canvas canvas;
    for (int32_t x = 0; x < 300; ++x)
        canvas.surface.row(5)[x] = 0xff000000u | uint32_t(x * 997);
    const platform::Surface before = canvas.surface;
    UDrawPort port(canvas.device.get(), {0, 0}, {0, 0, 300, 200});
    port.invertRect({0, 0, 300, 10});
    EXPECT_NE(canvas.surface.pixel(7, 5), before.pixel(7, 5));
    port.invertRect({0, 0, 300, 10});
    for (int32_t x = 0; x < 300; ++x)
        ASSERT_EQ(canvas.surface.pixel(x, 5), before.pixel(x, 5)) << x;
}

TEST(DrawPort, OffscreenPortCopiesTheDrawnAreaToTheWindowAtTheEnd)
{
    Canvas canvas;
    auto offscreen = Orvantide::IPtr<UOffscreen>::adopt(new UOffscreen(Rect{50, 50, 100, 100}));
    ASSERT_TRUE(offscreen->isValid());
    {
        // The view lies at (60, 70) in the window and shows 20 x 10 pixels of itself.
        UDrawPort port(canvas.device.get(), offscreen.get(), {60, 70}, {0, 0, 20, 10}, nullptr, 0);
        port.setFill(udraw::makeBrush(kInk));
        port.fillRect({0, 0, 500, 500});
        EXPECT_TRUE(canvas.inked().empty()) << "nothing reaches the window before the end";
    }
    const std::vector<Point> inked = canvas.inked();
    ASSERT_EQ(inked.size(), 200u);
    EXPECT_EQ(inked.front(), (Point{60, 70}));
    EXPECT_EQ(inked.back(), (Point{79, 79}));

    // An invalid offscreen clips the window's own drawing to its area instead.
    Canvas other;
    {
        auto invalid = Orvantide::IPtr<UOffscreen>::adopt(new UOffscreen(Rect{0, 0, 0, 0}));
        invalid->addReference(); // the port releases an offscreen it does not use
        UDrawPort port(other.device.get(), invalid.get(), {0, 0}, {0, 0, 300, 200}, nullptr, 0);
        port.fillRect({0, 0, 300, 200}, kInk);
    }
    EXPECT_TRUE(other.inked().empty());
}

TEST(DrawPort, BitmapsDrawAtTheMappedPlace)
{
    auto bitmap = Orvantide::IPtr<UDIBitmap>::adopt(new UDIBitmap(UPoint{2, 2}, 32, nullptr));
    ASSERT_TRUE(bitmap->fill(UColor::fromRgb8(200, 10, 20)));
    Canvas canvas;
    UDrawPort port(canvas.device.get(), {100, 50}, {0, 0, 100, 100});
    port.drawBitmapAt(bitmap.get(), {10, 10}, UBitmap::kModeNormal);
    const std::vector<Point> inked = canvas.inked();
    ASSERT_EQ(inked.size(), 4u);
    EXPECT_EQ(inked.front(), (Point{110, 60}));
    EXPECT_EQ(canvas.surface.pixel(111, 61), kInk);
}

TEST(DrawPort, OffscreenOnABitmapDrawsIntoItAndMarksItChanged)
{
    auto bitmap = Orvantide::IPtr<UDIBitmap>::adopt(new UDIBitmap(UPoint{4, 3}, 32, nullptr));
    ASSERT_TRUE(bitmap->hasPixels());
    {
        auto offscreen = Orvantide::IPtr<UOffscreen>::adopt(new UOffscreen(bitmap.get()));
        ASSERT_TRUE(offscreen->isValid());
        EXPECT_EQ(offscreen->area(), (Rect{0, 0, 4, 3}));
        offscreen->setFill(udraw::makeBrush(kInk));
        offscreen->fillRect({0, 0, 4, 1});
        EXPECT_FALSE(bitmap->isChanged());
    }
    EXPECT_TRUE(bitmap->isChanged());
    EXPECT_EQ(bitmap->getPixelArgb(3, 0), kInk) << "the top row";
    EXPECT_EQ(bitmap->getPixelArgb(3, 2), 0u);

    auto empty = Orvantide::IPtr<UDIBitmap>::adopt(new UDIBitmap());
    auto none = Orvantide::IPtr<UOffscreen>::adopt(new UOffscreen(empty.get()));
    EXPECT_FALSE(none->isValid());
    none->fillRect({0, 0, 10, 10});
}

} // namespace drawport_test
