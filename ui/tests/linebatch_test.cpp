#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/draw.h"
#include "ui/draw/ulinebatch.h"
#include "ui/draw/uphysicaldrawdevice.h"

namespace linebatch_test {

using platform::Color;
using platform::Point;
using platform::Rect;

constexpr Color kPaper = platform::rgb(255, 255, 255);
constexpr Color kInk = platform::rgb(10, 20, 200);

// Records the calls a line batch makes.
class RecordingDevice : public UPhysicalDrawDevice {
public:
    explicit RecordingDevice(platform::PixelView target) : UPhysicalDrawDevice(target) {}
    void drawLineSegments(const int32_t* coordinates, int32_t count) override
    {
        calls.emplace_back(coordinates, coordinates + count);
        pensAtCall.push_back(getPen());
    }
    std::vector<std::vector<int32_t>> calls;
    std::vector<UPen> pensAtCall;
};

// Every character 5 pixels wide, ascent 8, descent 2; records the spec each string was drawn with.
class SpecFontEngine : public UFontEngine {
public:
    platform::FontMetrics metrics(const platform::FontDescription&) override { return {8, 2, 11, 1}; }
    int32_t measure(const platform::FontDescription&, std::string_view text) override
    {
        return 5 * static_cast<int32_t>(text.size());
    }
    void draw(platform::PixelView, const Rect&, const platform::FontDescription& font, Point, std::string_view,
              Color color) override
    {
        faces.push_back(font.face);
        sizes.push_back(font.pixelSize);
        colors.push_back(color);
    }
    std::vector<std::string> faces;
    std::vector<double> sizes;
    std::vector<Color> colors;
};

struct Canvas {
    Canvas() : surface(64, 64) { platform::fillRect(surface, surface.bounds(), kPaper); }
    platform::Surface surface;
};

TEST(LineBatches, NeighboursOnOneLineMergeAndOthersAreAppended)
{
    struct Row {
        std::vector<std::vector<int32_t>> added;
        std::vector<int32_t> expected;
    };
    const Row rows[] = {
        {{{5, 10, 5, 20}, {5, 15, 5, 30}}, {5, 10, 5, 30}},
        {{{5, 10, 5, 20}, {5, 0, 5, 40}}, {5, 10, 5, 20, 5, 0, 5, 40}},            // reaches past both ends
        {{{5, 20, 5, 10}, {5, 25, 5, 20}}, {5, 10, 5, 25}},                       // ordered first, ends touch
        {{{5, 10, 5, 20}, {6, 15, 6, 30}}, {5, 10, 5, 20, 6, 15, 6, 30}},          // another column
        {{{5, 10, 5, 20}, {5, 21, 5, 30}}, {5, 10, 5, 20, 5, 21, 5, 30}},          // a gap of one
        {{{30, 4, 10, 4}, {25, 4, 40, 4}}, {10, 4, 40, 4}},                       // horizontal
        {{{10, 4, 30, 4}, {20, 5, 40, 5}}, {10, 4, 30, 4, 20, 5, 40, 5}},          // another row
        {{{5, 10, 5, 20}, {5, 15, 9, 15}}, {5, 10, 5, 20, 5, 15, 9, 15}},          // horizontal after vertical
        {{{0, 0, 8, 8}, {0, 0, 8, 8}}, {0, 0, 8, 8, 0, 0, 8, 8}},                  // slanted never merge
    };
    for (size_t r = 0; r < std::size(rows); ++r) {
        Canvas canvas;
        auto device = Orvantide::IPtr<RecordingDevice>::adopt(new RecordingDevice(platform::PixelView(canvas.surface)));
        ULineBatch batch;
        batch.begin(device.get());
        for (const auto& s : rows[r].added)
            batch.add(s[0], s[1], s[2], s[3]);
        EXPECT_TRUE(device->calls.empty()) << r;
        batch.end();
        ASSERT_EQ(device->calls.size(), 1u) << r;
        EXPECT_EQ(device->calls[0], rows[r].expected) << r;
    }
}

TEST(LineBatches, FlushInBlocksWithThePenCurrentAtTheFlush)
{
    Canvas canvas;
    auto device = Orvantide::IPtr<RecordingDevice>::adopt(new RecordingDevice(platform::PixelView(canvas.surface)));
    device->setPen(udraw::makePen(kInk, 2));
    ULineBatch batch;
    batch.begin(device.get());
    EXPECT_EQ(batch.pen().flag, 1);
    EXPECT_EQ(batch.pen().width, 2) << "a copy of the device's pen";
    for (int32_t i = 0; i < 511; ++i)
        batch.add(2 * i, 0, 2 * i, 5);
    EXPECT_TRUE(device->calls.empty());
    batch.add(2000, 0, 2000, 5);
    ASSERT_EQ(device->calls.size(), 1u) << "the 512th segment flushes";
    EXPECT_EQ(device->calls[0].size(), 512u * 4);
    EXPECT_EQ(batch.count(), 0);

    batch.add(1, 1, 1, 9);
    batch.setPen(udraw::makePen(platform::rgb(1, 2, 3), 4));
    batch.flush();
    ASSERT_EQ(device->calls.size(), 2u);
    EXPECT_EQ(device->pensAtCall[1].width, 4) << "pending segments take the pen current at the flush";
    EXPECT_EQ(device->pensAtCall[1].flag, 1);
    batch.flush();
    batch.end();
    EXPECT_EQ(device->calls.size(), 2u) << "nothing pending, no call";
}

TEST(LineBatches, SegmentsReachThePixels)
{
    Canvas canvas;
    auto device = Orvantide::IPtr<UPhysicalDrawDevice>::adopt(new UPhysicalDrawDevice(platform::PixelView(canvas.surface)));
    device->setPen(udraw::makePen(kInk));
    ULineBatch batch;
    batch.begin(device.get(), 4);
    for (int32_t y = 10; y < 20; ++y)
        batch.add(7, y, 7, y + 1);
    batch.end();
    for (int32_t y = 0; y < 64; ++y)
        EXPECT_EQ(canvas.surface.pixel(7, y) == kInk, y >= 10 && y <= 20) << y;
}

TEST(DevicePens, ModesStylesAndWidthsReachThePainter)
{
    UPen pen(UColor::UColorWithRGB(0x102030));
    for (int16_t mode : {0, 1, 2, 7}) {
        pen.drawMode = mode;
        const platform::PenMode expected = mode == 1 ? platform::PenMode::Merge
                                         : mode == 2 ? platform::PenMode::NotXor
                                                     : platform::PenMode::Copy;
        EXPECT_EQ(udraw::toPlatform(pen).mode, expected) << mode;
    }
    pen.lineStyle = 3;
    pen.width = 5;
    const platform::Pen realised = udraw::toPlatform(pen);
    EXPECT_TRUE(realised.dotted) << "any style but 0 is dotted";
    EXPECT_EQ(realised.width, 5);
    EXPECT_EQ(realised.color, platform::rgb(0x10, 0x20, 0x30));

    Canvas canvas;
    auto device = Orvantide::IPtr<UPhysicalDrawDevice>::adopt(new UPhysicalDrawDevice(platform::PixelView(canvas.surface)));
    UPen dotted = udraw::makePen(kInk, 1, true);
    dotted.factor = 0.5f;
    device->setPen(dotted);
    EXPECT_EQ(device->getPen().factor, 0.5f) << "the device keeps a copy of what it was given";
    device->moveTo({0, 3});
    device->lineTo({20, 3});
    int32_t inked = 0;
    for (int32_t x = 0; x <= 20; ++x)
        inked += canvas.surface.pixel(x, 3) == kInk ? 1 : 0;
    EXPECT_GT(inked, 5);
    EXPECT_LT(inked, 21) << "a dotted pen leaves gaps";
}

TEST(DeviceFonts, AFontWithoutFaceKeepsTheRealisedFontAndTextTakesTheFontsColour)
{
    Canvas canvas;
    SpecFontEngine fonts;
    auto device = Orvantide::IPtr<UPhysicalDrawDevice>::adopt(new UPhysicalDrawDevice(platform::PixelView(canvas.surface), &fonts));
    UFont courier(3, 17, UFont::kBold);
    courier.setColor(UColor::UColorWithRGB(0x00FF00));
    device->setFont(courier);
    device->drawString("a", {5, 20});
    UFont faceless;
    faceless.setSize(40);
    faceless.setColor(UColor::UColorWithRGB(0x0000FF));
    device->setFont(faceless);
    device->drawString("b", {5, 40});
    device->setFont(UFont(5, 9));
    device->drawString("c", {5, 50});
    ASSERT_EQ(fonts.faces.size(), 3u);
    EXPECT_EQ(fonts.faces[0], "Liberation Mono");
    EXPECT_EQ(fonts.sizes[0], 17);
    EXPECT_EQ(fonts.faces[1], "Liberation Mono") << "no face name: the previous font stays";
    EXPECT_EQ(fonts.sizes[1], 17);
    EXPECT_EQ(fonts.colors[0], platform::rgb(0, 255, 0));
    EXPECT_EQ(fonts.colors[1], platform::rgb(0, 0, 255)) << "the text colour is the font's";
    EXPECT_EQ(fonts.sizes[2], 9);
    EXPECT_NE(fonts.faces[2], "Wingdings");
}

TEST(DeviceFonts, OpaqueTextFillsItsCellsWithTheFillColour)
{
    Canvas canvas;
    SpecFontEngine fonts;
    auto device = Orvantide::IPtr<UPhysicalDrawDevice>::adopt(new UPhysicalDrawDevice(platform::PixelView(canvas.surface), &fonts));
    device->setFill(udraw::makeBrush(kInk));
    device->setFont(UFont(0, 12));
    device->drawString("ab", {10, 20});
    EXPECT_EQ(canvas.surface.pixel(12, 15), kPaper) << "transparent text leaves the cells";
    UFont opaque(0, 12);
    opaque.setTextMode(UFont::kOpaque);
    device->setFont(opaque);
    device->drawString("ab", {10, 20});
    EXPECT_EQ(canvas.surface.pixel(10, 12), kInk);
    EXPECT_EQ(canvas.surface.pixel(19, 21), kInk);
    EXPECT_EQ(canvas.surface.pixel(20, 15), kPaper) << "two cells of 5 pixels";
    EXPECT_EQ(canvas.surface.pixel(12, 11), kPaper) << "ascent 8 above the baseline";
}

} // namespace linebatch_test
