// A multi-pane view with its tabs at the top and a tab view above panes of their own, in a window
// drawn through SDL2 on a virtual X server of its own: the screenshot equals what was drawn and what
// the headless display shows. Skipped where Xvfb or xwd is missing.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/value/uintvalue.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/process.h"
#include "ui/control/umultipane.h"
#include "ui/control/utabview.h"
#include "ui/view/ulabel.h"
#include "ui/window/ucontroller.h"
#include "ui/window/udocwindow.h"
#include "xvfbharness.h"

namespace xvfb_tabs_test {

using platform::Rect;

constexpr int32_t kScreenWidth = 1024;
constexpr int32_t kScreenHeight = 768;

// The scene: a multi-pane with tabs at the top showing its second pane, and a tab view over a
// value with its third tab selected; each pane holds a label.
struct TabsScene {
    Orvantide::IPtr<UIntValue> selection = Orvantide::IPtr<UIntValue>::adopt(new UIntValue(0, 2));
    std::unique_ptr<UDocWindow> window;

    static UView* pane(const char* title)
    {
        auto* view = new UView(URect(0, 0, 300, 80), title);
        EXPECT_TRUE(view->addView(new ULabel(URect(10, 10, 200, 30), title)));
        return view;
    }
    void open()
    {
        selection->setValue(2);
        window = std::make_unique<UDocWindow>(Rect{40, 40, 360, 240}, UWindow::kStyleSizeStored, "Tabs");
        auto* panes = new UMultiPane(URect(10, 10, 330, 120), UMultiPane::kTabsTop);
        for (const char* title : {"Inputs", "Outputs", "Studio"})
            EXPECT_TRUE(panes->addView(pane(title)));
        panes->setActivePane(1);
        auto* tabs = new UTabView(URect(10, 140, 330, 200), UTabView::kFollowValue);
        for (const char* title : {"Mixer", "A title too long for its tab", "Meter"})
            EXPECT_TRUE(tabs->addView(pane(title)));
        tabs->bindValue(selection.get());
        auto* panel = new UView(URect(0, 0, 360, 240), nullptr);
        EXPECT_TRUE(panel->addView(panes));
        EXPECT_TRUE(panel->addView(tabs));
        EXPECT_TRUE(window->addView(panel));
        EXPECT_TRUE(window->open());
        window->setUpdateSuspended(false);
        window->paint();
    }
};

TEST(XvfbTabs, MultiPaneAndTabViewShowAsHeadless)
{
    if (!std::filesystem::exists(xvfbharness::kXvfb) || !std::filesystem::exists(xvfbharness::kXwd))
        GTEST_SKIP() << "Xvfb or xwd is not installed";
    const xvfbharness::TemporaryFolder dumps("ws-xvfbtabs");
    ASSERT_FALSE(dumps.path().empty());
    const std::string& folder = dumps.path();
    xvfbharness::Screen screen(141, 151, kScreenWidth, kScreenHeight);
    ASSERT_TRUE(screen.start());
    xvfbharness::DisplayVariable variable(screen.name());

    std::optional<xvfbharness::Dump> shot;
    {
        std::string error;
        std::unique_ptr<platform::Display> display = platform::openSdlDisplay(error);
        ASSERT_TRUE(display) << error;
        UController controller(*display, UController::kTopLevel);
        UController::Setup setup;
        setup.displayName = "XvfbTabs";
        ASSERT_TRUE(controller.initWindowSystem(setup));
        TabsScene scene;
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
        setup.displayName = "XvfbTabs";
        ASSERT_TRUE(controller.initWindowSystem(setup));
        TabsScene scene;
        scene.open();
        while (controller.hasPendingMessages())
            (void)controller.processMessage(0);
        scene.window->paint();
        EXPECT_EQ(xvfbharness::differing(*headless.screenImage(scene.window->nativeWindow()), *shot), 0);
    }
}

} // namespace xvfb_tabs_test
