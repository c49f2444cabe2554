#include <memory>

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/display.h"
#include "ui/draw/ucursor.h"
#include "ui/window/ucontroller.h"
#include "ui/window/ucursorview.h"
#include "ui/window/udesktop.h"
#include "ui/window/uwindow.h"

namespace cursorview_test {

class CursorViews : public ::testing::Test {
protected:
    CursorViews() : display(clock), controller(display)
    {
        platform::WindowOptions options;
        options.rect = {0, 0, 400, 300};   // client and screen coordinates agree
        native = display.createWindow(options);
        window = std::make_unique<UWindow>(options.rect, 0u, "Cursors");
        window->setNativeWindow(native);
        controller.desktop().add(window.get(), UDesktop::kDocument);
        EXPECT_TRUE(window->open());
    }
    void moveTo(platform::Point at)
    {
        platform::DisplayEvent event;
        event.type = platform::EventType::MouseMove;
        event.window = native;
        event.mouse.position = at;
        ASSERT_TRUE(display.injectEvent(event));
        while (controller.hasPendingMessages())
            (void)controller.processMessage(0);
    }

    platform::ManualClock clock;
    platform::HeadlessDisplay display;
    UController controller;
    platform::WindowId native = 0;
    std::unique_ptr<UWindow> window;
};

TEST_F(CursorViews, TheCursorShowsWhileTheMouseIsOverTheViewAndGoesWithIt)
{
    // Run under AddressSanitizer: a reference too few or too many is a use after free or a leak.
    UCursor* cursor = UCursor::getSystem(4);
    ASSERT_NE(cursor, nullptr);
    auto* view = new UCursorView({100, 100, 50, 50}, "beam", cursor);
    cursor->releaseReference();   // the view's reference keeps it
    window->addSubview(view);
    view->releaseReference();

    moveTo({120, 120});
    EXPECT_EQ(controller.cursorOwner(), view);
    ASSERT_NE(display.cursor(), nullptr);
    EXPECT_EQ(display.cursor(), &view->cursor()->cursor());
    moveTo({300, 250});
    EXPECT_EQ(display.cursor(), nullptr);   // the arrow outside
    moveTo({130, 140});
    EXPECT_EQ(controller.cursorOwner(), view);
    ASSERT_TRUE(window->removeSubview(view));   // the last reference to the view, then the cursor's
    EXPECT_EQ(controller.cursorOwner(), nullptr);
    EXPECT_EQ(display.cursor(), nullptr);
}

TEST_F(CursorViews, WithoutACursorTheViewTakesNoHoverForIt)
{
    auto* view = new UCursorView({100, 100, 50, 50}, "none", nullptr);
    window->addSubview(view);
    view->releaseReference();
    EXPECT_FALSE(view->updateCursor({10, 10}));
    moveTo({120, 120});
    EXPECT_EQ(controller.cursorOwner(), nullptr);
    EXPECT_EQ(display.cursor(), nullptr);
}

} // namespace cursorview_test
