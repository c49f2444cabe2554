// A window cut to the shape of a skin picture, holding bitmap text displays (one turned) and a
// scroll display moved on by its timer, drawn through SDL2 on a virtual X server of its own: inside
// the shape, the screenshot equals what was drawn and what the headless display shows, and the
// headless display keeps the picture's outline. Skipped where Xvfb or xwd is missing.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "files/image/ubitmap.h"
#include "files/image/udibitmap.h"
#include "foundation/graphics/ucolor.h"
#include "foundation/message/fmessage.h"
#include "foundation/value/uintvalue.h"
#include "foundation/value/ustringvalue.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/draw.h"
#include "platform/region.h"
#include "ui/control/ubitmapdisplay.h"
#include "ui/control/ubitmaptextdisplay.h"
#include "ui/control/uscrolldisplay.h"
#include "ui/draw/ubitmapfont.h"
#include "ui/draw/ubuiltinpictures.h"
#include "ui/window/ucontroller.h"
#include "ui/window/udocwindow.h"
#include "ui/window/uwindowshape.h"
#include "xvfbharness.h"

namespace xvfb_shape_test {

using platform::Rect;

constexpr int32_t kScreenWidth = 1024;
constexpr int32_t kScreenHeight = 768;

// The generated picture as a bitmap the views draw.
Orvantide::IPtr<UDIBitmap> shapeBitmapOf(bool (*draw)(platform::Surface&))
{
    platform::Surface surface;
    EXPECT_TRUE(draw(surface));
    auto bitmap = Orvantide::IPtr<UDIBitmap>::adopt(new UDIBitmap(UPoint(surface.width(), surface.height()), 32, nullptr));
    const platform::PixelView pixels = bitmapPixelsForWriting(*bitmap);
    for (int32_t y = 0; y < surface.height(); ++y)
        for (int32_t x = 0; x < surface.width(); ++x)
            pixels.row(y)[x] = surface.pixel(x, y);
    bitmap->markChanged();
    return bitmap;
}

// The outline straight from the picture's pixels: every run of pixels that are not the key.
platform::Region shapeOracle()
{
    platform::Surface picture;
    EXPECT_TRUE(UBuiltinPictures::drawShapedWindow(picture));
    platform::Region region;
    for (int32_t y = 0; y < picture.height(); ++y) {
        std::vector<platform::Region::Run> runs;
        for (int32_t x = 0; x < picture.width();) {
            if (picture.pixel(x, y) == UBuiltinPictures::kTransparentColor) {
                ++x;
                continue;
            }
            const int32_t left = x;
            while (x < picture.width() && picture.pixel(x, y) != UBuiltinPictures::kTransparentColor)
                ++x;
            runs.push_back({left, x});
        }
        if (!runs.empty())
            region.appendRow(y, runs);
    }
    return region;
}

// Pixels inside the outline where the two differ; -1 for unequal sizes.
int32_t shapeDiffering(const platform::Surface& image, const xvfbharness::Dump& dump, const platform::Region& inside)
{
    if (image.width() != dump.width || image.height() != dump.height)
        return -1;
    int32_t differing = 0;
    for (int32_t y = 0; y < dump.height; ++y)
        for (int32_t x = 0; x < dump.width; ++x)
            if (inside.contains({x, y}))
                differing += (image.pixel(x, y) | 0xff000000u) != dump.pixels[size_t(y) * size_t(dump.width) + size_t(x)];
    return differing;
}

// The scene: the shaped background picture, a flat and a turned bitmap text display and a scroll
// display, all in the generated "standard" font, the window cut to the picture's outline.
struct ShapeScene {
    static constexpr int32_t kSteps = 6;
    Orvantide::IPtr<UDIBitmap> background = shapeBitmapOf(&UBuiltinPictures::drawShapedWindow);
    Orvantide::IPtr<UDIBitmap> strip = shapeBitmapOf(&UBuiltinPictures::drawBitmapFontStrip);
    Orvantide::IPtr<UBitmapFont> font =
        Orvantide::IPtr<UBitmapFont>::adopt(createBitmapFont(strip.get(), "standard", UBuiltinPictures::kFontCells, 0));
    Orvantide::IPtr<UIntValue> still = Orvantide::IPtr<UIntValue>::adopt(new UIntValue(0, 0));
    Orvantide::IPtr<UStringValue> news = Orvantide::IPtr<UStringValue>::adopt(new UStringValue);
    Orvantide::IPtr<URegion> outline;
    UScrollDisplay* scroller = nullptr;
    std::unique_ptr<UDocWindow> window;

    void open()
    {
        ASSERT_TRUE(font);
        news->setText("Running text, round and round the shape");
        const int32_t w = UBuiltinPictures::kShapedWindowWidth;
        const int32_t h = UBuiltinPictures::kShapedWindowHeight;
        window = std::make_unique<UDocWindow>(Rect{60, 60, w, h}, UWindow::kStyleSizeStored, "Shape");
        auto* panel = new UView(URect(0, 0, w, h), nullptr);
        EXPECT_TRUE(panel->addView(new UBitmapDisplay(URect(0, 0, w, h), still.get(), background.get(), 0)));
        EXPECT_TRUE(panel->addView(new UBitmapTextDisplay(URect(30, 14, 170, 26), 0, nullptr, font.get(), "Bitmap text")));
        EXPECT_TRUE(panel->addView(new UBitmapRotateTextDisplay(URect(14, 28, 26, 92), UBitmapTextDisplay::kTurnLeft,
                                                                nullptr, font.get(), "Turned")));
        scroller = new UScrollDisplay(URect(34, 90, 170, 102), news.get(), 0, new UBitmapScrollDisplayDef(font.get()),
                                      nullptr, nullptr);
        EXPECT_TRUE(panel->addView(scroller));
        EXPECT_TRUE(window->addView(panel));
        outline = Orvantide::IPtr<URegion>::adopt(
            new URegion(*background, UColor::fromRgb8(0xFF, 0x00, 0xFF)));
        EXPECT_TRUE(window->open());
        window->setShape(outline.get());   // the outline goes to the native window, so after open
        window->setUpdateSuspended(false);
        window->paint();
    }
    // The same steps on both displays: the real clock's own ticks are stopped before anything is
    // pumped, so that the SDL run's timer cannot move the text first.
    void step()
    {
        scroller->setRunning(false);
        scroller->setPosition(0);
        for (int32_t i = 0; i < kSteps; ++i) {
            FMessage timer("Timer");
            EXPECT_EQ(scroller->notify(timer), 1);
        }
        window->paint();
    }
};

TEST(XvfbShape, ShapedWindowWithBitmapTextShowsAsHeadless)
{
    if (!xvfbharness::haveTools())
        GTEST_SKIP() << "Xvfb or xwd is not installed";
    const xvfbharness::TemporaryFolder dumps("ws-xvfbshape");
    ASSERT_FALSE(dumps.path().empty());
    xvfbharness::Screen screen(161, 171, kScreenWidth, kScreenHeight);
    ASSERT_TRUE(screen.start());
    xvfbharness::DisplayVariable variable(screen.name());
    const platform::Region oracle = shapeOracle();
    ASSERT_FALSE(oracle.isEmpty());
    ASSERT_FALSE(oracle.contains({0, 0}));   // the corner is cut away

    std::optional<xvfbharness::Dump> shot;
    {
        std::string error;
        std::unique_ptr<platform::Display> display = platform::openSdlDisplay(error);
        ASSERT_TRUE(display) << error;
        UController controller(*display, UController::kTopLevel);
        UController::Setup setup;
        setup.displayName = "XvfbShape";
        ASSERT_TRUE(controller.initWindowSystem(setup));
        ShapeScene scene;
        scene.open();
        ASSERT_TRUE(scene.window);
        scene.step();
        for (int i = 0; i < 30; ++i)
            (void)controller.processMessage(10);
        scene.window->paint();
        shot = xvfbharness::dumpWindow(display->x11Handles(scene.window->nativeWindow()).window,
                                       dumps.path() + "/window.xwd");
        ASSERT_TRUE(shot);
        EXPECT_EQ(shapeDiffering(*display->backBuffer(scene.window->nativeWindow()), *shot, oracle), 0);
    }
    {
        platform::ManualClock clock{0};
        platform::HeadlessDisplay headless(clock, {{0, 0, kScreenWidth, kScreenHeight}});
        UController controller(headless, UController::kTopLevel);
        UController::Setup setup;
        setup.displayName = "XvfbShape";
        ASSERT_TRUE(controller.initWindowSystem(setup));
        ShapeScene scene;
        scene.open();
        ASSERT_TRUE(scene.window);
        scene.step();
        while (controller.hasPendingMessages())
            (void)controller.processMessage(0);
        scene.window->paint();
        EXPECT_GT(scene.scroller->getPosition(), 0);   // the text moved on
        const platform::Region* kept = headless.windowShape(scene.window->nativeWindow());
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(*kept, oracle);
        EXPECT_EQ(shapeDiffering(*headless.screenImage(scene.window->nativeWindow()), *shot, oracle), 0);
    }
}

} // namespace xvfb_shape_test
