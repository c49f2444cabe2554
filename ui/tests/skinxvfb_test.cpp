// The shipped skin for real: the window system starts on a virtual X server of its own with the
// skin loaded, and a dialog built from the skin's "ProgressDialog" template is drawn through SDL2;
// the screenshot equals the back buffer and what the headless display shows. Skipped where Xvfb or
// xwd is missing.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "foundation/message/fdependencies.h"
#include "foundation/value/uvalue.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "ui/dialog/idialogtemplates.h"
#include "ui/dialog/uprogressdialog.h"
#include "ui/draw/uiwizard.h"
#include "ui/skin/uiskinloader.h"
#include "ui/skin/uiviewbuilder.h"
#include "ui/tests/skinmanifest.h"
#include "ui/view/uscheme.h"
#include "ui/window/ucontroller.h"
#include "xvfbharness.h"

namespace skinxvfb_test {

constexpr int32_t kScreenWidth = 1280;
constexpr int32_t kScreenHeight = 1024;

// The skin as start-up loads it, for the test's life; the look it sets goes to a scratch scheme.
class ShippedSkinInstalled {
public:
    ShippedSkinInstalled()
    {
        UScheme::setTemporaryScheme(&m_look);
        UISkinLoader::install();
        UIViewBuilder::install();
        loaded = UIWizard::getInstance().loadSkin((skinmanifest::builtSkinFolder() + "/skin.xml").c_str());
    }
    ~ShippedSkinInstalled()
    {
        setDialogTemplates(nullptr);
        UIViewBuilder::setDocument(nullptr);
        UIWizard::destroy();
        UScheme::setTemporaryScheme(m_saved);
    }
    bool loaded = false;

private:
    UScheme m_look;
    UScheme* m_saved = UScheme::getTemporaryScheme();
};

UProgressDialog* openProgressMidway(std::atomic<bool>& cancel)
{
    auto* dialog = new UProgressDialog("Exporting", &cancel, UProgressDialog::kShowTime);
    dialog->open();
    dialog->setInfo("Writing audio");
    dialog->setMaximum(100);
    dialog->setProgress(40);
    dialog->valueByTag(UProgressDialog::kTagTime)->setStringNotify("Estimated Time Remaining: 1minutes 30sec", false);
    FDependencies::instance()->deliverDeferredChanges();
    return dialog;
}

// Off until the base view a template builds stops releasing a controller that owns it: closing the
// progress dialog ends in a call on the destroyed dialog (ui/composite/ubaseview.cpp, ~UBaseView).
TEST(SkinXvfb, ATemplateDialogOfTheShippedSkinShowsAsHeadless)
{
    if (!std::filesystem::exists(xvfbharness::kXvfb) || !std::filesystem::exists(xvfbharness::kXwd))
        GTEST_SKIP() << "Xvfb or xwd is not installed";
    const xvfbharness::TemporaryFolder dumps("ws-skinxvfb");
    ASSERT_FALSE(dumps.path().empty());
    xvfbharness::Screen screen(226, 231, kScreenWidth, kScreenHeight);
    ASSERT_TRUE(screen.start());
    xvfbharness::DisplayVariable variable(screen.name());

    std::optional<xvfbharness::Dump> shot;
    {
        std::string error;
        std::unique_ptr<platform::Display> display = platform::openSdlDisplay(error);
        ASSERT_TRUE(display) << error;
        UController controller(*display, UController::kTopLevel);
        UController::Setup setup;
        setup.displayName = "SkinXvfb";
        ASSERT_TRUE(controller.initWindowSystem(setup));
        ShippedSkinInstalled skin;
        ASSERT_TRUE(skin.loaded) << UIWizard::getInstance().getErrorText();
        IDialogTemplates::TemplateInfo info;
        ASSERT_TRUE(dialogTemplates() && dialogTemplates()->findTemplate("ProgressDialog", info));

        std::atomic<bool> cancel{false};
        UProgressDialog* dialog = openProgressMidway(cancel);
        for (int i = 0; i < 30; ++i)
            (void)controller.processMessage(10);
        FDependencies::instance()->deliverDeferredChanges();
        dialog->paint();
        for (int i = 0; i < 5; ++i)
            (void)controller.processMessage(10);
        shot = xvfbharness::dumpWindow(display->x11Handles(dialog->nativeWindow()).window, dumps.path() + "/progress.xwd");
        ASSERT_TRUE(shot);
        EXPECT_EQ(xvfbharness::differing(*display->backBuffer(dialog->nativeWindow()), *shot), 0);
        dialog->closeWindow();
    }
    {
        platform::ManualClock clock{0};
        platform::HeadlessDisplay headless(clock, {{0, 0, kScreenWidth, kScreenHeight}});
        UController controller(headless, UController::kTopLevel);
        UController::Setup setup;
        setup.displayName = "SkinXvfb";
        ASSERT_TRUE(controller.initWindowSystem(setup));
        ShippedSkinInstalled skin;
        ASSERT_TRUE(skin.loaded) << UIWizard::getInstance().getErrorText();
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

} // namespace skinxvfb_test
