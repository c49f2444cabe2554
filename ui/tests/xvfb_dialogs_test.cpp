// An alert with its check box, a standard dialog whose field is being edited (caret and
// selection showing) and a pop-up slider, drawn through SDL2 on a virtual X server of the test's
// own: each window's screenshot equals what was drawn, and the same scenes on the headless display
// show the same pixels. Skipped where Xvfb or xwd is missing.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "foundation/message/fmessage.h"
#include "foundation/message/fmessenger.h"
#include "foundation/value/ufloatvalue.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/process.h"
#include "ui/control/ucontrol.h"
#include "ui/control/utextedit.h"
#include "ui/dialog/ualert.h"
#include "ui/dialog/umodaldialog.h"
#include "ui/dialog/upopupslider.h"
#include "ui/view/uview.h"
#include "ui/window/ucontroller.h"
#include "modalsteps.h"
#include "xvfbharness.h"

namespace xvfb_dialogs_test {

using platform::Rect;

constexpr int32_t kDialogsScreenWidth = 1280;
constexpr int32_t kDialogsScreenHeight = 1024;

// What each scene showed.
struct DialogsScenes {
    xvfbharness::Dump alert;
    xvfbharness::Dump editing;
    xvfbharness::Dump popup;
    bool caretShown = false;
};

// The window's pixels as the display shows them: xwd on the server, the presented image headless.
using DialogsGrab = std::function<std::optional<xvfbharness::Dump>(UWindow&, const char* name)>;

void pressEscape(UController& controller, UWindow& window)
{
    platform::DisplayEvent event;
    event.type = platform::EventType::KeyDown;
    event.window = window.nativeWindow();
    event.key.record = UKeyCode{0, UKeyCode::kEscape, 0};
    EXPECT_TRUE(controller.display().injectEvent(event));
}

// The three scenes; `rounds` loop passes before each capture; `caret` (headless) brings the field's
// caret to the shown state of the real run before the capture.
void runDialogsScenes(UController& controller, int32_t rounds, const DialogsGrab& grab, DialogsScenes& out,
                      const std::function<void(UTextEdit&)>& matchCaret)
{
    // An alert with a ticked check box, closed by Escape.
    {
        modalsteps::CaptureStep step(
            controller, rounds, [&] { return controller.desktop().front(UDesktop::kModal); }, [&](UWindow& window) {
            if (UControl* box = findControlByTag(&window, UAlert::kCheckBoxTag))
                box->setValue(1);
            window.paint();
            if (auto shot = grab(window, "alert"))
                out.alert = *shot;
            pressEscape(controller, window);
        });
        step.start();
        uint8_t dontAsk = 0;
        EXPECT_EQ(runAlert("The take could not be saved.\nThe folder is write-protected.", "Retry", "Save As...",
                           "Cancel", &dontAsk),
                  0);
        EXPECT_TRUE(step.ran());
    }
    // A standard dialog whose field is open with part of its text selected.
    {
        auto* content = new UView(URect(0, 0, 260, 44), "Rename");
        auto* edit = new UTextEdit(URect(10, 10, 250, 32), UTextEdit::kNoSizeToFit, nullptr, -1, "Vocals take 3");
        EXPECT_TRUE(content->addView(edit));
        modalsteps::CaptureStep step(
            controller, rounds, [&] { return controller.desktop().front(UDesktop::kModal); }, [&](UWindow& window) {
            controller.setFocusView(edit);
            EXPECT_TRUE(edit->isEditing());
            edit->select(7, 11);
            if (matchCaret)
                matchCaret(*edit);
            out.caretShown = edit->cell().isCaretShown();
            window.paint();
            if (auto shot = grab(window, "editing"))
                out.editing = *shot;
            edit->cell().endEditing();
            window.performClose();
        });
        step.start();
        (void)runStandardDialog(content, 0, true, "Rename Take");
        EXPECT_TRUE(step.ran());
    }
    // A pop-up slider at 30 percent.
    {
        auto value = Orvantide::IPtr<UValue>::adopt(new UFloatValue(0.0f, 1.0f));
        value->setNormalized(0.3f);
        auto* popup = new UPopupSlider(value.get(), 1);
        popup->moveTo({500, 400});
        EXPECT_TRUE(popup->open());
        for (int32_t i = 0; i < rounds; ++i) {
            (void)controller.processMessage(rounds > 1 ? 10 : 0);
        }
        popup->paint();
        if (auto shot = grab(*popup, "popup"))
            out.popup = *shot;
        popup->closeWindow();
        popup->release();
    }
}

TEST(XvfbDialogs, AlertEditedFieldAndPopupSliderShowAsHeadless)
{
    if (!std::filesystem::exists(xvfbharness::kXvfb) || !std::filesystem::exists(xvfbharness::kXwd))
        GTEST_SKIP() << "Xvfb or xwd is not installed";
    const xvfbharness::TemporaryFolder dumps("ws-xvfbdlg");
    ASSERT_FALSE(dumps.path().empty());
    const std::string& folder = dumps.path();
    xvfbharness::Screen screen(91, 101, kDialogsScreenWidth, kDialogsScreenHeight);
    ASSERT_TRUE(screen.start());
    xvfbharness::DisplayVariable variable(screen.name());
    UController::Setup setup;
    setup.displayName = "XvfbDialogs";

    DialogsScenes shown;
    {
        std::string error;
        std::unique_ptr<platform::Display> display = platform::openSdlDisplay(error);
        ASSERT_TRUE(display) << error;
        UController controller(*display, UController::kTopLevel);
        ASSERT_TRUE(controller.initWindowSystem(setup)) << controller.abortReason();
        for (int i = 0; i < 20; ++i)
            (void)controller.processMessage(10);
        const DialogsGrab grab = [&](UWindow& window, const char* name) -> std::optional<xvfbharness::Dump> {
            (void)display->present(window.nativeWindow());
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            auto shot = xvfbharness::dumpWindow(display->x11Handles(window.nativeWindow()).window,
                                          folder + "/" + name + ".xwd");
            EXPECT_TRUE(shot) << name;
            if (shot) {
                EXPECT_EQ(xvfbharness::differing(*display->backBuffer(window.nativeWindow()), *shot), 0) << name;
            }
            return shot;
        };
        runDialogsScenes(controller, 15, grab, shown, nullptr);
        controller.shutdownWindowSystem();
    }
    ASSERT_GT(shown.alert.width, 0);
    ASSERT_GT(shown.editing.width, 0);
    ASSERT_GT(shown.popup.width, 0);

    platform::ManualClock clock{0};
    platform::HeadlessDisplay headless(clock, {{0, 0, kDialogsScreenWidth, kDialogsScreenHeight}});
    UController controller(headless, UController::kTopLevel);
    ASSERT_TRUE(controller.initWindowSystem(setup));
    controller.setSleeper([&clock](int32_t ms) { clock.advance(int64_t(ms) * 1000000); });
    const DialogsGrab grab = [&](UWindow& window, const char* name) -> std::optional<xvfbharness::Dump> {
        (void)headless.present(window.nativeWindow());
        const platform::Surface* image = headless.screenImage(window.nativeWindow());
        EXPECT_NE(image, nullptr) << name;
        return image ? std::optional<xvfbharness::Dump>(xvfbharness::copyOf(*image)) : std::nullopt;
    };
    const auto matchCaret = [&](UTextEdit& edit) {
        // The caret blinks on the window system's clock: one period on shows or hides it.
        for (int32_t i = 0; i < 2 && edit.cell().isCaretShown() != shown.caretShown; ++i) {
            clock.advance(int64_t(UTextEditCell::kBlinkMs) * 1000000);
            while (controller.hasPendingMessages())
                (void)controller.processMessage(0);
        }
    };
    DialogsScenes drawn;
    runDialogsScenes(controller, 1, grab, drawn, matchCaret);
    EXPECT_EQ(drawn.caretShown, shown.caretShown);
    const struct {
        const char* what;
        const xvfbharness::Dump& drawn;
        const xvfbharness::Dump& shown;
    } scenes[] = {{"alert", drawn.alert, shown.alert},
                  {"editing", drawn.editing, shown.editing},
                  {"popup", drawn.popup, shown.popup}};
    for (const auto& scene : scenes) {
        EXPECT_EQ(scene.drawn.width, scene.shown.width) << scene.what;
        EXPECT_EQ(scene.drawn.height, scene.shown.height) << scene.what;
        EXPECT_EQ(xvfbharness::differing(scene.drawn, scene.shown), 0) << scene.what;
    }
    controller.shutdownWindowSystem();
}

} // namespace xvfb_dialogs_test
