// Tool tips: the per-window engine's timing and placement, and the collection that follows the
// mouse over views, on the headless display with a manual clock.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/display.h"
#include "foundation/value/ustringvalue.h"
#include "ui/view/uscheme.h"
#include "ui/view/uview.h"
#include "ui/window/ucontroller.h"
#include "ui/window/udocwindow.h"
#include "ui/window/utooltips.h"

namespace tooltips_test {

using platform::Point;
using platform::Rect;

constexpr int64_t kMs = 1000000;

class TipView : public UView {
public:
    TipView(const Rect& frame, const char* tip) : UView(frame) { setTooltip(tip); }
};

class Listener : public IToolTipListener {
public:
    void tipChanged(UView*, Point point, UView* tipView) override
    {
        points.push_back(point);
        views.push_back(tipView);
    }
    void tipCleared() override {}
    std::vector<Point> points;
    std::vector<UView*> views;
};

class ToolTips : public ::testing::Test {
protected:
    ToolTips() : display(clock, {{0, 0, 1280, 800}}), controller(display, UController::kTopLevel)
    {
        UController::Setup setup;
        setup.displayName = "Tips";
        EXPECT_TRUE(controller.initWindowSystem(setup));
        window = std::make_unique<UDocWindow>(Rect{100, 100, 400, 300}, 0, "Tips");
        EXPECT_TRUE(window->open());
        left = new TipView({10, 10, 100, 40}, "Volume");
        right = new TipView({200, 10, 100, 40}, "Pan\nleft to right");
        EXPECT_TRUE(window->addView(left));
        EXPECT_TRUE(window->addView(right));
        drain();
    }
    ~ToolTips() override { UToolTipCollection::instance().hideTip(); }

    void drain()
    {
        while (controller.hasPendingMessages())
            (void)controller.processMessage(0);
    }
    void wait(int32_t ms)
    {
        clock.advance(ms * kMs);
        drain();
    }
    void mouse(platform::EventType type, Point inWindow, uint32_t buttons = 0)
    {
        const Rect client = display.windowRect(window->nativeWindow());
        platform::DisplayEvent event;
        event.type = type;
        event.window = window->nativeWindow();
        event.mouse.position = inWindow;
        event.mouse.screen = {client.x + inWindow.x, client.y + inWindow.y};
        event.mouse.button = type == platform::EventType::MouseMove ? platform::MouseButton::None
                                                                    : platform::MouseButton::Left;
        event.mouse.buttons = buttons;
        display.setMousePosition(event.mouse.screen);
        ASSERT_TRUE(display.injectEvent(event));
        drain();
    }
    void move(Point inWindow) { mouse(platform::EventType::MouseMove, inWindow); }
    UToolTips& tips() { return window->toolTips(); }

    platform::ManualClock clock{0};
    platform::HeadlessDisplay display;
    UController controller;
    std::unique_ptr<UDocWindow> window;
    TipView* left = nullptr;
    TipView* right = nullptr;
};

TEST_F(ToolTips, ShowsAfterTheRestAndGoesAfterFiveSeconds)
{
    move({20, 20});
    wait(499);
    EXPECT_FALSE(tips().isTipShown()) << "not at 499 ms";
    wait(1);
    ASSERT_TRUE(tips().isTipShown()) << "at 500 ms";
    EXPECT_EQ(tips().shownText(), "Volume");
    EXPECT_EQ(display.windowKind(tips().tipWindow()), platform::WindowKind::Tooltip);
    const platform::WindowId owner = controller.getFrameWindow() ? controller.getFrameWindow() : window->nativeWindow();
    EXPECT_EQ(display.windowOwner(tips().tipWindow()), owner);
    wait(4999);
    EXPECT_TRUE(tips().isTipShown());
    wait(1);
    EXPECT_FALSE(tips().isTipShown()) << "gone at 5 s";
    // Spent until the pointer leaves the tool.
    move({22, 22});
    wait(600);
    EXPECT_FALSE(tips().isTipShown());
}

TEST_F(ToolTips, AMoveRestartsTheRestAndMovingInsideKeepsAShownTip)
{
    move({20, 20});
    wait(300);
    move({21, 20});
    wait(300);
    EXPECT_FALSE(tips().isTipShown()) << "the rest began again at the move";
    wait(200);
    ASSERT_TRUE(tips().isTipShown());
    const platform::WindowId shown = tips().tipWindow();
    move({60, 30});
    EXPECT_EQ(tips().tipWindow(), shown) << "same tool, same text: the tip stays";
    move({150, 30});
    EXPECT_FALSE(tips().isTipShown()) << "leaving the tool hides it";
}

TEST_F(ToolTips, LinesAreJoinedByCommasAndListenersGetPointAndView)
{
    Listener listener;
    UToolTipCollection::instance().addListener(&listener);
    move({210, 20});
    wait(500);
    ASSERT_TRUE(tips().isTipShown());
    EXPECT_EQ(tips().shownText(), "Pan,left to right");
    EXPECT_EQ(UToolTipCollection::instance().currentText(), "Pan\nleft to right");
    ASSERT_EQ(listener.views.size(), 1u);
    EXPECT_EQ(listener.views[0], right);
    EXPECT_EQ(listener.points[0], (Point{210, 20}));
    UToolTipCollection::instance().removeListener(&listener);
}

TEST_F(ToolTips, AClickOrAKeyHidesTheTip)
{
    move({20, 20});
    wait(500);
    ASSERT_TRUE(tips().isTipShown());
    mouse(platform::EventType::MouseDown, {20, 20}, 1);
    EXPECT_FALSE(tips().isTipShown());
    mouse(platform::EventType::MouseUp, {20, 20});

    move({210, 20});
    wait(500);
    ASSERT_TRUE(tips().isTipShown());
    platform::DisplayEvent key;
    key.type = platform::EventType::KeyDown;
    key.window = window->nativeWindow();
    key.key.record.character = 'a';
    ASSERT_TRUE(display.injectEvent(key));
    drain();
    EXPECT_FALSE(tips().isTipShown());
}

TEST_F(ToolTips, TheFocusedViewKeepsTheCurrentTip)
{
    move({20, 20});
    wait(500);
    ASSERT_TRUE(tips().isTipShown());
    right->setWantsFocus(true);
    controller.setFocusView(right);
    move({210, 20});
    EXPECT_EQ(UToolTipCollection::instance().currentView(), left);
    EXPECT_EQ(UToolTipCollection::instance().currentText(), "Volume");
    controller.setFocusView(nullptr);
}

TEST_F(ToolTips, ARemovedViewsTipGoesAtOnce)
{
    move({20, 20});
    wait(500);
    ASSERT_TRUE(tips().isTipShown());
    const platform::WindowId tip = tips().tipWindow();
    ASSERT_TRUE(window->removeView(left));
    EXPECT_FALSE(tips().isTipShown());
    EXPECT_FALSE(display.isWindow(tip));
    EXPECT_EQ(UToolTipCollection::instance().currentView(), nullptr);
    left->releaseReference();
    left = nullptr;
}

TEST_F(ToolTips, TheTipLiesBelowThePointerInsideTheWorkAreaInTheSchemeColours)
{
    display.setWorkAreas({{0, 0, 1280, 760}});
    move({20, 20});
    wait(500);
    ASSERT_TRUE(tips().isTipShown());
    const Rect tip = tips().tipRect();
    const Point mouse = display.mousePosition();
    EXPECT_EQ(tip.x, mouse.x);
    EXPECT_EQ(tip.y, mouse.y + UToolTips::kPointerHeight);
    const platform::Surface* image = display.screenImage(tips().tipWindow());
    ASSERT_NE(image, nullptr);
    const UScheme& scheme = UScheme::defaultScheme();
    EXPECT_EQ(image->pixel(tip.width - 3, tip.height / 2), scheme.brushColor(UScheme::kToolTipBackground));
    EXPECT_EQ(image->pixel(0, 0), scheme.brushColor(UScheme::kToolTipText)) << "the border";

    // Near the bottom right corner it turns above the pointer and stays inside.
    tips().hideTip();
    window->moveTo({1280 - 300, 760 - 60});
    drain();
    move({280, 40});
    wait(500);
    ASSERT_TRUE(tips().isTipShown());
    const Rect corner = tips().tipRect();
    EXPECT_LE(corner.right(), 1280);
    EXPECT_LE(corner.bottom(), 760);
    EXPECT_LT(corner.y, display.mousePosition().y);
}

// Bad input: texts that are huge or nothing but line feeds.
TEST_F(ToolTips, HugeTipsAreCutToTheWorkAreaAndLineFeedsAloneShowNothing)
{
    display.setWorkAreas({{0, 0, 1280, 760}});
    left->setTooltip(std::string(10 * 1024, 'W').c_str());
    move({20, 20});
    wait(500);
    ASSERT_TRUE(tips().isTipShown());
    EXPECT_LE(tips().tipRect().width, 1280);
    EXPECT_LT(tips().shownText().size(), 10u * 1024);
    EXPECT_EQ(tips().shownText().substr(tips().shownText().size() - 3), "...");

    move({150, 30});
    right->setTooltip("\n\n\n\n");
    move({210, 20});
    wait(600);
    EXPECT_FALSE(tips().isTipShown());
    EXPECT_EQ(UToolTipCollection::displayText("\r\n\n"), "");
    EXPECT_EQ(UToolTipCollection::displayText("a\r\nb\nc"), "a,b,c");
}

TEST_F(ToolTips, NoMonitorMeansNoTip)
{
    display.setMonitors({});
    drain();
    move({20, 20});
    wait(500);
    EXPECT_FALSE(tips().isTipShown());
}

TEST_F(ToolTips, TheDisplayPublishesTheTipAsATextValue)
{
    auto display1 = Orvantide::IPtr<UToolTipDisplay>::adopt(new UToolTipDisplay);
    auto watching = Orvantide::IPtr<UToolTipDisplay>::adopt(new UToolTipDisplay);
    watching->setWatchedView(left);
    ASSERT_EQ(display1->findValue("tipValue"), display1->tipValue());
    EXPECT_EQ(display1->findValue("other"), nullptr);
    EXPECT_TRUE(display1->isA("FController"));

    move({210, 20});
    EXPECT_STREQ(display1->tipValue()->getText().getText(), "Pan\nleft to right") << "the text, not the commas";
    EXPECT_TRUE(watching->tipValue()->getText().isEmpty()) << "another view than the watched one";
    move({20, 20});
    EXPECT_STREQ(display1->tipValue()->getText().getText(), "Volume");
    EXPECT_STREQ(watching->tipValue()->getText().getText(), "Volume");

    // The view goes: both forget it.
    ASSERT_TRUE(window->removeView(left));
    EXPECT_EQ(display1->tipView(), nullptr);
    EXPECT_TRUE(display1->tipValue()->getText().isEmpty());
    EXPECT_EQ(watching->tipView(), nullptr);
    left->releaseReference();
    left = nullptr;
}

} // namespace tooltips_test
