#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/clock.h"
#include "platform/display.h"
#include "ui/window/ucontroller.h"
#include "ui/window/uwindow.h"

namespace inputservices_test {

constexpr int64_t kMsNs = 1000000;

class InputServices : public ::testing::Test {
protected:
    InputServices() : display(clock), controller(display)
    {
        platform::WindowOptions options;
        options.rect = {0, 0, 400, 300};   // client and screen coordinates agree
        native = display.createWindow(options);
        window = std::make_unique<UWindow>(options.rect, 0u, "Input");
        window->setNativeWindow(native);
        controller.desktop().add(window.get(), UDesktop::kDocument);
        EXPECT_TRUE(window->open());
    }
    void inject(platform::EventType type, platform::Point at)
    {
        platform::DisplayEvent event;
        event.type = type;
        event.window = native;
        event.mouse.position = at;
        event.mouse.button = type == platform::EventType::MouseMove ? platform::MouseButton::None : platform::MouseButton::Left;
        ASSERT_TRUE(display.injectEvent(event));
    }
    // A press at (100, 100) as the loop takes it.
    void press()
    {
        inject(platform::EventType::MouseDown, {100, 100});
        (void)controller.processMessage(0);
        ASSERT_EQ(controller.lastPressPosition(), (platform::Point{100, 100}));
    }

    platform::ManualClock clock;
    platform::HeadlessDisplay display;
    UController controller;
    platform::WindowId native = 0;
    std::unique_ptr<UWindow> window;
};

TEST_F(InputServices, DragStartsBeyondTwoPixels)
{
    struct Row {
        platform::Point moveTo;
        bool drag;
    };
    const Row rows[] = {
        {{101, 101}, false}, {{98, 98}, false},   // inside the square: the release ends it
        {{102, 100}, true}, {{100, 102}, true}, {{97, 100}, true},
    };
    for (const Row& row : rows) {
        press();
        inject(platform::EventType::MouseMove, row.moveTo);
        inject(platform::EventType::MouseUp, row.moveTo);
        EXPECT_EQ(controller.isDragStart(), row.drag) << row.moveTo.x << "," << row.moveTo.y;
        while (controller.hasPendingMessages())
            (void)controller.processMessage(0);
        clock.advance(1000 * kMsNs);
    }
}

TEST_F(InputServices, DragDelayMustPassWithTheButtonHeld)
{
    // Leaving the square and letting go before the delay is no drag (without a delay it is).
    controller.setDragDelay(100);
    press();
    inject(platform::EventType::MouseMove, {120, 100});
    inject(platform::EventType::MouseUp, {120, 100});
    EXPECT_FALSE(controller.isDragStart());
}

TEST_F(InputServices, DoubleClickWithinThreePixelsAndTheTime)
{
    struct Row {
        platform::Point second;
        int64_t afterMs;
        bool doubleClick;
    };
    const Row rows[] = {
        {{100, 100}, 100, true}, {{103, 97}, 100, true}, {{104, 100}, 100, false},
        {{100, 100}, 500, true}, {{100, 100}, 501, false},
    };
    for (const Row& row : rows) {
        press();
        clock.advance(row.afterMs * kMsNs);
        inject(platform::EventType::MouseDown, row.second);
        EXPECT_EQ(controller.isDoubleClick(), row.doubleClick) << row.second.x << " after " << row.afterMs;
        // Decided once for the press.
        EXPECT_EQ(controller.isDoubleClick(), row.doubleClick);
        inject(platform::EventType::MouseUp, row.second);
        while (controller.hasPendingMessages())
            (void)controller.processMessage(0);
        clock.advance(1000 * kMsNs);
    }
}

TEST_F(InputServices, MoveAwayEndsTheDoubleClickWait)
{
    press();
    inject(platform::EventType::MouseMove, {130, 100});
    clock.advance(50 * kMsNs);
    inject(platform::EventType::MouseDown, {130, 100});
    EXPECT_FALSE(controller.isDoubleClick());
    // The press after the move is still queued for the loop.
    EXPECT_TRUE(controller.hasPendingMessages());
}

} // namespace inputservices_test
