#include "platform/draw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <vector>

namespace painter_test {

using namespace platform;

// Random pixels; the first `opaque` flag keeps alpha at 255 as in window buffers.
Surface randomSurface(int32_t w, int32_t h, uint32_t seed, bool opaque = false)
{
    Surface s(w, h);
    std::mt19937 rng(seed);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            s.row(y)[x] = opaque ? (rng() | 0xff000000u) : uint32_t(rng());
    return s;
}

// A premultiplied picture: each colour channel at most its alpha.
Surface randomPremultiplied(int32_t w, int32_t h, uint32_t seed)
{
    Surface s(w, h);
    std::mt19937 rng(seed);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const uint32_t a = rng() % 256;
            const auto c = [&] { return a == 0 ? 0u : uint32_t(rng() % (a + 1)); };
            s.row(y)[x] = (a << 24) | (c() << 16) | (c() << 8) | c();
        }
    return s;
}

uint32_t channel(uint32_t p, int i) { return (p >> (8 * i)) & 0xffu; }

uint32_t div255(uint32_t v) { return (v + 127) / 255; }

// The operations byte by byte, written apart from the painter's word-wide code.
uint32_t referenceOp(RasterOp op, uint32_t d, uint32_t s)
{
    uint32_t out = 0;
    for (int i = 0; i < 3; ++i) {
        const uint32_t dc = channel(d, i);
        const uint32_t sc = channel(s, i);
        uint32_t r = 0;
        switch (op) {
        case RasterOp::SrcCopy: r = sc; break;
        case RasterOp::NotSrcCopy: r = 255 - sc; break;
        case RasterOp::SrcAnd: r = dc & sc; break;
        case RasterOp::SrcPaint: r = dc | sc; break;
        case RasterOp::SrcXnor: r = 255 - (dc ^ sc); break;
        case RasterOp::DstInvert: r = 255 - dc; break;
        }
        out |= r << (8 * i);
    }
    const bool fromSource = op == RasterOp::SrcCopy || op == RasterOp::NotSrcCopy;
    return out | ((fromSource ? channel(s, 3) : channel(d, 3)) << 24);
}

uint32_t referencePen(PenMode mode, uint32_t d, uint32_t c)
{
    switch (mode) {
    case PenMode::Copy: return c;
    case PenMode::Merge: return referenceOp(RasterOp::SrcPaint, d, c);
    case PenMode::NotXor: return referenceOp(RasterOp::SrcXnor, d, c);
    }
    return 0;
}

uint32_t referenceBlend(uint32_t d, uint32_t s, uint32_t a)
{
    uint32_t scaled = 0;
    for (int i = 0; i < 4; ++i)
        scaled |= div255(channel(s, i) * a) << (8 * i);
    const uint32_t sa = channel(scaled, 3);
    uint32_t out = 0;
    for (int i = 0; i < 4; ++i)
        out |= std::min(255u, channel(scaled, i) + div255(channel(d, i) * (255 - sa))) << (8 * i);
    return out;
}

// A bottom-up view of a surface's memory: row 0 of the view is the last memory row.
PixelView bottomUp(Surface& s)
{
    return PixelView(s.row(s.height() - 1), s.width(), s.height(), -ptrdiff_t(s.stride()));
}

constexpr RasterOp kAllOps[] = {RasterOp::SrcCopy, RasterOp::NotSrcCopy, RasterOp::SrcAnd,
                                RasterOp::SrcPaint, RasterOp::SrcXnor,   RasterOp::DstInvert};

TEST(PainterCopy, EveryOperationMatchesTheReferenceInsideTheClipOnly)
{
    const Surface source = randomSurface(37, 29, 1);
    const Rect clip{3, 2, 30, 22};
    const Point at{-4, 5};
    const Rect from{2, 1, 33, 25};
    for (RasterOp op : kAllOps)
        for (bool flipped : {false, true}) {
            Surface before = randomSurface(40, 30, 2);
            Surface target = before;
            Painter painter(flipped ? bottomUp(target) : PixelView(target));
            painter.setClip(clip);
            painter.copy(at, source, from, op);
            const PixelView view = painter.target();
            const PixelView old = flipped ? bottomUp(before) : PixelView(before);
            for (int32_t y = 0; y < 30; ++y)
                for (int32_t x = 0; x < 40; ++x) {
                    const int32_t sx = x - at.x + from.x;
                    const int32_t sy = y - at.y + from.y;
                    const bool inside = clip.contains({x, y}) && from.contains({sx, sy}) &&
                                        source.bounds().contains({sx, sy});
                    const uint32_t d = old.row(y)[x];
                    const uint32_t expected = inside ? referenceOp(op, d, source.pixel(sx, sy)) : d;
                    ASSERT_EQ(view.row(y)[x], expected) << int(op) << " flipped " << flipped << " at " << x << "," << y;
                }
        }
}

TEST(PainterCopy, XnorAndInvertTwiceRestore)
{
    const Surface source = randomSurface(64, 16, 3);
    const Surface original = randomSurface(64, 16, 4, true);
    Surface target = original;
    Painter painter(target);
    painter.copy({0, 0}, source, source.bounds(), RasterOp::SrcXnor);
    EXPECT_NE(target.pixel(5, 5), original.pixel(5, 5));
    painter.copy({0, 0}, source, source.bounds(), RasterOp::SrcXnor);
    painter.invertRect({3, 3, 40, 10});
    EXPECT_NE(target.pixel(5, 5), original.pixel(5, 5));
    painter.invertRect({3, 3, 40, 10});
    Pen pen;
    pen.color = rgb(200, 17, 99);
    pen.mode = PenMode::NotXor;
    painter.setPen(pen);
    painter.frameRect({1, 1, 30, 12});
    painter.frameRect({1, 1, 30, 12});
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 64; ++x)
            ASSERT_EQ(target.pixel(x, y), original.pixel(x, y)) << x << "," << y;
    // Window buffers stay opaque through every bitwise operation.
    for (RasterOp op : kAllOps) {
        painter.copy({0, 0}, source, source.bounds(), op);
        if (op != RasterOp::SrcCopy && op != RasterOp::NotSrcCopy) {
            EXPECT_EQ(target.pixel(7, 7) >> 24, 0xffu) << int(op);
        }
        target = original;
    }
}

TEST(PainterCopy, OverlappingCopyScrollsLikeAFreshSource)
{
    for (RasterOp op : {RasterOp::SrcCopy, RasterOp::SrcXnor})
        for (Point at : {Point{3, 2}, Point{-3, -2}}) {
            Surface target = randomSurface(20, 12, 5);
            const Surface before = target;
            Painter painter(target);
            painter.copy(at, target, target.bounds(), op);
            for (int32_t y = 0; y < 12; ++y)
                for (int32_t x = 0; x < 20; ++x) {
                    const Point s{x - at.x, y - at.y};
                    const uint32_t d = before.pixel(x, y);
                    const uint32_t expected = before.bounds().contains(s) ? referenceOp(op, d, before.pixel(s.x, s.y)) : d;
                    ASSERT_EQ(target.pixel(x, y), expected) << int(op) << " " << at.x << " at " << x << "," << y;
                }
        }
}

TEST(PainterPen, EveryModeMatchesTheReference)
{
    for (PenMode mode : {PenMode::Copy, PenMode::Merge, PenMode::NotXor}) {
        const Surface before = randomSurface(30, 4, 6, true);
        Surface target = before;
        Painter painter(target);
        Pen pen;
        pen.color = rgb(0x35, 0xc2, 0x0f);
        pen.mode = mode;
        painter.setPen(pen);
        painter.drawLine({2, 1}, {27, 1});
        for (int32_t x = 0; x < 30; ++x) {
            const bool on = x >= 2 && x <= 27;
            const uint32_t d = before.pixel(x, 1);
            EXPECT_EQ(target.pixel(x, 1), on ? referencePen(mode, d, pen.color) : d) << int(mode) << " x " << x;
            EXPECT_EQ(target.pixel(x, 0), before.pixel(x, 0));
        }
    }
}

std::set<std::pair<int32_t, int32_t>> drawnPixels(const Surface& s)
{
    std::set<std::pair<int32_t, int32_t>> out;
    for (int32_t y = 0; y < s.height(); ++y)
        for (int32_t x = 0; x < s.width(); ++x)
            if (s.pixel(x, y) != 0)
                out.insert({x, y});
    return out;
}

TEST(PainterLines, EndPointsWidthsAndDots)
{
    using Pixels = std::set<std::pair<int32_t, int32_t>>;
    struct Case {
        Point from, to;
        int32_t width;
        bool dotted;
        Pixels expected;
    };
    const Case cases[] = {
        // Width 1 draws both end points, in either direction.
        {{10, 10}, {10, 14}, 1, false, {{10, 10}, {10, 11}, {10, 12}, {10, 13}, {10, 14}}},
        {{14, 3}, {10, 3}, 1, false, {{10, 3}, {11, 3}, {12, 3}, {13, 3}, {14, 3}}},
        {{0, 0}, {4, 2}, 1, false, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
        {{4, 2}, {0, 0}, 1, false, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
        {{5, 5}, {5, 5}, 1, false, {{5, 5}}},
        // Flat caps from width 3: the band ends at the end points.
        {{2, 6}, {6, 6}, 3, false,
         {{2, 5}, {3, 5}, {4, 5}, {5, 5}, {2, 6}, {3, 6}, {4, 6}, {5, 6}, {2, 7}, {3, 7}, {4, 7}, {5, 7}}},
        {{8, 4}, {8, 1}, 3, false, {{7, 1}, {8, 1}, {9, 1}, {7, 2}, {8, 2}, {9, 2}, {7, 3}, {8, 3}, {9, 3}}},
        // Dotted: every second pixel from the smaller end of the longer axis, whatever the width.
        {{0, 5}, {8, 5}, 1, true, {{0, 5}, {2, 5}, {4, 5}, {6, 5}, {8, 5}}},
        {{9, 5}, {0, 5}, 4, true, {{0, 5}, {2, 5}, {4, 5}, {6, 5}, {8, 5}}},
        {{3, 7}, {3, 0}, 1, true, {{3, 0}, {3, 2}, {3, 4}, {3, 6}}},
        {{6, 3}, {0, 0}, 1, true, {{0, 0}, {2, 1}, {4, 2}, {6, 3}}},
    };
    for (const Case& c : cases) {
        Surface s(20, 20);
        Painter painter(s);
        Pen pen;
        pen.width = c.width;
        pen.dotted = c.dotted;
        painter.setPen(pen);
        painter.drawLine(c.from, c.to);
        EXPECT_EQ(drawnPixels(s), c.expected)
            << c.from.x << "," << c.from.y << " -> " << c.to.x << "," << c.to.y << " w" << c.width << " dotted " << c.dotted;
        EXPECT_EQ(painter.position(), c.to);
    }
}

TEST(PainterLines, ClippedWithoutWalkingFarCoordinates)
{
    // Lines across the whole 32-bit range touch only the clip, and finish at once.
    Surface s(50, 40);
    Painter painter(s);
    painter.setClip({5, 5, 30, 20});
    for (bool dotted : {false, true}) {
        Pen pen;
        pen.dotted = dotted;
        painter.setPen(pen);
        painter.drawLine({INT32_MIN, 10}, {INT32_MAX, 10});
        painter.drawLine({INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MAX});
        painter.drawLine({20, INT32_MAX}, {20, INT32_MIN});
    }
    int32_t drawn = 0;
    for (const auto& [x, y] : drawnPixels(s)) {
        ++drawn;
        EXPECT_TRUE(painter.clip().contains({x, y})) << x << "," << y;
    }
    EXPECT_GE(drawn, 30 + 20);
    EXPECT_EQ(s.pixel(5, 10), 0xff000000u);
    EXPECT_EQ(s.pixel(34, 10), 0xff000000u);
    EXPECT_EQ(s.pixel(20, 5), 0xff000000u);
    EXPECT_EQ(s.pixel(20, 24), 0xff000000u);
}

TEST(PainterLines, FramesAndFillsStayInTheClipAndFlippedViewsAddressTheTopRow)
{
    Surface s(12, 8);
    Painter painter(bottomUp(s));
    painter.setClip({-5, -5, 11, 11});   // (0, 0) to (6, 6) once inside the view
    EXPECT_EQ(painter.clip(), (Rect{0, 0, 6, 6}));
    painter.fillRect({-10, 0, 100, 1}, rgb(1, 2, 3));
    painter.frameRect({2, 2, 10, 3});
    // The view's top row is the last row of memory.
    for (int32_t x = 0; x < 12; ++x)
        EXPECT_EQ(s.pixel(x, 7), x < 6 ? rgb(1, 2, 3) : 0u) << x;
    const PixelView v = painter.target();
    EXPECT_EQ(v.row(2)[2], 0xff000000u);
    EXPECT_EQ(v.row(2)[5], 0xff000000u);
    EXPECT_EQ(v.row(2)[6], 0u);   // beyond the clip
    EXPECT_EQ(v.row(4)[3], 0xff000000u);
    EXPECT_EQ(v.row(3)[3], 0u);   // a frame, not a fill
}

TEST(PainterLines, FillsOfEveryWidthStopAtTheirEdges)
{
    for (int32_t width : {1, 63, 64, 65, 200}) {
        Surface s(150, 3);
        Painter painter(bottomUp(s));
        painter.setClip({1, 0, 140, 3});
        painter.fillRect({3, 1, width, 1}, rgb(7, 8, 9));
        for (int32_t x = 0; x < 150; ++x) {
            const bool on = x >= 3 && x < std::min(3 + width, 141);
            EXPECT_EQ(s.pixel(x, 1), on ? rgb(7, 8, 9) : 0u) << width << " x " << x;
            EXPECT_EQ(s.pixel(x, 0) | s.pixel(x, 2), 0u);
        }
    }
}

TEST(PainterSelect, ColourKeyAndMaskPickPerPixel)
{
    std::mt19937 rng(7);
    Surface picture = randomSurface(16, 16, 8);
    const Color key = rgb(255, 0, 255);
    // A third of the pixels in the key's colour, some with another alpha: the key ignores alpha.
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x)
            if (rng() % 3 == 0)
                picture.row(y)[x] = (key & 0x00ffffffu) | ((rng() % 256) << 24);
    const Mask mask = makeTransparencyMask(picture, key);
    ASSERT_EQ(mask.width, 16);
    const Surface before = randomSurface(24, 24, 9);

    Surface keyed = before;
    Painter(keyed).copyKeyed({4, 3, 16, 16}, picture, picture.bounds(), key);
    Surface masked = before;
    Painter maskPainter(masked);
    maskPainter.setClip({0, 0, 24, 17});
    maskPainter.drawWithMask({5, 6}, picture, mask, {1, 2}, {14, 14});
    for (int32_t y = 0; y < 24; ++y)
        for (int32_t x = 0; x < 24; ++x) {
            const auto pick = [&](Point at, Point from, Size size, bool clipped) {
                const Point p{x - at.x + from.x, y - at.y + from.y};
                const bool inside = Rect{from.x, from.y, size.width, size.height}.contains(p) && !clipped;
                if (!inside || ((picture.pixel(p.x, p.y) ^ key) & 0x00ffffffu) == 0)
                    return before.pixel(x, y);
                return picture.pixel(p.x, p.y);
            };
            ASSERT_EQ(keyed.pixel(x, y), pick({4, 3}, {0, 0}, {16, 16}, false)) << x << "," << y;
            ASSERT_EQ(masked.pixel(x, y), pick({5, 6}, {1, 2}, {14, 14}, y >= 17)) << x << "," << y;
        }
}

TEST(PainterSelect, KeyedStretchPicksTheNearestPixel)
{
    Surface picture(2, 2);
    picture.row(0)[0] = rgb(10, 0, 0);
    picture.row(0)[1] = rgb(0, 255, 0);   // the key
    picture.row(1)[0] = rgb(0, 0, 30);
    picture.row(1)[1] = rgb(40, 40, 40);
    Surface target(6, 6);
    Painter(target).copyKeyed({0, 0, 6, 6}, picture, picture.bounds(), rgb(0, 255, 0));
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 6; ++x) {
            const Color s = picture.pixel(x / 3, y / 3);
            EXPECT_EQ(target.pixel(x, y), s == rgb(0, 255, 0) ? 0u : s) << x << "," << y;
        }
}

TEST(PainterBlend, ConstantAndPerPixelAlphaMatchTheReference)
{
    const Surface source = randomPremultiplied(33, 21, 10);
    for (uint32_t alpha : {255u, 254u, 128u, 1u}) {
        for (bool opaqueTarget : {true, false}) {
            const Surface before = opaqueTarget ? randomSurface(40, 25, 11, true) : randomPremultiplied(40, 25, 11);
            Surface target = before;
            Painter painter(target);
            painter.setClip({1, 1, 36, 20});
            painter.blend({3, 2, 33, 21}, source, source.bounds(), uint8_t(alpha));
            for (int32_t y = 0; y < 25; ++y)
                for (int32_t x = 0; x < 40; ++x) {
                    const bool inside = painter.clip().contains({x, y}) && Rect{3, 2, 33, 21}.contains({x, y});
                    const uint32_t d = before.pixel(x, y);
                    const uint32_t expected = inside ? referenceBlend(d, source.pixel(x - 3, y - 2), alpha) : d;
                    ASSERT_EQ(target.pixel(x, y), expected) << "alpha " << alpha << " at " << x << "," << y;
                    if (opaqueTarget) {
                        ASSERT_EQ(target.pixel(x, y) >> 24, 0xffu);
                    }
                }
        }
    }
}

TEST(PainterBlend, ColourThroughCoverageIsABlendAtThatAlpha)
{
    std::mt19937 rng(14);
    std::vector<uint8_t> coverage(13 * 9);
    for (uint8_t& m : coverage) {
        const uint32_t pick = rng() % 4;
        m = pick == 0 ? 0 : pick == 1 ? 255 : uint8_t(rng());
    }
    for (Color colour : {0xff204060u, 0x80402000u, 0xffffffffu}) {
        const Surface before = randomPremultiplied(20, 12, 15);
        Surface target = before;
        Painter painter(target);
        painter.setClip({0, 0, 20, 10});
        painter.fillCoverage({4, 2}, coverage.data(), {13, 9}, 13, colour);
        for (int32_t y = 0; y < 12; ++y)
            for (int32_t x = 0; x < 20; ++x) {
                const uint32_t d = before.pixel(x, y);
                const bool inside = x >= 4 && x < 17 && y >= 2 && y < 10;
                const uint32_t expected = inside ? referenceBlend(d, colour, coverage[size_t(y - 2) * 13 + size_t(x - 4)]) : d;
                ASSERT_EQ(target.pixel(x, y), expected) << std::hex << colour << std::dec << " at " << x << "," << y;
            }
    }
}

TEST(PainterBlend, ZeroAlphaSourceAddsItsColourAndAlphaZeroDrawsNothing)
{
    // A source of alpha 0 leaves the destination but for its (premultiplied) colour added, saturated.
    Surface source(2, 1);
    source.row(0)[0] = 0x00102030u;
    source.row(0)[1] = 0x00ffffffu;   // not premultiplied: must saturate, never wrap
    Surface target(2, 1);
    fillRect(target, target.bounds(), rgb(0xf0, 0x10, 0x20));
    Painter painter(target);
    painter.blend({0, 0, 2, 1}, source, source.bounds(), 0);
    EXPECT_EQ(target.pixel(0, 0), rgb(0xf0, 0x10, 0x20));
    painter.blend({0, 0, 2, 1}, source, source.bounds(), 255);
    EXPECT_EQ(target.pixel(0, 0), rgb(0xff, 0x30, 0x50));
    EXPECT_EQ(target.pixel(1, 0), rgb(0xff, 0xff, 0xff));
}

TEST(PainterBlend, UnequalSizesStretchOnlyTheVisiblePart)
{
    Surface source(3, 3);
    fillRect(source, source.bounds(), 0x80402010u);
    Surface target(10, 10);
    fillRect(target, target.bounds(), rgb(200, 100, 50));
    Painter painter(target);
    painter.setClip({0, 0, 10, 8});
    // Far wider than anything worth allocating: only the clipped part is made.
    painter.blend({-1000000, 2, 2000000, 20}, source, source.bounds(), 200);
    const uint32_t expected = referenceBlend(rgb(200, 100, 50), 0x80402010u, 200);
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 0; x < 10; ++x) {
            if (y < 2 || y >= 8) {
                ASSERT_EQ(target.pixel(x, y), rgb(200, 100, 50)) << x << "," << y;
                continue;
            }
            for (int i = 0; i < 4; ++i)
                ASSERT_NEAR(int(channel(target.pixel(x, y), i)), int(channel(expected, i)), 1) << x << "," << y;
        }
}

TEST(PainterBlend, OpaqueSourcesIgnoreTheirAlphaByte)
{
    Surface source(1, 1);
    source.row(0)[0] = 0x00c8c8c8u;   // a 24-bit picture: no alpha of its own
    Surface target(1, 1);
    fillRect(target, target.bounds(), rgb(0, 0, 0));
    Painter(target).blendOpaque({0, 0, 1, 1}, source, source.bounds(), 128);
    EXPECT_EQ(target.pixel(0, 0), referenceBlend(rgb(0, 0, 0), 0xffc8c8c8u, 128));
}

TEST(PainterStretch, TheGoodFilterAveragesAndEqualSizesCopy)
{
    // A one-pixel checkerboard halved: the good filter gives grey, never the black or white a
    // nearest-pixel pick would.
    Surface board(64, 64);
    for (int32_t y = 0; y < 64; ++y)
        for (int32_t x = 0; x < 64; ++x)
            board.row(y)[x] = ((x + y) & 1) ? rgb(255, 255, 255) : rgb(0, 0, 0);
    Surface half(32, 32);
    Painter(half).stretch(half.bounds(), board, board.bounds());
    for (int32_t y = 4; y < 28; ++y)
        for (int32_t x = 4; x < 28; ++x) {
            const uint32_t g = half.pixel(x, y) & 0xff;
            ASSERT_GE(g, 96u) << x << "," << y;
            ASSERT_LE(g, 160u) << x << "," << y;
            ASSERT_EQ(half.pixel(x, y) >> 24, 0xffu);
        }
    // A uniform picture enlarged stays uniform to its edges (no dark border).
    Surface flat(3, 3);
    fillRect(flat, flat.bounds(), rgb(90, 140, 200));
    Surface big(20, 20);
    Painter(big).stretch({2, 2, 17, 13}, flat, flat.bounds());
    EXPECT_EQ(big.pixel(2, 2), rgb(90, 140, 200));
    EXPECT_EQ(big.pixel(18, 14), rgb(90, 140, 200));
    EXPECT_EQ(big.pixel(19, 15), 0u);
    // From a bottom-up picture, equal sizes: a plain copy.
    Surface src = randomSurface(5, 4, 12);
    Surface copy(5, 4);
    Painter(copy).stretch(copy.bounds(), bottomUp(src), {0, 0, 5, 4});
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 5; ++x)
            ASSERT_EQ(copy.pixel(x, y), src.pixel(x, 3 - y));
}

TEST(PainterShapes, EllipsesPolygonsAndPathsStayInsideAndCover)
{
    Surface s(40, 40);
    Painter painter(s);
    painter.setAntialias(false);
    painter.fillEllipse({10, 10, 20, 10}, rgb(9, 9, 9));
    EXPECT_EQ(s.pixel(20, 15), rgb(9, 9, 9));
    EXPECT_EQ(s.pixel(10, 10), 0u);   // a corner of the box is outside the ellipse
    for (const auto& [x, y] : drawnPixels(s))
        ASSERT_TRUE((Rect{10, 10, 20, 10}).contains({x, y})) << x << "," << y;

    Surface p(40, 40);
    Painter poly(p);
    poly.setAntialias(false);
    const Point square[] = {{5, 5}, {15, 5}, {15, 15}, {5, 15}};
    poly.fillPolygon(square, 4, rgb(1, 1, 1));
    EXPECT_EQ(drawnPixels(p).size(), 100u);   // exactly the pixels from 5 to 14
    EXPECT_EQ(p.pixel(5, 5), rgb(1, 1, 1));
    EXPECT_EQ(p.pixel(15, 15), 0u);
    Pen pen;
    pen.color = rgb(2, 2, 2);
    poly.setPen(pen);
    const Point outline[] = {{20, 20}, {30, 20}, {30, 30}};
    poly.framePolygon(outline, 3);
    EXPECT_EQ(p.pixel(25, 20), rgb(2, 2, 2));
    EXPECT_EQ(p.pixel(30, 25), rgb(2, 2, 2));
    EXPECT_EQ(p.pixel(27, 22), 0u);   // an outline only

    Path path;
    path.moveTo(0, 30);
    path.lineTo(10, 30);
    path.lineTo(10, 40);
    path.close();
    path.transform(1, 1, 0, -2);   // moved up by 2
    poly.fillPath(path, rgb(3, 3, 3));
    EXPECT_EQ(p.pixel(8, 29), rgb(3, 3, 3));
    EXPECT_EQ(p.pixel(1, 37), 0u);
}

TEST(PainterShapes, AntialiasedEdgesBlendAndModesApplyToAliasedShapes)
{
    Surface s(30, 30);
    fillRect(s, s.bounds(), rgb(255, 255, 255));
    Painter painter(s);
    painter.fillEllipse({2, 2, 25, 25}, rgb(0, 0, 0));
    bool partial = false;
    for (int32_t y = 0; y < 30; ++y)
        for (int32_t x = 0; x < 30; ++x) {
            const uint32_t g = s.pixel(x, y) & 0xff;
            partial |= g > 0 && g < 255;
            ASSERT_EQ(s.pixel(x, y) >> 24, 0xffu);
        }
    EXPECT_TRUE(partial);

    // An inverting pen on an aliased ellipse applied twice restores the pixels.
    const Surface before = randomSurface(30, 30, 13, true);
    Surface t = before;
    Painter inv(t);
    inv.setAntialias(false);
    Pen pen;
    pen.color = rgb(0, 0, 0);   // not-xor with black inverts
    pen.mode = PenMode::NotXor;
    pen.width = 2;
    inv.setPen(pen);
    inv.frameEllipse({3, 3, 20, 16});
    EXPECT_NE(t.pixel(13, 3), before.pixel(13, 3));
    inv.frameEllipse({3, 3, 20, 16});
    for (int32_t y = 0; y < 30; ++y)
        for (int32_t x = 0; x < 30; ++x)
            ASSERT_EQ(t.pixel(x, y), before.pixel(x, y)) << x << "," << y;
}

TEST(PainterShapes, AMillionPointPolygonAndHostileCoordinates)
{
    constexpr size_t kPoints = 1000000;
    std::vector<Point> points(kPoints);
    for (size_t i = 0; i < kPoints; ++i) {
        const double t = 2 * 3.14159265358979 * double(i) / double(kPoints);
        points[i] = {int32_t(100 + 90 * std::cos(t)), int32_t(100 + 90 * std::sin(t))};
    }
    Surface s(200, 200);
    Painter painter(s);
    painter.fillPolygon(points.data(), points.size(), rgb(5, 5, 5));
    painter.drawPolyline(points.data(), points.size());
    EXPECT_EQ(s.pixel(100, 100), rgb(5, 5, 5));
    EXPECT_EQ(s.pixel(2, 2), 0u);

    // Coordinates far outside anything cairo can hold draw nothing wrong and do not crash.
    Surface t(50, 50);
    Painter far(t);
    far.setAntialias(false);
    const Point hostile[] = {{INT32_MIN, INT32_MIN}, {INT32_MAX, 0}, {0, INT32_MAX}};
    far.fillPolygon(hostile, 3, rgb(1, 1, 1));
    far.framePolygon(hostile, 3);
    far.fillEllipse({INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, rgb(1, 1, 1));
    Path path;
    path.moveTo(std::numeric_limits<double>::quiet_NaN(), 1e300);
    path.lineTo(-1e300, 5);
    far.strokePath(path);
    for (int32_t y = 0; y < 50; ++y)
        for (int32_t x = 0; x < 50; ++x) {
            const Color c = t.pixel(x, y);
            ASSERT_TRUE(c == 0 || c == rgb(1, 1, 1) || c == rgb(0, 0, 0)) << x << "," << y;
        }
}

TEST(PainterColour, PremultiplyAndBack)
{
    EXPECT_EQ(premultiplied(0x80ff8000u), 0x80804000u);
    EXPECT_EQ(premultiplied(0x00ffffffu), 0u);
    EXPECT_EQ(unpremultiplied(0x80804000u), 0x80ff8000u);
    EXPECT_EQ(unpremultiplied(0x00123456u), 0u);
    EXPECT_EQ(unpremultiplied(0x10ffffffu), 0x10ffffffu);   // colours above alpha saturate
    for (uint32_t a : {1u, 7u, 128u, 255u})
        for (uint32_t c : {0u, 1u, 100u, 255u}) {
            const Color straight = (a << 24) | (c << 16) | (c << 8) | c;
            const Color back = unpremultiplied(premultiplied(straight));
            // The round trip loses at most what alpha's precision drops.
            EXPECT_LE(std::abs(int(back & 0xff) - int(c)), int(255 / a / 2 + 1)) << a << " " << c;
        }
}

} // namespace painter_test
