// Window shapes: the region of a bitmap against a per-pixel oracle, region operations, the shape
// interface, windows applying shapes through the display, composite outlines following a resize.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "files/image/udibitmap.h"
#include "foundation/graphics/ucolor.h"
#include "foundation/object/fuid.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/region.h"
#include "ui/window/ucontroller.h"
#include "ui/window/uwindow.h"
#include "ui/window/uwindowshape.h"

namespace windowshapes_test {

using Orvantide::IPtr;

constexpr uint32_t kKey = 0xFF00FF;   // 0xRRGGBB

UColor keyColor()
{
    return UColor::fromRgb8(0xFF, 0x00, 0xFF);
}

// A bitmap of the depth (32 or 24) whose pixel (x, y) is the key where `keyed(x, y)`, else a
// colour that differs from the key in one channel only.
IPtr<UDIBitmap> bitmapOf(int32_t width, int32_t height, int32_t depth, bool (*keyed)(int32_t, int32_t))
{
    auto bitmap = IPtr<UDIBitmap>::adopt(new UDIBitmap);
    EXPECT_TRUE(bitmap->setSizeAndCreateBlock({width, height}, depth, nullptr));
    const int32_t bytes = depth / 8;
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* row = bitmap->getMemoryRow(height - 1 - y);
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t rgb = keyed(x, y) ? kKey : (kKey ^ (x % 2 ? 0x000100u : 0x010000u));
            uint8_t* p = row + bytes * x;
            p[0] = uint8_t(rgb), p[1] = uint8_t(rgb >> 8), p[2] = uint8_t(rgb >> 16);
            if (bytes == 4)
                p[3] = 255;
        }
    }
    return bitmap;
}

bool scattered(int32_t x, int32_t y)
{
    return (x * 7 + y * 3) % 5 == 0 || (x > 10 && x < 20 && y > 4);
}
bool allKeyed(int32_t, int32_t) { return true; }
bool noneKeyed(int32_t, int32_t) { return false; }
// A 20 x 20 area whose top-left quadrant is cut away.
bool topLeftQuadrant(int32_t x, int32_t y) { return x < 10 && y < 10; }
// A transparent border of 5 around an opaque 10 x 10 centre.
bool border5(int32_t x, int32_t y) { return x < 5 || y < 5 || x >= 15 || y >= 15; }

IPtr<URegion> regionOf(const URect& rect)
{
    return IPtr<URegion>::adopt(new URegion(rect));
}

TEST(BitmapRegions, EqualAPerPixelOracle)
{
    for (int32_t depth : {32, 24}) {
        auto bitmap = bitmapOf(37, 23, depth, &scattered);
        URegion region(*bitmap, keyColor());
        const auto keyedPixels = URegion::pixelsOfColor(*bitmap, keyColor());
        for (int32_t y = -1; y <= 23; ++y)
            for (int32_t x = -1; x <= 37; ++x) {
                const bool inside = x >= 0 && y >= 0 && x < 37 && y < 23;
                EXPECT_EQ(region.contains(UPoint(x, y)), inside && !scattered(x, y)) << depth << ": " << x << "," << y;
                EXPECT_EQ(keyedPixels->contains({x, y}), inside && scattered(x, y)) << depth << ": " << x << "," << y;
            }
    }
}

TEST(BitmapRegions, UniformAndEmptyBitmaps)
{
    struct Case {
        const char* what;
        int32_t width, height;
        bool (*keyed)(int32_t, int32_t);
        URect bounds;
    } cases[] = {
        {"all transparent: empty", 8, 6, &allKeyed, URect()},
        {"none transparent: the full rectangle", 8, 6, &noneKeyed, URect(0, 0, 8, 6)},
        {"transparent border: the opaque centre", 20, 20, &border5, URect(5, 5, 15, 15)},
    };
    for (const Case& c : cases) {
        auto bitmap = bitmapOf(c.width, c.height, 32, c.keyed);
        URegion region(*bitmap, keyColor());
        EXPECT_EQ(region.getBounds(), c.bounds) << c.what;
    }
    UDIBitmap none;   // 0 x 0 pixels: an empty region, no crash
    URegion empty(none, keyColor());
    EXPECT_TRUE(empty.getBounds().isEmpty());
    EXPECT_FALSE(empty.contains(UPoint(0, 0)));
}

TEST(RegionOperations, CombineModes)
{
    struct Case {
        int32_t mode;
        std::vector<UPoint> in;
        std::vector<UPoint> out;
    } cases[] = {
        {URegion::kUnion, {{2, 2}, {12, 12}, {7, 7}}, {{12, 2}, {2, 12}}},
        {URegion::kIntersect, {{7, 7}}, {{2, 2}, {12, 12}}},
        {URegion::kXor, {{2, 2}, {12, 12}}, {{7, 7}, {12, 2}}},
        {URegion::kDifference, {{2, 2}, {9, 4}}, {{7, 7}, {12, 12}}},
        {4, {{2, 2}, {7, 7}}, {{12, 12}}},    // unknown modes change nothing
        {-1, {{2, 2}, {7, 7}}, {{12, 12}}},
    };
    for (const Case& c : cases) {
        auto a = regionOf(URect(0, 0, 10, 10));
        auto b = regionOf(URect(5, 5, 15, 15));
        a->combine(*b, c.mode);
        for (const UPoint& p : c.in)
            EXPECT_TRUE(a->contains(p)) << c.mode << ": " << p.x << "," << p.y;
        for (const UPoint& p : c.out)
            EXPECT_FALSE(a->contains(p)) << c.mode << ": " << p.x << "," << p.y;
    }
}

TEST(RegionOperations, CanonicalFormBoundsAndOffset)
{
    // Two halves united are the same region as the whole, whichever way they are cut.
    auto whole = regionOf(URect(0, 0, 10, 10));
    auto left = regionOf(URect(0, 0, 5, 10));
    auto top = regionOf(URect(0, 0, 10, 4));
    left->combine(*regionOf(URect(5, 0, 10, 10)), URegion::kUnion);
    top->combine(*regionOf(URect(0, 4, 10, 10)), URegion::kUnion);
    EXPECT_EQ(*left->getRegion(), *whole->getRegion());
    EXPECT_EQ(*top->getRegion(), *whole->getRegion());
    EXPECT_EQ(whole->getRegion()->rects().size(), 1u);

    auto l = regionOf(URect(0, 0, 4, 4));
    l->combine(*regionOf(URect(10, 20, 12, 30)), URegion::kUnion);
    EXPECT_EQ(l->getBounds(), URect(0, 0, 12, 30));
    l->offset(-3, 5);
    EXPECT_EQ(l->getBounds(), URect(-3, 5, 9, 35));
    EXPECT_TRUE(l->contains(UPoint(-3, 5)));
    EXPECT_FALSE(l->contains(UPoint(1, 5)));

    // A copy is the caller's: changing the region leaves it alone.
    auto copy = l->copyRegion();
    l->offset(100, 0);
    EXPECT_TRUE(copy->contains({-3, 5}));
    URegion none;
    EXPECT_EQ(none.copyRegion(), nullptr);
    EXPECT_FALSE(none.contains(UPoint(0, 0)));
}

TEST(ShapeInterface, QueryAndLifetime)
{
    const int32_t before = interfaceObjectCount();
    {
        auto region = regionOf(URect(0, 0, 4, 4));
        auto composite = IPtr<UCompositeShape>::adopt(new UCompositeShape);
        EXPECT_EQ(interfaceObjectCount(), before + 2);
        for (Orvantide::FUnknown* object : {static_cast<Orvantide::FUnknown*>(region.get()),
                                            static_cast<Orvantide::FUnknown*>(composite.get())}) {
            void* out = nullptr;
            EXPECT_EQ(object->queryInterface(IWindowShape::iid, &out), Orvantide::kResultOk);
            ASSERT_NE(out, nullptr);
            static_cast<IWindowShape*>(out)->release();
            out = reinterpret_cast<void*>(1);
            static constexpr Orvantide::TUID kOther = {1, 2, 3};
            EXPECT_EQ(object->queryInterface(kOther, &out), Orvantide::kNoInterface);
            EXPECT_EQ(out, nullptr);
        }
        composite->addPart(new URegion(URect(0, 0, 10, 10)), 0, nullptr);
        EXPECT_EQ(interfaceObjectCount(), before + 3);
    }
    EXPECT_EQ(interfaceObjectCount(), before) << "areas go with their composite";
}

class WindowShapes : public ::testing::Test {
protected:
    WindowShapes() : display(clock), controller(display, UController::kMdi) {}

    std::unique_ptr<UWindow> makeWindow(platform::Rect rect)
    {
        platform::WindowOptions options;
        options.rect = rect;
        const platform::WindowId native = display.createWindow(options);
        EXPECT_NE(native, 0u);
        auto window = std::make_unique<UWindow>(rect, UWindow::kStyleSizeGrip, "Shaped");
        window->setNativeWindow(native);
        return window;
    }
    const platform::Region* shapeOf(const UWindow& window) const { return display.windowShape(window.nativeWindow()); }

    platform::ManualClock clock;
    platform::HeadlessDisplay display;
    UController controller;
};

TEST_F(WindowShapes, RegionsAreAppliedAndTakenBack)
{
    auto window = makeWindow({0, 0, 200, 100});
    window->setShape(nullptr);
    EXPECT_EQ(shapeOf(*window), nullptr) << "no shape, none before: nothing";

    auto bitmap = bitmapOf(20, 20, 32, &topLeftQuadrant);
    auto region = IPtr<URegion>::adopt(new URegion(*bitmap, keyColor()));
    window->setShape(region.get());
    ASSERT_NE(shapeOf(*window), nullptr);
    EXPECT_EQ(*shapeOf(*window), *region->getRegion());

    window->setSize({300, 150});
    EXPECT_EQ(*shapeOf(*window), *region->getRegion()) << "a region ignores size changes";

    window->setShape(nullptr);
    EXPECT_EQ(shapeOf(*window), nullptr) << "the full rectangle back";

    // A window without a native window takes shapes without effect.
    UWindow loose(platform::Rect{0, 0, 50, 50}, 0, "Loose");
    loose.setShape(region.get());
    EXPECT_EQ(loose.getShape(), region.get());
}

TEST_F(WindowShapes, CompositeFollowsAResize)
{
    auto window = makeWindow({0, 0, 200, 100});
    auto composite = IPtr<UCompositeShape>::adopt(new UCompositeShape);
    auto corner = bitmapOf(20, 20, 32, &topLeftQuadrant);
    composite->addPart(new URegion(*corner, keyColor()), UView::kAttachRight | UView::kAttachBottom, nullptr);
    const UPoint inset(5, 5);
    auto framed = bitmapOf(20, 20, 32, &border5);
    composite->addPart(new URegion(*framed, keyColor()), UView::kAttachLeft | UView::kAttachTop, &inset);
    auto solid = bitmapOf(8, 8, 32, &noneKeyed);
    composite->addPart(new URegion(*solid, keyColor()), 0, nullptr);
    auto clear = bitmapOf(8, 8, 32, &allKeyed);
    composite->addPart(new URegion(*clear, keyColor()), 0, nullptr);

    window->setShape(composite.get());
    struct Probe {
        platform::Point point;
        bool shown;
    };
    const auto check = [&](const char* when, std::initializer_list<Probe> probes) {
        const platform::Region* shape = shapeOf(*window);
        ASSERT_NE(shape, nullptr) << when;
        EXPECT_EQ(*shape, *composite->lastShape()) << when;
        for (const Probe& p : probes)
            EXPECT_EQ(shape->contains(p.point), p.shown) << when << ": " << p.point.x << "," << p.point.y;
    };
    // Corner area at (180, 80)-(200, 100): its top-left quadrant is cut. The framed area sits at
    // (10, 10) by its opaque centre, so only its opaque part survives there.
    check("200 x 100", {{{185, 85}, false}, {{195, 95}, true}, {{195, 85}, true}, {{150, 50}, true},
                        {{12, 12}, true}, {{2, 2}, true}, {{199, 99}, true}});
    window->setSize({300, 150});
    check("300 x 150", {{{285, 135}, false}, {{185, 85}, true}, {{295, 145}, true}, {{12, 12}, true}});
    EXPECT_EQ(shapeOf(*window)->bounds(), (platform::Rect{0, 0, 300, 150}));
}

} // namespace windowshapes_test
