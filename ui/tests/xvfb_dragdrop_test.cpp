// A drag in progress over a document window, its text feedback drawn into the window, shown
// through SDL2 on a virtual X server of its own: the screenshot equals the back buffer, and the same
// scene on the headless display shows the same pixels. Skipped where Xvfb or xwd is missing.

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

#include "platform/clock.h"
#include "platform/display.h"
#include "platform/process.h"
#include "ui/draw/udrawportonscreen.h"
#include "ui/view/uview.h"
#include "ui/window/ucontroller.h"
#include "ui/window/udocwindow.h"
#include "ui/window/udragpack.h"
#include "xvfbharness.h"

namespace xvfb_dragdrop_test {

using platform::Point;
using platform::Rect;

constexpr int32_t kScreenWidth = 1280;
constexpr int32_t kScreenHeight = 1024;

// A target that accepts every drag and gives it text feedback as the drag enters.
class DragScene : public UView {
public:
    explicit DragScene(const Rect& frame) : UView(frame) {}
    bool dragEnter(const Orvantide::Point&, UDragPack* pack) override
    {
        pack->setFeedback(std::make_unique<UDragTextFeedback>("2 events\nto Audio 1"));
        return true;
    }
    bool dragOver(const Orvantide::Point&, UDragPack*) override { return true; }
};

// The screen device draws into our one window's back buffer and presents it.
platform::Display* s_dragDisplay = nullptr;
platform::WindowId s_dragWindow = 0;

std::vector<UScreenBuffer> dragSceneBuffers()
{
    platform::Surface* buffer = s_dragDisplay->backBuffer(s_dragWindow);
    const Rect rect = s_dragDisplay->windowRect(s_dragWindow);
    return {{platform::PixelView(*buffer), {rect.x, rect.y}}};
}

void presentDragScene()
{
    (void)s_dragDisplay->present(s_dragWindow);
}

// Opens the window, paints it, and moves a drag to a point of it: the pack stays in progress.
struct DragInProgress {
    std::unique_ptr<UDocWindow> window;
    Orvantide::IPtr<UDragPack> pack;
    int32_t feedbackPixels = 0;   // pixels the feedback changed

    void run(UController& controller, platform::Display& display, const std::function<void()>& settle)
    {
        window = std::make_unique<UDocWindow>(Rect{60, 60, 320, 200}, UWindow::kStyleSizeStored, "Drag");
        window->addView(new DragScene({20, 20, 280, 160}));
        ASSERT_TRUE(window->open());
        settle();
        window->paint();
        s_dragDisplay = &display;
        s_dragWindow = window->nativeWindow();
        UScreenDrawDevice::setBufferProvider(&dragSceneBuffers, &presentDragScene);
        const Rect client = display.windowRect(window->nativeWindow());
        const platform::Surface before = *display.backBuffer(window->nativeWindow());
        pack = Orvantide::IPtr<UDragPack>::adopt(new UDragPack(nullptr, nullptr, 0));
        pack->enterWindow(window.get());
        pack->trackDrag({client.x + 120, client.y + 110});
        const platform::Surface& after = *display.backBuffer(window->nativeWindow());
        for (int32_t y = 0; y < after.height(); ++y)
            for (int32_t x = 0; x < after.width(); ++x)
                feedbackPixels += after.pixel(x, y) != before.pixel(x, y);
        (void)controller;
    }
    ~DragInProgress()
    {
        if (pack)
            pack->endTracking();
        UScreenDrawDevice::setBufferProvider(nullptr, nullptr);
    }
};

TEST(XvfbDragDrop, ADragWithItsFeedbackShowsAsHeadless)
{
    if (!std::filesystem::exists(xvfbharness::kXvfb) || !std::filesystem::exists(xvfbharness::kXwd))
        GTEST_SKIP() << "Xvfb or xwd is not installed";
    const xvfbharness::TemporaryFolder dumps("ws-xvfbdnd");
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
        setup.displayName = "XvfbDragDrop";
        ASSERT_TRUE(controller.initWindowSystem(setup));
        DragInProgress drag;
        drag.run(controller, *display, [&] {
            for (int i = 0; i < 30; ++i)
                (void)controller.processMessage(10);
        });
        ASSERT_TRUE(drag.pack->isAccepted());
        EXPECT_GT(drag.feedbackPixels, 100) << "the text feedback is drawn in the window";
        // No message is taken now: a repaint would take the feedback away on this side only.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        shot = xvfbharness::dumpWindow(display->x11Handles(drag.window->nativeWindow()).window, folder + "/drag.xwd");
        ASSERT_TRUE(shot);
        EXPECT_EQ(xvfbharness::differing(*display->backBuffer(drag.window->nativeWindow()), *shot), 0);
    }
    {
        platform::ManualClock clock{0};
        platform::HeadlessDisplay headless(clock, {{0, 0, kScreenWidth, kScreenHeight}});
        UController controller(headless, UController::kTopLevel);
        UController::Setup setup;
        setup.displayName = "XvfbDragDrop";
        ASSERT_TRUE(controller.initWindowSystem(setup));
        DragInProgress drag;
        drag.run(controller, headless, [&] {
            while (controller.hasPendingMessages())
                (void)controller.processMessage(0);
        });
        ASSERT_TRUE(drag.pack->isAccepted());
        EXPECT_EQ(xvfbharness::differing(*headless.screenImage(drag.window->nativeWindow()), *shot), 0);
    }
}

} // namespace xvfb_dragdrop_test
