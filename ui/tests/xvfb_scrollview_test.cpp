// A window with a scroll view showing both bars, scrolled by copying pixels, drawn through SDL2 on a
// virtual X server of its own: the screenshot equals the window's back buffer and what the headless
// display shows of the same scene. Skipped where Xvfb or xwd is missing.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/display.h"
#include "platform/process.h"
#include "ui/control/uscrollview.h"
#include "ui/draw/udrawport.h"
#include "ui/view/uview.h"
#include "ui/window/ucontroller.h"
#include "ui/window/udocwindow.h"
#include "xvfbharness.h"

namespace xvfb_scrollview_test {

using platform::Point;
using platform::Rect;

constexpr int32_t kScreenWidth = 1280;
constexpr int32_t kScreenHeight = 1024;

// Rows in their own colours crossed by columns, so that any offset shows.
class StripedRows : public UView {
public:
    StripedRows() : UView(URect(0, 0, 1200, 4000), nullptr) {}
    void draw(UDrawPort& port, const platform::Rect& update) override
    {
        const int32_t first = std::max(0, update.y / 20);
        const int32_t last = std::min(getHeight() / 20, (update.y + update.height + 19) / 20);
        for (int32_t row = first; row < last; ++row) {
            port.fillRect({0, row * 20, getWidth(), 20}, platform::rgb(uint8_t(row * 37), uint8_t(row * 11 + 60), 200));
            for (int32_t x = (update.x / 50) * 50; x < update.x + update.width; x += 50)
                port.fillRect({x, row * 20 + 4, 10, 12}, platform::rgb(uint8_t(x / 5), 30, uint8_t(row)));
        }
    }
};

// A window with a framed scroll view, both bars, scrolled down and right by copying pixels.
struct ScrollScene {
    std::unique_ptr<UDocWindow> window;
    UScrollView* view = nullptr;

    void open()
    {
        window = std::make_unique<UDocWindow>(Rect{60, 60, 360, 260}, UWindow::kStyleSizeStored, "Scrolling");
        view = new UScrollView(URect(10, 10, 350, 250),
                               UScrollView::kHorizontalBar | UScrollView::kVerticalBar | UScrollView::kSunkenFrame,
                               new StripedRows);
        view->setScrollSteps(-1, 20);
        auto* container = new UView(URect(0, 0, 360, 260), nullptr);
        EXPECT_TRUE(container->addView(view));
        EXPECT_TRUE(window->addView(container));
        EXPECT_TRUE(window->open());
        window->setUpdateSuspended(false);
        window->paint();
    }
    void scroll()
    {
        view->setVerticalPosition(3);
        view->setHorizontalPosition(35);
        view->scrollByLine(2);
    }
};

TEST(XvfbScrollView, AScrolledViewWithBothBarsShowsAsHeadless)
{
    if (!std::filesystem::exists(xvfbharness::kXvfb) || !std::filesystem::exists(xvfbharness::kXwd))
        GTEST_SKIP() << "Xvfb or xwd is not installed";
    const xvfbharness::TemporaryFolder dumps("ws-xvfbscroll");
    ASSERT_FALSE(dumps.path().empty());
    const std::string& folder = dumps.path();
    xvfbharness::Screen screen(93, 103, kScreenWidth, kScreenHeight);
    ASSERT_TRUE(screen.start());
    xvfbharness::DisplayVariable variable(screen.name());

    std::optional<xvfbharness::Dump> shot;
    {
        std::string error;
        std::unique_ptr<platform::Display> display = platform::openSdlDisplay(error);
        ASSERT_TRUE(display) << error;
        UController controller(*display, UController::kTopLevel);
        UController::Setup setup;
        setup.displayName = "XvfbScrollView";
        ASSERT_TRUE(controller.initWindowSystem(setup));
        ScrollScene scene;
        scene.open();
        for (int i = 0; i < 30; ++i)
            (void)controller.processMessage(10);
        scene.scroll();
        EXPECT_GE(scene.view->copyScrollCount(), 3);
        for (int i = 0; i < 10; ++i)
            (void)controller.processMessage(10);
        shot = xvfbharness::dumpWindow(display->x11Handles(scene.window->nativeWindow()).window, folder + "/window.xwd");
        ASSERT_TRUE(shot);
        EXPECT_EQ(xvfbharness::differing(*display->backBuffer(scene.window->nativeWindow()), *shot), 0);
    }
    {
        platform::ManualClock clock{0};
        platform::HeadlessDisplay headless(clock, {{0, 0, kScreenWidth, kScreenHeight}});
        UController controller(headless, UController::kTopLevel);
        UController::Setup setup;
        setup.displayName = "XvfbScrollView";
        ASSERT_TRUE(controller.initWindowSystem(setup));
        ScrollScene scene;
        scene.open();
        while (controller.hasPendingMessages())
            (void)controller.processMessage(0);
        scene.scroll();
        while (controller.hasPendingMessages())
            (void)controller.processMessage(0);
        EXPECT_EQ(xvfbharness::differing(*headless.screenImage(scene.window->nativeWindow()), *shot), 0);
    }
}

} // namespace xvfb_scrollview_test
