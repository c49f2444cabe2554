// A progress dialog mid-way (information line, bar, remaining-time line and Abort), drawn through
// SDL2 on a virtual X server of its own: the screenshot equals the back buffer and what the
// headless display shows. Skipped where Xvfb or xwd is missing.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/message/fdependencies.h"
#include "foundation/value/uvalue.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/process.h"
#include "ui/dialog/uprogressdialog.h"
#include "ui/window/ucontroller.h"
#include "xvfbharness.h"

namespace xvfb_progress_test {

using platform::Point;
using platform::Rect;

constexpr int32_t kScreenWidth = 1280;
constexpr int32_t kScreenHeight = 1024;

// The dialog as the work leaves it at 40 %; the time text is fixed so that both runs show the same.
UProgressDialog* openProgressMidway(std::atomic<bool>& cancel)
{
    auto* dialog = new UProgressDialog("Exporting", &cancel, UProgressDialog::kShowTime);
    dialog->open();
    dialog->setInfo("Writing audio");
    dialog->setMaximum(100);
    dialog->setProgress(40);
    dialog->valueByTag(UProgressDialog::kTagTime)
        ->setStringNotify("Estimated Time Remaining: 1minutes 30sec", false);
    FDependencies::instance()->deliverDeferredChanges();
    return dialog;
}

TEST(XvfbProgress, TheDialogMidwayShowsAsHeadless)
{
    if (!std::filesystem::exists(xvfbharness::kXvfb) || !std::filesystem::exists(xvfbharness::kXwd))
        GTEST_SKIP() << "Xvfb or xwd is not installed";
    const xvfbharness::TemporaryFolder dumps("ws-xvfbprog");
    ASSERT_FALSE(dumps.path().empty());
    const std::string& folder = dumps.path();
    xvfbharness::Screen screen(111, 121, kScreenWidth, kScreenHeight);
    ASSERT_TRUE(screen.start());
    xvfbharness::DisplayVariable variable(screen.name());

    std::optional<xvfbharness::Dump> shot;
    {
        std::string error;
        std::unique_ptr<platform::Display> display = platform::openSdlDisplay(error);
        ASSERT_TRUE(display) << error;
        UController controller(*display, UController::kTopLevel);
        UController::Setup setup;
        setup.displayName = "XvfbProgress";
        ASSERT_TRUE(controller.initWindowSystem(setup));
        std::atomic<bool> cancel{false};
        UProgressDialog* dialog = openProgressMidway(cancel);
        for (int i = 0; i < 30; ++i)
            (void)controller.processMessage(10);
        FDependencies::instance()->deliverDeferredChanges();
        dialog->paint();
        for (int i = 0; i < 5; ++i)
            (void)controller.processMessage(10);
        shot =
            xvfbharness::dumpWindow(display->x11Handles(dialog->nativeWindow()).window, folder + "/progress.xwd");
        ASSERT_TRUE(shot);
        EXPECT_EQ(xvfbharness::differing(*display->backBuffer(dialog->nativeWindow()), *shot), 0);
        dialog->closeWindow();
    }
    {
        platform::ManualClock clock{0};
        platform::HeadlessDisplay headless(clock, {{0, 0, kScreenWidth, kScreenHeight}});
        UController controller(headless, UController::kTopLevel);
        UController::Setup setup;
        setup.displayName = "XvfbProgress";
        ASSERT_TRUE(controller.initWindowSystem(setup));
        std::atomic<bool> cancel{false};
        UProgressDialog* dialog = openProgressMidway(cancel);
        while (controller.hasPendingMessages())
            (void)controller.processMessage(0);
        FDependencies::instance()->deliverDeferredChanges();
        dialog->paint();
        EXPECT_EQ(xvfbharness::differing(*headless.screenImage(dialog->nativeWindow()), *shot), 0);
        dialog->closeWindow();
    }
}

} // namespace xvfb_progress_test
