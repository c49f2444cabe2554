#include "platform/draw.h"
#include "platform/text.h"

#include <gtest/gtest.h>

#include <climits>

namespace draw_test {

using namespace platform;

int32_t countPixels(const Surface& surface, const Rect& area, Color color)
{
    int32_t count = 0;
    for (int32_t y = 0; y < surface.height(); ++y)
        for (int32_t x = 0; x < surface.width(); ++x)
            if (area.contains({x, y}) == (surface.pixel(x, y) == color))
                ++count;
    return count;
}

TEST(DrawSurface, FillsOnlyTheClippedRectangle)
{
    struct Case {
        Rect fill;
        Rect expected;   // what is coloured on a 20 x 10 surface
    };
    const Case cases[] = {
        {{2, 3, 4, 5}, {2, 3, 4, 5}},
        {{-5, -5, 10, 10}, {0, 0, 5, 5}},
        {{15, 8, 100, 100}, {15, 8, 5, 2}},
        {{20, 0, 5, 5}, {}},
        {{0, 0, -3, 5}, {}},
        {{INT32_MAX - 1, INT32_MAX - 1, INT32_MAX, INT32_MAX}, {}},
        {{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, {}},
    };
    for (const Case& c : cases) {
        Surface surface(20, 10);
        fillRect(surface, c.fill, rgb(1, 2, 3));
        EXPECT_EQ(countPixels(surface, c.expected, rgb(1, 2, 3)), 200)
            << c.fill.x << "," << c.fill.y << " " << c.fill.width << "x" << c.fill.height;
    }
}

TEST(DrawSurface, CopiesClippedOnBothSides)
{
    Surface source(8, 8);
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x)
            source.row(y)[x] = 0xff000000u | uint32_t(y * 8 + x);
    struct Case {
        int32_t x, y;
        Rect from;
    };
    const Case cases[] = {
        {0, 0, {0, 0, 8, 8}}, {-3, 2, {0, 0, 8, 8}}, {7, 7, {2, 2, 6, 6}}, {1, 1, {-4, -4, 8, 8}}, {20, 0, {0, 0, 8, 8}},
    };
    for (const Case& c : cases) {
        Surface target(10, 10);
        copyRect(target, c.x, c.y, source, c.from);
        // An independent check: each target pixel either came from its source pixel or stayed 0.
        for (int32_t y = 0; y < 10; ++y)
            for (int32_t x = 0; x < 10; ++x) {
                const int32_t sx = x - c.x + c.from.x;
                const int32_t sy = y - c.y + c.from.y;
                const bool inside = c.from.contains({sx, sy}) && source.bounds().contains({sx, sy});
                EXPECT_EQ(target.pixel(x, y), inside ? source.pixel(sx, sy) : 0u)
                    << "case " << c.x << "," << c.y << " at " << x << "," << y;
            }
    }
}

TEST(DrawSurface, RefusesImpossibleSizes)
{
    Surface surface(4, 4);
    for (auto [w, h] : {std::pair{-1, 5}, {5, -1}, {Surface::kMaxSurfaceSide + 1, 1}, {1, INT32_MAX}}) {
        EXPECT_FALSE(surface.resize(w, h)) << w << "x" << h;
        EXPECT_TRUE(surface.isEmpty());
    }
    EXPECT_TRUE(surface.resize(0, 7));
    EXPECT_TRUE(surface.isEmpty());
    EXPECT_EQ(surface.pixel(0, 0), 0u);
}

TEST(DrawSurface, UnitesAndIntersectsWithoutOverflow)
{
    const Rect big{INT32_MAX - 10, 0, 100, 10};
    EXPECT_EQ(big.intersected({INT32_MAX - 5, 0, 3, 3}), (Rect{INT32_MAX - 5, 0, 3, 3}));
    EXPECT_EQ((Rect{0, 0, 5, 5}).united({}), (Rect{0, 0, 5, 5}));
    EXPECT_EQ((Rect{}).united({1, 2, 3, 4}), (Rect{1, 2, 3, 4}));
    EXPECT_EQ((Rect{0, 0, 5, 5}).united({10, 10, 5, 5}), (Rect{0, 0, 15, 15}));
    EXPECT_EQ((Rect{INT32_MIN, 0, 10, 1}).united({INT32_MAX - 10, 0, 10, 1}).width, INT32_MAX);
}

TEST(TextFont, MeasuresAndDrawsInTheColour)
{
    Font font;
    ASSERT_TRUE(font.open("DejaVu Sans", 13));
    EXPECT_FALSE(font.familyName().empty());
    const FontMetrics metrics = font.metrics();
    EXPECT_GT(metrics.ascent, 0);
    EXPECT_GE(metrics.height, metrics.ascent + metrics.descent - 1);

    const int32_t file = font.measure("File");
    const int32_t fileEdit = font.measure("File Edit");
    EXPECT_GT(file, 0);
    EXPECT_GT(fileEdit, file + font.measure("Edit"));   // the blank has a width
    EXPECT_EQ(font.measure(""), 0);

    Surface surface(80, 24);
    fillRect(surface, surface.bounds(), rgb(255, 255, 255));
    ASSERT_TRUE(font.draw(surface, 4, 4 + metrics.ascent, "File", rgb(0, 0, 0)));
    int32_t dark = 0;
    int32_t outside = 0;
    for (int32_t y = 0; y < surface.height(); ++y)
        for (int32_t x = 0; x < surface.width(); ++x) {
            const Color p = surface.pixel(x, y);
            if ((p & 0xff) < 128) {
                ++dark;
                if (x < 3 || x > 4 + file + 1)
                    ++outside;
            }
            EXPECT_EQ(p >> 24, 0xffu);
            EXPECT_EQ(p & 0xff, (p >> 8) & 0xff);   // grey only: drawn in black over white
        }
    EXPECT_GT(dark, 10);
    EXPECT_EQ(outside, 0);

    // The clip keeps the text to its rectangle.
    Surface clipped(80, 24);
    const Rect clip{0, 0, 6, 24};
    ASSERT_TRUE(font.draw(clipped, 4, 4 + metrics.ascent, "File", rgb(255, 0, 0), &clip));
    for (int32_t y = 0; y < 24; ++y)
        for (int32_t x = 6; x < 80; ++x)
            ASSERT_EQ(clipped.pixel(x, y), 0u) << x << "," << y;
}

TEST(TextFont, RefusesBadSizesAndMalformedText)
{
    Font font;
    for (double size : {0.0, -3.0, 1e9, std::numeric_limits<double>::quiet_NaN()})
        EXPECT_FALSE(font.open("DejaVu Sans", size)) << size;
    EXPECT_FALSE(font.isOpen());
    Surface surface(10, 10);
    EXPECT_FALSE(font.draw(surface, 0, 8, "x", rgb(0, 0, 0)));
    EXPECT_EQ(font.measure("x"), 0);

    // A missing family still gives fontconfig's nearest face.
    ASSERT_TRUE(font.open("No Such Family 1234", 12));
    const std::string broken = "A\xC3(\xFF\xED\xA0\x80";
    EXPECT_EQ(font.measure(broken), font.measure(sanitizedUtf8(broken)));
    EXPECT_TRUE(font.draw(surface, 0, 8, broken, rgb(0, 0, 0)));
}

TEST(TextFont, ReplacesMalformedUtf8)
{
    const std::string r = "\xEF\xBF\xBD";
    const std::pair<std::string, std::string> cases[] = {
        {"plain", "plain"},
        {"\xC3\xA4\xE2\x82\xAC\xF0\x9F\x8E\xB5", "\xC3\xA4\xE2\x82\xAC\xF0\x9F\x8E\xB5"},   // 2, 3, 4 bytes
        {"a\xC3", "a" + r},                     // cut short
        {"\xC0\xAF", r + r},                    // overlong
        {"\xE0\x80\xAF", r + r + r},            // overlong, 3 bytes
        {"\xED\xA0\x80", r + r + r},            // surrogate
        {"\xF4\x90\x80\x80", r + r + r + r},    // above U+10FFFF
        {"\xFF", r},
        {std::string("a\0b", 3), "a" + r + "b"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(sanitizedUtf8(in), out) << in;
}

} // namespace draw_test
