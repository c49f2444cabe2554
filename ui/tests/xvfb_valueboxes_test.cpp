// Value boxes (one with a value bar), knobs (drawn and from the built-in film strip) and joypads
// (drawn and with the built-in handle) in a window drawn through SDL2 on a virtual X server of its
// own: the screenshot equals what was drawn and what the headless display shows. Skipped where
// Xvfb or xwd is missing.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "files/image/ubitmap.h"
#include "files/image/udibitmap.h"
#include "files/image/ufilmstrip.h"
#include "foundation/value/uintvalue.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/process.h"
#include "ui/control/uknob.h"
#include "ui/control/ujoypad.h"
#include "ui/control/uvaluebox.h"
#include "ui/draw/ubuiltinpictures.h"
#include "ui/window/ucontroller.h"
#include "ui/window/udocwindow.h"
#include "xvfbharness.h"

namespace xvfb_valueboxes_test {

using platform::Rect;

constexpr int32_t kScreenWidth = 1024;
constexpr int32_t kScreenHeight = 768;

// A built-in picture as a bitmap.
Orvantide::IPtr<UDIBitmap> builtinPicture(bool (*draw)(platform::Surface&))
{
    platform::Surface surface;
    EXPECT_TRUE(draw(surface));
    auto picture = Orvantide::IPtr<UDIBitmap>::adopt(
        new UDIBitmap(UPoint(surface.width(), surface.height()), 32, nullptr));
    const platform::PixelView into = bitmapPixelsForWriting(*picture);
    for (int32_t y = 0; y < surface.height(); ++y)
        for (int32_t x = 0; x < surface.width(); ++x)
            into.row(y)[x] = surface.pixel(x, y);
    return picture;
}

// The scene: a titled, bordered value box with a value bar, a plain one, a drawn knob, a knob
// from the film strip, a drawn joypad and one with the built-in handle.
struct BoxesScene {
    Orvantide::IPtr<UIntValue> level = Orvantide::IPtr<UIntValue>::adopt(new UIntValue(0, 100));
    Orvantide::IPtr<UIntValue> pan = Orvantide::IPtr<UIntValue>::adopt(new UIntValue(0, 100));
    Orvantide::IPtr<UIntValue> x = Orvantide::IPtr<UIntValue>::adopt(new UIntValue(0, 100));
    Orvantide::IPtr<UIntValue> y = Orvantide::IPtr<UIntValue>::adopt(new UIntValue(0, 100));
    Orvantide::IPtr<UDIBitmap> strip = builtinPicture(&UBuiltinPictures::drawKnobFilmStrip);
    Orvantide::IPtr<UDIBitmap> handle = builtinPicture(&UBuiltinPictures::drawJoypadHandle);
    Orvantide::IPtr<UFilmStrip> film =
        Orvantide::IPtr<UFilmStrip>::adopt(new UFilmStrip(strip.get(), UBuiltinPictures::kKnobFrames, true));
    std::unique_ptr<UDocWindow> window;

    void open()
    {
        level->setValue(70);
        pan->setValue(25);
        x->setValue(30);
        y->setValue(60);
        window = std::make_unique<UDocWindow>(Rect{40, 40, 360, 220}, UWindow::kStyleSizeStored, "Values");
        auto* barred = new UValueBox(URect(20, 20, 200, 40),
                                     UTextDisplay::kBordered | uint32_t(UValueBox::kValueBar), level.get(), "Level");
        auto* plain = new UValueBox(URect(20, 60, 100, 80), UTextDisplay::kBordered, pan.get(), nullptr);
        auto* knob = new UKnob(URect(220, 20, 260, 60), 0, level.get());
        const int32_t side = UBuiltinPictures::kKnobSide;
        auto* animated = new UAnimatedKnob(URect(280, 24, 280 + side, 24 + side), 0, pan.get(), film.get());
        auto* pad = new UJoyPad(URect(20, 100, 120, 200), x.get(), y.get(), UJoyPad::kBorder);
        auto* bitmapPad = new UBitmapJoyPad(URect(140, 100, 240, 200), x.get(), y.get(), handle.get(), nullptr, {}, 0);
        // In a panel, as dialogs hold their controls: the panel draws each control's border part.
        auto* panel = new UView(URect(0, 0, 360, 220), nullptr);
        for (UView* view : std::vector<UView*>{barred, plain, knob, animated, pad, bitmapPad})
            EXPECT_TRUE(panel->addView(view));
        EXPECT_TRUE(window->addView(panel));
        EXPECT_TRUE(window->open());
        window->setUpdateSuspended(false);
        window->paint();
    }
};

TEST(XvfbValueBoxes, ValueBoxesKnobsAndJoypadsShowAsHeadless)
{
    if (!std::filesystem::exists(xvfbharness::kXvfb) || !std::filesystem::exists(xvfbharness::kXwd))
        GTEST_SKIP() << "Xvfb or xwd is not installed";
    const xvfbharness::TemporaryFolder dumps("ws-xvfbbox");
    ASSERT_FALSE(dumps.path().empty());
    const std::string& folder = dumps.path();
    xvfbharness::Screen screen(71, 81, kScreenWidth, kScreenHeight);
    ASSERT_TRUE(screen.start());
    xvfbharness::DisplayVariable variable(screen.name());

    std::optional<xvfbharness::Dump> shot;
    {
        std::string error;
        std::unique_ptr<platform::Display> display = platform::openSdlDisplay(error);
        ASSERT_TRUE(display) << error;
        UController controller(*display, UController::kTopLevel);
        UController::Setup setup;
        setup.displayName = "XvfbValueBoxes";
        ASSERT_TRUE(controller.initWindowSystem(setup));
        BoxesScene scene;
        scene.open();
        for (int i = 0; i < 30; ++i)
            (void)controller.processMessage(10);
        scene.window->paint();
        shot = xvfbharness::dumpWindow(display->x11Handles(scene.window->nativeWindow()).window, folder + "/window.xwd");
        ASSERT_TRUE(shot);
        EXPECT_EQ(xvfbharness::differing(*display->backBuffer(scene.window->nativeWindow()), *shot), 0);
    }
    {
        platform::ManualClock clock{0};
        platform::HeadlessDisplay headless(clock, {{0, 0, kScreenWidth, kScreenHeight}});
        UController controller(headless, UController::kTopLevel);
        UController::Setup setup;
        setup.displayName = "XvfbValueBoxes";
        ASSERT_TRUE(controller.initWindowSystem(setup));
        BoxesScene scene;
        scene.open();
        while (controller.hasPendingMessages())
            (void)controller.processMessage(0);
        scene.window->paint();
        EXPECT_EQ(xvfbharness::differing(*headless.screenImage(scene.window->nativeWindow()), *shot), 0);
    }
}

} // namespace xvfb_valueboxes_test
