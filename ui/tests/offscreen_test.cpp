// Off-screen drawing on the shared desktop-sized surface: one view off-screen at a time, areas
// beyond the surface, XNOR copies, grabbing a window's pixels, and the surface after a display
// change.

#include <gtest/gtest.h>

#include <memory>

#include "platform/clock.h"
#include "platform/display.h"
#include "ui/draw/uoffscreen.h"
#include "ui/view/uview.h"
#include "ui/window/ucontroller.h"
#include "ui/window/udocwindow.h"

namespace offscreen_test {

using platform::Rect;
using Monitor = platform::Display::Monitor;

class Offscreens : public ::testing::Test {
protected:
    Offscreens() : display(clock, {{0, 0, 800, 600}}), controller(display, UController::kTopLevel)
    {
        UController::Setup setup;
        setup.displayName = "Off";
        EXPECT_TRUE(controller.initWindowSystem(setup));
        EXPECT_TRUE(UOffscreen::createSharedBitmap());
        window = std::make_unique<UDocWindow>(Rect{50, 50, 300, 200}, 0, "Off");
        view = new UView(Rect{20, 30, 100, 50});
        EXPECT_TRUE(window->addView(view));
    }
    ~Offscreens() override { UOffscreen::deleteSharedBitmap(); }
    void drain()
    {
        while (controller.hasPendingMessages())
            (void)controller.processMessage(0);
    }

    platform::ManualClock clock{0};
    platform::HeadlessDisplay display;
    UController controller;
    std::unique_ptr<UDocWindow> window;
    UView* view = nullptr;
};

TEST_F(Offscreens, AViewOffscreenDrawsOnTheSharedSurfaceInWindowCoordinates)
{
    EXPECT_EQ(UOffscreen::sharedWidth(), 800);
    EXPECT_EQ(UOffscreen::sharedHeight(), 600);
    auto offscreen = Orvantide::IPtr<UOffscreen>::adopt(new UOffscreen(view, Rect{5, 5, 40, 20}));
    EXPECT_EQ(offscreen->area(), (Rect{25, 35, 40, 20}));
    EXPECT_EQ(UOffscreen::liveOffscreens(), 1);
    EXPECT_FALSE(offscreen->isValid()) << "no pixels before prepare";
    ASSERT_TRUE(offscreen->prepare());
    EXPECT_TRUE(offscreen->prepare()) << "again: already usable";
    Orvantide::Point offset;
    EXPECT_EQ(view->getDrawObject(offset).get(), offscreen.get());
    EXPECT_EQ(offscreen->maxCoordinate(), 75) << "the larger of right (65) and bottom (55), plus 10";
    EXPECT_EQ(offscreen->minCoordinate(), -5);
    offscreen->detachFromView();
    EXPECT_EQ(view->getDrawObject(offset).get(), nullptr);
    offscreen = nullptr;
    EXPECT_EQ(UOffscreen::liveOffscreens(), 0);
}

TEST_F(Offscreens, ASecondViewOffscreenRefusesAndSoDoesAnUnpreparedFirst)
{
    auto first = Orvantide::IPtr<UOffscreen>::adopt(new UOffscreen(view, Rect{0, 0, 10, 10}));
    auto second = Orvantide::IPtr<UOffscreen>::adopt(new UOffscreen(view, Rect{0, 0, 10, 10}));
    EXPECT_FALSE(second->prepare());
    EXPECT_FALSE(first->prepare());
    second = nullptr;
    EXPECT_TRUE(first->prepare()) << "alone again";
    first->detachFromView();
}

TEST_F(Offscreens, AnAreaBeyondTheSurfaceIsDrawnDirectly)
{
    auto below = Orvantide::IPtr<UOffscreen>::adopt(new UOffscreen(view, Rect{0, 560, 10, 20}));
    EXPECT_FALSE(below->prepare()) << "its bottom lies below the desktop's height";
    below = nullptr;
    auto left = Orvantide::IPtr<UOffscreen>::adopt(new UOffscreen(view, Rect{-30, 0, 10, 10}));
    EXPECT_FALSE(left->prepare()) << "left of the surface";
    left = nullptr;
    UOffscreen::deleteSharedBitmap();
    auto none = Orvantide::IPtr<UOffscreen>::adopt(new UOffscreen(view, Rect{0, 0, 10, 10}));
    EXPECT_FALSE(none->prepare()) << "no shared surface";
}

TEST_F(Offscreens, CopyingWithXnorTwiceRestoresTheWindow)
{
    platform::Surface windowPixels;
    ASSERT_TRUE(windowPixels.resize(200, 150));
    for (int32_t y = 0; y < 150; ++y)
        for (int32_t x = 0; x < 200; ++x)
            windowPixels.row(y)[x] = 0xff000000u | uint32_t((x * 7919 + y * 104729) & 0xffffff);
    const platform::Surface before = windowPixels;
    auto device = Orvantide::IPtr<UPhysicalDrawDevice>::adopt(new UPhysicalDrawDevice(platform::PixelView(windowPixels)));

    auto offscreen = Orvantide::IPtr<UOffscreen>::adopt(new UOffscreen(view, Rect{0, 0, 60, 40}));
    ASSERT_TRUE(offscreen->prepare());
    offscreen->setFill(udraw::makeBrush(0xff3366ccu));
    offscreen->fillRect({0, 0, 60, 40});
    ASSERT_TRUE(offscreen->copyTo(device.get(), nullptr, UOffscreen::kModeXnor));
    EXPECT_NE(windowPixels.pixel(30, 40), before.pixel(30, 40));
    EXPECT_EQ(windowPixels.pixel(5, 5), before.pixel(5, 5)) << "outside the area";
    ASSERT_TRUE(offscreen->copyTo(device.get(), nullptr, UOffscreen::kModeXnor));
    for (int32_t y = 0; y < 150; ++y)
        for (int32_t x = 0; x < 200; ++x)
            ASSERT_EQ(windowPixels.pixel(x, y), before.pixel(x, y)) << x << "," << y;

    ASSERT_TRUE(offscreen->copyTo(device.get(), nullptr, UOffscreen::kModeCopy));
    EXPECT_EQ(windowPixels.pixel(20, 30), 0xff3366ccu) << "the area's top left";
    EXPECT_FALSE(offscreen->copyTo(nullptr, nullptr, UOffscreen::kModeCopy));
    offscreen->detachFromView();
}

TEST_F(Offscreens, GrabReadsTheWindowsBackBuffer)
{
    platform::Surface* buffer = display.backBuffer(window->nativeWindow());
    ASSERT_NE(buffer, nullptr);
    buffer->row(35)[25] = 0xff112233u;
    auto offscreen = Orvantide::IPtr<UOffscreen>::adopt(new UOffscreen(view, Rect{5, 5, 10, 10}));
    ASSERT_TRUE(offscreen->grabFromWindow());
    EXPECT_EQ(offscreen->target().row(0)[0], 0xff112233u);
    offscreen->detachFromView();

    offscreen = nullptr;
    auto orphan = Orvantide::IPtr<UView>::adopt(new UView(Rect{0, 0, 10, 10}));
    auto lonely = Orvantide::IPtr<UOffscreen>::adopt(new UOffscreen(orphan.get(), Rect{0, 0, 5, 5}));
    EXPECT_FALSE(lonely->grabFromWindow()) << "no window";
}

TEST_F(Offscreens, TheSharedSurfaceFollowsADisplayChange)
{
    auto drawing = Orvantide::IPtr<UOffscreen>::adopt(new UOffscreen(view, Rect{0, 0, 10, 10}));
    ASSERT_TRUE(drawing->prepare());
    display.setMonitors({{{0, 0, 1024, 768}, {0, 0, 1024, 740}, true},
                         {{-640, 0, 640, 480}, {-640, 0, 640, 480}, false}});
    drain();
    EXPECT_EQ(UOffscreen::sharedWidth(), 1664);
    EXPECT_EQ(UOffscreen::sharedHeight(), 768);
    EXPECT_FALSE(drawing->isValid()) << "its pixels went with the old surface";
    Orvantide::Point offset;
    EXPECT_EQ(view->getDrawObject(offset).get(), nullptr);

    display.setMonitors({});
    drain();
    EXPECT_FALSE(UOffscreen::hasSharedBitmap()) << "no monitor, no surface";
}

} // namespace offscreen_test
