// UI event handlers: the collection's routing of mouse movement, presses and releases to the
// handlers of the views concerned, the one running handler per view, the animation and script
// handlers, and the inert states (disabled collection, modal window elsewhere).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/object/funknown.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/events.h"
#include "ui/control/uanimation.h"
#include "ui/control/uieventcollection.h"
#include "ui/draw/ubitmapkinds.h"
#include "ui/window/ucontroller.h"
#include "ui/window/udesktop.h"
#include "ui/window/uwindow.h"
#include "ui/window/uwindowmessages.h"

namespace uieventhandlers_test {

using Orvantide::IPtr;

constexpr int64_t kMs = 1000000;

// Writes "<name> start" and "<name> stop now|end" into a shared log.
class Probe : public UIEventHandler {
public:
    Probe(std::vector<std::string>& log, std::string name) : m_log(log), m_name(std::move(name)) {}
    void start() override { m_log.push_back(m_name + " start"); }
    void stop(bool now) override { m_log.push_back(m_name + (now ? " stop now" : " stop end")); }

private:
    std::vector<std::string>& m_log;
    std::string m_name;
};

// Ends after a number of steps.
class Steps : public UAnimation {
public:
    Steps(CmObject* view, int32_t steps) : UAnimation(view, 10), m_left(steps) {}
    bool step() override { return --m_left > 0; }

private:
    int32_t m_left;
};

class EventHandlers : public ::testing::Test {
protected:
    EventHandlers() : display(clock, {{0, 0, 1280, 800}}), controller(display, UController::kTopLevel)
    {
        UController::Setup setup;
        setup.displayName = "EventHandlers";
        EXPECT_TRUE(controller.initWindowSystem(setup));
        window = IPtr<UWindow>::adopt(new UWindow({0, 0, 300, 200}, 0));
        a = addView(URect(10, 10, 60, 60));
        b = addView(URect(100, 10, 150, 60));
        events.setEnabled(true);
    }
    ~EventHandlers() override
    {
        events.setEnabled(false);
        window = nullptr;
    }

    UView* addView(const URect& frame, UView* parent = nullptr)
    {
        auto* view = new UView(frame, nullptr);
        EXPECT_TRUE((parent ? parent : window.get())->addView(view));
        return view;
    }
    IPtr<Probe> probe(const std::string& name) { return IPtr<Probe>::adopt(new Probe(log, name)); }
    void handle(UView* view, int32_t event, const std::string& name)
    {
        EXPECT_TRUE(events.setHandler(view, event, probe(name).get()));
    }
    void drain()
    {
        while (controller.hasPendingMessages())
            (void)controller.processMessage(0);
    }

    platform::ManualClock clock{0};
    platform::HeadlessDisplay display;
    UController controller;
    UIEventCollection& events = UIEventCollection::instance();
    IPtr<UWindow> window;
    UView* a = nullptr;
    UView* b = nullptr;
    std::vector<std::string> log;
};

TEST_F(EventHandlers, LeavingAForBRunsEventOneOnA)
{
    handle(a, UIEventCollection::kMouseEnter, "A enter");
    handle(a, UIEventCollection::kMouseLeave, "A leave");
    events.mouseMoved(*window, {20, 20});
    events.mouseMoved(*window, {30, 30}); // still A: nothing new
    events.mouseMoved(*window, {110, 20});
    EXPECT_EQ(log, (std::vector<std::string>{"A enter start", "A enter stop now", "A leave start"}));
    EXPECT_EQ(events.getHoveredView(), b);
    // B has no handlers, so no entry is hovered: moving on starts nothing.
    events.mouseMoved(*window, {250, 150});
    EXPECT_EQ(log.size(), 3u);
}

TEST_F(EventHandlers, TheWindowsMouseReportsReachTheCollection)
{
    handle(a, UIEventCollection::kMouseEnter, "A enter");
    platform::DisplayEvent moved;
    moved.type = platform::EventType::MouseMove;
    moved.mouse.position = {20, 20};
    (void)UWindowMessages::handle(*window, moved);
    EXPECT_EQ(log, (std::vector<std::string>{"A enter start"}));
}

TEST_F(EventHandlers, NothingFiresWhileDisabledOrUnderAModalWindowElsewhere)
{
    handle(a, UIEventCollection::kMouseEnter, "A enter");
    handle(a, UIEventCollection::kMouseDown, "A press");
    events.setEnabled(false);
    events.mouseMoved(*window, {20, 20});
    events.mouseDown(*window, {20, 20});
    EXPECT_FALSE(events.triggerEvent(a, UIEventCollection::kMouseDown));
    EXPECT_TRUE(log.empty());

    events.setEnabled(true);
    auto modal = IPtr<UWindow>::adopt(new UWindow({0, 0, 100, 100}, 0));
    controller.desktop().add(modal.get(), UDesktop::kModal);
    events.mouseMoved(*window, {20, 20});
    events.mouseDown(*window, {20, 20});
    EXPECT_TRUE(log.empty());
    (void)controller.desktop().remove(modal.get());

    events.mouseDown(*window, {20, 20});
    EXPECT_EQ(log, (std::vector<std::string>{"A press start"}));
}

TEST_F(EventHandlers, PressesGoToTheDeepestShownViewWithHandlers)
{
    UView* inner = addView(URect(5, 5, 25, 25), a);
    handle(a, UIEventCollection::kMouseDown, "A press");
    events.mouseDown(*window, {20, 20}); // over inner, which has none
    handle(inner, UIEventCollection::kMouseDown, "inner press");
    events.mouseDown(*window, {20, 20});
    (void)inner->hide();
    events.mouseUp(*window, {20, 20}); // A has no release handler: the running one finishes its pass
    events.mouseDown(*window, {20, 20});
    EXPECT_EQ(log, (std::vector<std::string>{"A press start", "inner press start", "A press stop end",
                                             "A press start"}));
    log.clear();
    events.mouseUp(*window, {20, 20});
    EXPECT_EQ(log, (std::vector<std::string>{"A press stop end"}));
}

TEST_F(EventHandlers, TheSameHandlerAgainIsStartedAgainNotStopped)
{
    handle(a, UIEventCollection::kMouseDown, "A press");
    events.mouseDown(*window, {20, 20});
    events.mouseDown(*window, {20, 20});
    EXPECT_EQ(log, (std::vector<std::string>{"A press start", "A press start"}));
}

TEST_F(EventHandlers, AGoingViewTakesItsEntryWithIt)
{
    UView* gone = addView(URect(200, 100, 250, 150));
    handle(gone, UIEventCollection::kMouseEnter, "gone enter");
    events.mouseMoved(*window, {210, 110});
    ASSERT_TRUE(events.hasHandlers(gone));
    // The parent hands it back; the last reference goes.
    ASSERT_TRUE(window->removeView(gone));
    gone->releaseReference();
    EXPECT_FALSE(events.hasHandlers(gone));
    EXPECT_EQ(events.getHoveredView(), nullptr);
    // Moving on finds no hovered entry to leave.
    events.mouseMoved(*window, {20, 20});
    EXPECT_EQ(log, (std::vector<std::string>{"gone enter start"}));
}

TEST_F(EventHandlers, AnAnimationHandlerShowsItsFramesUntilItsPassEnds)
{
    auto animated = IPtr<UAnimatedBitmap>::adopt(new UAnimatedBitmap(nullptr));
    auto animation = IPtr<Steps>::adopt(new Steps(a, 3));
    auto executor = IPtr<UAnimationExecutor>::adopt(new UAnimationExecutor(animation.get(), animated.get()));
    ASSERT_TRUE(events.setHandler(a, UIEventCollection::kMouseDown, executor.get()));
    ASSERT_TRUE(events.triggerEvent(a, UIEventCollection::kMouseDown));
    EXPECT_TRUE(animation->isRunning());
    EXPECT_EQ(animated->getFrameDrawer(), animation.get());
    UIEventEntry* entry = executor->getEntry();
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->running(), executor.get());

    for (int32_t i = 0; i < 5; ++i) {
        clock.advance(10 * kMs);
        drain();
    }
    EXPECT_FALSE(animation->isRunning());
    EXPECT_EQ(animated->getFrameDrawer(), nullptr) << "the bitmap shows itself again";
    EXPECT_EQ(entry->running(), nullptr);
}

TEST_F(EventHandlers, AnotherEventCutsARunningAnimationAtOnce)
{
    auto animated = IPtr<UAnimatedBitmap>::adopt(new UAnimatedBitmap(nullptr));
    auto animation = IPtr<Steps>::adopt(new Steps(a, 100));
    auto executor = IPtr<UAnimationExecutor>::adopt(new UAnimationExecutor(animation.get(), animated.get()));
    ASSERT_TRUE(events.setHandler(a, UIEventCollection::kMouseDown, executor.get()));
    handle(a, UIEventCollection::kMouseUp, "A release");
    ASSERT_TRUE(events.triggerEvent(a, UIEventCollection::kMouseDown));
    ASSERT_TRUE(events.triggerEvent(a, UIEventCollection::kMouseUp));
    EXPECT_FALSE(animation->isRunning());
    EXPECT_TRUE(animation->isStopped());
    EXPECT_EQ(log, (std::vector<std::string>{"A release start"}));
}

TEST_F(EventHandlers, AScriptHandlerRunsItsScriptWithTheView)
{
    static std::vector<std::pair<std::string, UView*>> runs;
    runs.clear();
    UIScript::setRunner([](UIScript& script, UView* context) { runs.emplace_back(script.getText(), context); });
    auto script = IPtr<UIScript>::adopt(new UIScript("highlight()"));
    auto executor = IPtr<UIScriptExecutor>::adopt(new UIScriptExecutor(script.get(), b));
    ASSERT_TRUE(events.setHandler(b, UIEventCollection::kMouseUp, executor.get()));
    events.mouseUp(*window, {120, 20});
    UIScript::setRunner(nullptr);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].first, "highlight()");
    EXPECT_EQ(runs[0].second, b);
}

TEST_F(EventHandlers, EventNumbersOutsideTheSixAreRefused)
{
    for (int32_t event : {-1, 6, 1000})
        EXPECT_FALSE(events.setHandler(a, event, probe("x").get())) << event;
    EXPECT_FALSE(events.hasHandlers(a));
    EXPECT_FALSE(events.triggerEvent(a, UIEventCollection::kMouseDown));
}

} // namespace uieventhandlers_test
