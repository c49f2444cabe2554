// The edit-modifier page in a document window, drawn through SDL2 on a virtual X server of its own:
// the screenshot of the window equals what the headless display draws for the same page. Skipped
// where Xvfb or xwd is missing.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/display.h"
#include "platform/process.h"
#include "ui/control/geditmodifierpool.h"
#include "ui/lists/geditmodifierpreference.h"
#include "ui/lists/geditmodifierview.h"
#include "ui/lists/umatrixview.h"
#include "ui/view/uview.h"
#include "ui/window/ucontroller.h"
#include "ui/window/udocwindow.h"
#include "xvfbharness.h"

namespace xvfb_editmodifierpage_test {

using platform::Point;
using platform::Rect;

constexpr int32_t kScreenWidth = 1280;
constexpr int32_t kScreenHeight = 1024;

// The page over a pool of its own, the second group shown with its second action selected.
struct EditPageWindow {
    std::unique_ptr<UDocWindow> window;
    Orvantide::IPtr<GEditModifierPool> pool = Orvantide::IPtr<GEditModifierPool>::adopt(new GEditModifierPool);

    void open(UController& controller)
    {
        (void)controller;
        GEditModifiers& drag = pool->findOrAddGroup("Drag & Drop");
        drag.setModifiers("Copy", 2);
        drag.setModifiers("Shared Copy", 3);
        GEditModifiers& select = pool->findOrAddGroup("Select Tool");
        select.setModifiers("Split Event", 2);
        select.setModifiers("Slip Event", 6);
        select.setModifiers("Edit Velocity", 0);
        window = std::make_unique<UDocWindow>(Rect{40, 40, 480, 300}, UWindow::kStyleSizeStored, "Tool Modifiers");
        auto* page = new GEditModifierView(URect(0, 0, 480, 300), pool.get());
        page->setGroup(pool->getGroup(1));
        page->getTable()->selectRow(1);
        EXPECT_TRUE(window->addView(page));
        EXPECT_TRUE(window->open());
        window->setUpdateSuspended(false);
        window->paint();
    }
};

TEST(XvfbEditModifierPage, ThePageShowsAsHeadless)
{
    if (!std::filesystem::exists(xvfbharness::kXvfb) || !std::filesystem::exists(xvfbharness::kXwd))
        GTEST_SKIP() << "Xvfb or xwd is not installed";
    const xvfbharness::TemporaryFolder dumps("ws-xvfbemp");
    ASSERT_FALSE(dumps.path().empty());
    const std::string& folder = dumps.path();
    xvfbharness::Screen screen(121, 131, kScreenWidth, kScreenHeight);
    ASSERT_TRUE(screen.start());
    xvfbharness::DisplayVariable variable(screen.name());

    std::optional<xvfbharness::Dump> shot;
    {
        std::string error;
        std::unique_ptr<platform::Display> display = platform::openSdlDisplay(error);
        ASSERT_TRUE(display) << error;
        UController controller(*display, UController::kTopLevel);
        UController::Setup setup;
        setup.displayName = "XvfbEditModifierPage";
        ASSERT_TRUE(controller.initWindowSystem(setup));
        EditPageWindow page;
        page.open(controller);
        for (int i = 0; i < 30; ++i)
            (void)controller.processMessage(10);
        page.window->paint();
        shot = xvfbharness::dumpWindow(display->x11Handles(page.window->nativeWindow()).window, folder + "/page.xwd");
        ASSERT_TRUE(shot);
        EXPECT_EQ(xvfbharness::differing(*display->backBuffer(page.window->nativeWindow()), *shot), 0);
    }
    {
        platform::ManualClock clock{0};
        platform::HeadlessDisplay headless(clock, {{0, 0, kScreenWidth, kScreenHeight}});
        UController controller(headless, UController::kTopLevel);
        UController::Setup setup;
        setup.displayName = "XvfbEditModifierPage";
        ASSERT_TRUE(controller.initWindowSystem(setup));
        EditPageWindow page;
        page.open(controller);
        while (controller.hasPendingMessages())
            (void)controller.processMessage(0);
        page.window->paint();
        EXPECT_EQ(xvfbharness::differing(*headless.screenImage(page.window->nativeWindow()), *shot), 0);
    }
}

} // namespace xvfb_editmodifierpage_test
