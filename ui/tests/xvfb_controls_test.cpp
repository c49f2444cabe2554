// A dialog-like window with the controls and a tool tip showing, drawn through SDL2 on a virtual X
// server of its own: the screenshots of the window (before the tip maps and with the tip over it)
// and of the tip equal what was drawn and what the headless display shows. Skipped where Xvfb or
// xwd is missing.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/display.h"
#include "platform/process.h"
#include "files/image/ubitmap.h"
#include "ui/control/ucheckbox.h"
#include "ui/control/uradiobutton.h"
#include "ui/control/useparator.h"
#include "ui/control/ustatetextswitch.h"
#include "ui/control/uswitch.h"
#include "ui/control/utextbutton.h"
#include "ui/control/utextdisplay.h"
#include "ui/control/utransparentbutton.h"
#include "ui/view/uview.h"
#include "ui/window/ucontroller.h"
#include "ui/window/udocwindow.h"
#include "ui/window/utooltips.h"
#include "xvfbharness.h"

namespace xvfb_controls_test {

using platform::Point;
using platform::Rect;

constexpr int32_t kScreenWidth = 1280;
constexpr int32_t kScreenHeight = 1024;

// A switch's two frames, one above the other: grey off, green on, each with a dark border.
Orvantide::IPtr<UBitmap> switchFrames()
{
    auto bitmap = Orvantide::IPtr<UBitmap>::adopt(new UBitmap(UPoint{24, 32}));
    platform::PixelView view = bitmapPixelsForWriting(*bitmap->getHandle());
    for (int32_t y = 0; y < 32; ++y)
        for (int32_t x = 0; x < 24; ++x) {
            const bool border = x == 0 || x == 23 || y % 16 == 0 || y % 16 == 15;
            view.row(y)[x] = border ? platform::rgb(40, 40, 40) : y < 16 ? platform::rgb(170, 170, 170) : platform::rgb(40, 190, 60);
        }
    return bitmap;
}

// The dialog: a default push button, a disabled one, a checked check box with the focus, two
// radio buttons, a switch that is on (pressed), a two-state text switch, a flat button, a
// separator and a text display; the tip belongs to the default button.
struct ControlsDialog {
    Orvantide::IPtr<UBitmap> frames = switchFrames();
    std::unique_ptr<UDocWindow> window;
    UView* tipped = nullptr;

    void open(UController& controller)
    {
        window = std::make_unique<UDocWindow>(Rect{60, 60, 360, 220}, UWindow::kStyleSizeStored, "Controls");
        auto* ok = new UTextButton(URect(20, 20, 120, 44), 0, nullptr, "OK");
        ok->setDefaultButton(true);
        ok->setTooltip("Accepts the settings");
        auto* off = new UTextButton(URect(140, 20, 240, 44), 0, nullptr, "Apply");
        off->setEnabled(false);
        auto* check = new UCheckBox(URect(20, 60, 200, 80), nullptr, "Snap to grid");
        check->setValue(1);
        check->setWantsFocus(true);
        auto* first = new URadioButton(URect(20, 90, 160, 110), nullptr, "Bars");
        first->setValue(1);
        auto* second = new URadioButton(URect(170, 90, 320, 110), nullptr, "Seconds");
        auto* line = new USeparator(URect(20, 120, 340, 122));
        auto* text = new UTextDisplay(URect(20, 135, 340, 160), 0, nullptr, "Tempo");
        auto* toggle = new USwitch(URect(20, 175, 44, 191), frames.get(), 0);
        toggle->setValue(1);
        auto* state = new UStateTextSwitch(URect(60, 172, 160, 194), nullptr, "Off", "On", 0);
        auto* flat = new UTransparentButton(URect(180, 172, 280, 194), "More", 0);
        for (UView* view : std::vector<UView*>{ok, off, check, first, second, line, text, toggle, state, flat})
            EXPECT_TRUE(window->addView(view));
        tipped = ok;
        EXPECT_TRUE(window->open());
        window->setUpdateSuspended(false);
        controller.setFocusView(check);
        window->paint();
    }
};

void showTipOver(UController& controller, platform::Display& display, ControlsDialog& dialog, Point screen)
{
    const Rect client = display.windowRect(dialog.window->nativeWindow());
    platform::DisplayEvent move;
    move.type = platform::EventType::MouseMove;
    move.window = dialog.window->nativeWindow();
    move.mouse.screen = screen;
    move.mouse.position = {screen.x - client.x, screen.y - client.y};
    ASSERT_TRUE(display.injectEvent(move));
    (void)controller.processMessage(0);
}

TEST(XvfbControls, TheDialogAndItsTipShowAsHeadless)
{
    if (!std::filesystem::exists(xvfbharness::kXvfb) || !std::filesystem::exists(xvfbharness::kXwd))
        GTEST_SKIP() << "Xvfb or xwd is not installed";
    const xvfbharness::TemporaryFolder dumps("ws-xvfbctl");
    ASSERT_FALSE(dumps.path().empty());
    const std::string& folder = dumps.path();
    xvfbharness::Screen screen(81, 91, kScreenWidth, kScreenHeight);
    ASSERT_TRUE(screen.start());
    xvfbharness::DisplayVariable variable(screen.name());

    std::optional<xvfbharness::Dump> windowShot;
    std::optional<xvfbharness::Dump> tipShot;
    Point mouse;
    {
        std::string error;
        std::unique_ptr<platform::Display> display = platform::openSdlDisplay(error);
        ASSERT_TRUE(display) << error;
        UController controller(*display, UController::kTopLevel);
        UController::Setup setup;
        setup.displayName = "XvfbControls";
        ASSERT_TRUE(controller.initWindowSystem(setup));
        ControlsDialog dialog;
        dialog.open(controller);
        for (int i = 0; i < 30; ++i)
            (void)controller.processMessage(10);
        dialog.window->paint();

        // The window before the tip.
        windowShot = xvfbharness::dumpWindow(display->x11Handles(dialog.window->nativeWindow()).window, folder + "/window.xwd");
        ASSERT_TRUE(windowShot);
        EXPECT_EQ(xvfbharness::differing(*display->backBuffer(dialog.window->nativeWindow()), *windowShot), 0);

        const Rect client = display->windowRect(dialog.window->nativeWindow());
        mouse = {client.x + 40, client.y + 30};
        display->warpMouse(mouse);
        showTipOver(controller, *display, dialog, mouse);
        // The rest, on the real clock.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(900);
        while (std::chrono::steady_clock::now() < until && !dialog.window->toolTips().isTipShown())
            (void)controller.processMessage(20);
        UToolTips& tips = dialog.window->toolTips();
        ASSERT_TRUE(tips.isTipShown());
        mouse = display->mousePosition();
        for (int i = 0; i < 10; ++i)
            (void)controller.processMessage(10);
        tipShot = xvfbharness::dumpWindow(display->x11Handles(tips.tipWindow()).window, folder + "/tip.xwd");
        ASSERT_TRUE(tipShot);
        EXPECT_EQ(xvfbharness::differing(*display->backBuffer(tips.tipWindow()), *tipShot), 0);

        // The window with the tip showing: the server shows the tip where it lies over the window.
        const std::optional<xvfbharness::Dump> withTip =
            xvfbharness::dumpWindow(display->x11Handles(dialog.window->nativeWindow()).window, folder + "/withtip.xwd");
        ASSERT_TRUE(withTip);
        const Rect tipRect = tips.tipRect();
        const Rect overlap = Rect{tipRect.x - client.x, tipRect.y - client.y, tipRect.width, tipRect.height}
                                 .intersected({0, 0, withTip->width, withTip->height});
        ASSERT_FALSE(overlap.isEmpty()) << "the tip lies below the pointer, inside the window";
        EXPECT_EQ(xvfbharness::differing(*display->backBuffer(dialog.window->nativeWindow()), *withTip, overlap), 0);
        const platform::Surface& tipPixels = *display->backBuffer(tips.tipWindow());
        int32_t tipDiffering = 0;
        for (int32_t y = overlap.y; y < overlap.y + overlap.height; ++y)
            for (int32_t x = overlap.x; x < overlap.x + overlap.width; ++x)
                tipDiffering += (tipPixels.pixel(x + client.x - tipRect.x, y + client.y - tipRect.y) | 0xff000000u) !=
                                withTip->pixels[size_t(y) * size_t(withTip->width) + size_t(x)];
        EXPECT_EQ(tipDiffering, 0) << "the tip's pixels over the window";
        tips.hideTip();
    }

    // The same dialog and tip on the headless display.
    {
        platform::ManualClock clock{0};
        platform::HeadlessDisplay headless(clock, {{0, 0, kScreenWidth, kScreenHeight}});
        UController controller(headless, UController::kTopLevel);
        UController::Setup setup;
        setup.displayName = "XvfbControls";
        ASSERT_TRUE(controller.initWindowSystem(setup));
        ControlsDialog dialog;
        dialog.open(controller);
        while (controller.hasPendingMessages())
            (void)controller.processMessage(0);
        dialog.window->paint();
        headless.setMousePosition(mouse);
        showTipOver(controller, headless, dialog, mouse);
        clock.advance(int64_t(UToolTips::kShowDelayMs) * 1000000);
        while (controller.hasPendingMessages())
            (void)controller.processMessage(0);
        UToolTips& tips = dialog.window->toolTips();
        ASSERT_TRUE(tips.isTipShown());
        EXPECT_EQ(tips.tipRect().width, tipShot->width);
        EXPECT_EQ(xvfbharness::differing(*headless.screenImage(dialog.window->nativeWindow()), *windowShot), 0);
        EXPECT_EQ(xvfbharness::differing(*headless.screenImage(tips.tipWindow()), *tipShot), 0);
        tips.hideTip();
    }
}

} // namespace xvfb_controls_test
