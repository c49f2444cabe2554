#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "foundation/message/fdependencies.h"
#include "foundation/message/fmessage.h"
#include "foundation/message/fmessenger.h"
#include "foundation/object/cmclassinfo.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/settings.h"
#include "ui/dialog/ualerthandler.h"
#include "ui/window/umenubar.h"
#include "ui/window/iperiodiccallback.h"
#include "ui/window/ucontroller.h"
#include "ui/window/uframeplacement.h"
#include "ui/window/utimer.h"
#include "ui/window/uwindow.h"

namespace messageloop_test {

namespace {

constexpr int64_t kMs = 1000000;

// Writes what reaches it into a shared log.
class Recorder : public CmObject {
    CM_DECLARE_CLASS(Recorder, CmObject)
public:
    explicit Recorder(std::vector<std::string>* log = nullptr, std::string name = "") : m_log(log), m_name(std::move(name)) {}
    int32_t notify(FMessage& message) override
    {
        m_log->push_back(m_name + message.getName().getText());
        if (onNotify)
            onNotify(message);
        return 1;
    }
    void update(CmObject*, int32_t message) override { m_log->push_back(m_name + "notice " + std::to_string(message)); }
    std::function<void(FMessage&)> onNotify;

private:
    std::vector<std::string>* m_log;
    std::string m_name;
};

class LoggingBar : public UMenuBar {
public:
    explicit LoggingBar(std::vector<std::string>* log) : m_log(log) {}
    void update() override
    {
        UMenuBar::update();
        m_log->push_back("menu bar");
    }

private:
    std::vector<std::string>* m_log;
};

class EventWindow : public UWindow {
public:
    explicit EventWindow(std::vector<std::string>* log) : m_log(log) {}
    void handleEvent(const platform::DisplayEvent& event) override
    {
        m_log->push_back(event.type == platform::EventType::Paint ? "paint" : "input");
    }

private:
    std::vector<std::string>* m_log;
};

class LoopTest : public ::testing::Test {
protected:
    LoopTest() : display(clock), controller(display)
    {
        UController::Setup setup;
        setup.displayName = "Loop";
        EXPECT_TRUE(controller.initWindowSystem(setup));
        controller.setSleeper([this](int32_t ms) {
            sleeps.push_back(ms);
            clock.advance(ms * kMs);
        });
    }
    // Everything that waits now, without blocking.
    void drain()
    {
        while (controller.hasPendingMessages())
            (void)controller.processMessage(0);
    }

    platform::ManualClock clock{0};
    platform::HeadlessDisplay display;
    UController controller;
    std::vector<int32_t> sleeps;
    std::vector<std::string> log;
};

} // namespace

CM_CLASS_WITHOUT_RECORD(Recorder)

TEST_F(LoopTest, InputComesBeforePaint)
{
    EventWindow window(&log);
    platform::WindowOptions options;
    window.setNativeWindow(display.createWindow(options));
    ASSERT_TRUE(display.showWindow(window.nativeWindow(), platform::ShowState::Normal));
    drain(); // what showing made
    log.clear();
    controller.desktop().add(&window, UDesktop::kDocument);
    display.invalidateAll(window.nativeWindow());
    platform::DisplayEvent click;
    click.type = platform::EventType::MouseDown;
    click.window = window.nativeWindow();
    click.mouse.clicks = 1;
    ASSERT_TRUE(display.injectEvent(click));
    drain();
    EXPECT_EQ(log, (std::vector<std::string>{"input", "paint"}));
}

TEST_F(LoopTest, LateTimerIsDeliveredOnce)
{
    Recorder target(&log);
    UTimer* timer = controller.addTimer(&target, 7, 10);
    ASSERT_NE(timer->systemId(), 0u);
    UTimer* other = controller.addTimer(&target, 8, 10);
    EXPECT_GT(other->systemId(), timer->systemId()) << "identifiers grow";
    controller.removeTimer(other);
    clock.advance(100 * kMs);
    drain();
    EXPECT_EQ(log, (std::vector<std::string>{"Timer"}));
    // A removed timer's late event reaches nothing.
    controller.removeTimer(timer);
    clock.advance(100 * kMs);
    drain();
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(LoopTest, AfterEveryMessageNoticesPostedNoticesThenMenuBars)
{
    Recorder subject(&log, "subject ");
    Recorder dependent(&log);
    Recorder target(&log);
    auto* bar = new LoggingBar(&log);
    ASSERT_TRUE(FDependencies::instance()->addDependent(&subject, &dependent));
    target.onNotify = [&](FMessage&) {
        subject.deferChanged(2);
        controller.queueMenuBarUpdate(bar);
        controller.queueMenuBarUpdate(bar); // queued once
    };
    subject.deferChanged(1);
    FMessenger::instance()->post(&target, new FMessage("Posted"));
    display.postWakeup();
    (void)controller.processMessage(0);
    EXPECT_EQ(log, (std::vector<std::string>{"notice 1", "Posted", "notice 2", "menu bar"}));
    EXPECT_EQ(bar->updateCount(), 1);
    EXPECT_FALSE(bar->isUpdateQueued());
    (void)FDependencies::instance()->removeDependent(&subject, nullptr);
    bar->releaseReference();
}

TEST_F(LoopTest, ThrottledIdleStepsWithin5msSleep5ms)
{
    controller.onIdle(true);
    EXPECT_TRUE(sleeps.empty());
    clock.advance(2 * kMs);
    controller.onIdle(true); // next allowed at 10, 8 ms away
    EXPECT_EQ(sleeps, (std::vector<int32_t>{5}));
    clock.advance(20 * kMs);
    controller.onIdle(true);
    controller.onIdle(false); // unthrottled steps never sleep
    EXPECT_EQ(sleeps, (std::vector<int32_t>{5}));
    // The frame's 10 ms timer runs the throttled step.
    Recorder handler(&log);
    controller.addIdleHandler(&handler);
    clock.advance(10 * kMs);
    drain();
    EXPECT_EQ(log, (std::vector<std::string>{"Idle"}));
    controller.removeIdleHandler(&handler);
}

TEST_F(LoopTest, IdleHandlersRemovedOrAddedMidPass)
{
    Recorder a(&log, "a ");
    Recorder b(&log, "b ");
    Recorder c(&log, "c ");
    int64_t ticksSeen = -1;
    a.onNotify = [&](FMessage& message) {
        ticksSeen = message.getInt64Arg("CurrentTicks");
        controller.removeIdleHandler(&a);
        controller.addIdleHandler(&c);
    };
    struct Periodic : IPeriodicCallback {
        std::vector<std::string>* log;
        UController* controller;
        void onPeriodic() override
        {
            log->push_back("periodic");
            controller->removePeriodicCallback(this);
        }
    } periodic;
    periodic.log = &log;
    periodic.controller = &controller;
    controller.addIdleHandler(&a);
    controller.addIdleHandler(&b);
    ASSERT_TRUE(controller.addPeriodicCallback(&periodic));
    EXPECT_FALSE(controller.addPeriodicCallback(&periodic));
    clock.advance(42 * kMs);
    controller.onIdle(false);
    EXPECT_EQ(log, (std::vector<std::string>{"a Idle", "b Idle", "c Idle", "periodic"}));
    EXPECT_EQ(ticksSeen, 42);
    log.clear();
    controller.onIdle(false);
    EXPECT_EQ(log, (std::vector<std::string>{"b Idle", "c Idle"}));
    controller.removeIdleHandler(&b);
    controller.removeIdleHandler(&c);
}

TEST_F(LoopTest, DeferredReleasesHappenAtTheIdleStep)
{
    auto* object = new Recorder(&log);
    object->addReference();
    controller.deferRelease(object);
    EXPECT_EQ(object->getRefCount(), 2);
    controller.onIdle(false);
    EXPECT_EQ(object->getRefCount(), 1);
    object->releaseReference();
}

TEST_F(LoopTest, CloseRequestOfTheFrameAsksToQuit)
{
    platform::DisplayEvent close;
    close.type = platform::EventType::CloseRequest;
    close.window = controller.getFrameWindow();
    ASSERT_TRUE(display.injectEvent(close));
    EXPECT_FALSE(controller.processMessage(0));
    EXPECT_TRUE(controller.isQuitRequested());
}

TEST_F(LoopTest, ShutdownQueryClosesWindowsOrStaysWhenOneRefuses)
{
    struct Stubborn : UWindow {
        bool refuse = true;
        bool canClose() override { return !refuse; }
    } window;
    controller.desktop().add(&window, UDesktop::kDocument);
    platform::DisplayEvent query;
    query.type = platform::EventType::ShutdownQuery;
    ASSERT_TRUE(display.injectEvent(query));
    EXPECT_TRUE(controller.processMessage(0));
    EXPECT_EQ(controller.desktop().planeOf(&window), UDesktop::kDocument);
    window.refuse = false;
    ASSERT_TRUE(display.injectEvent(query));
    EXPECT_FALSE(controller.processMessage(0));
    EXPECT_EQ(controller.desktop().planeOf(&window), -1);
}

TEST_F(LoopTest, PostedNotificationShowsAnAlertOnTheUiThread)
{
    std::thread other([&] { controller.postNotification("Disk full"); });
    other.join();
    display.postWakeup();
    (void)controller.processMessage(0);
    ASSERT_FALSE(controller.alerts().shown().empty());
    EXPECT_EQ(controller.alerts().shown().back(), "Disk full");
}

TEST(StartModes, FrameShowQuitAndPlacementFollowTheMode)
{
    char pattern[] = "/tmp/ws-modes-XXXXXX";
    ASSERT_TRUE(::mkdtemp(pattern));
    const std::string folder = pattern;
    struct Case {
        int32_t mode;
        bool shown;
        bool closeQuits;
        bool placementUsed;
    };
    const Case cases[] = {
        {UController::kMdi, true, true, true},
        {UController::kTopLevel, false, true, true},
        {UController::kEmbedded, false, false, false},
    };
    for (const auto& c : cases) {
        platform::Settings store(folder + "/settings" + std::to_string(c.mode) + ".conf");
        UFramePlacement stored;
        stored.rect = {200, 100, 640, 480};
        ASSERT_TRUE(stored.write(store, "Software\\Orvantide\\Modes"));
        platform::ManualClock clock{0};
        platform::HeadlessDisplay display(clock);
        {
            UController controller(display, c.mode);
            UController::Setup setup;
            setup.displayName = "Modes";
            setup.store = &store;
            ASSERT_TRUE(controller.initWindowSystem(setup));
            const platform::WindowId frame = controller.getFrameWindow();
            EXPECT_EQ(display.showState(frame) != platform::ShowState::Hidden, c.shown) << c.mode;
            EXPECT_EQ(display.windowRect(frame) == stored.rect, c.placementUsed) << c.mode;
            ASSERT_TRUE(display.setWindowRect(frame, {300, 300, 500, 400}));
            platform::DisplayEvent close;
            close.type = platform::EventType::CloseRequest;
            close.window = frame;
            ASSERT_TRUE(display.injectEvent(close));
            while (controller.hasPendingMessages())
                (void)controller.processMessage(0);
            EXPECT_EQ(controller.isQuitRequested(), c.closeQuits) << c.mode;
        }
        const auto after = UFramePlacement::read(store, "Software\\Orvantide\\Modes");
        ASSERT_TRUE(after);
        EXPECT_EQ(after->rect == (platform::Rect{300, 300, 500, 400}), c.placementUsed) << c.mode;
    }
    std::filesystem::remove_all(folder);
}

} // namespace messageloop_test
