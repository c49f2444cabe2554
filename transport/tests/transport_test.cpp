#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/message/fmessenger.h"
#include "foundation/object/funknown.h"
#include "platform/clock.h"
#include "platform/thread.h"
#include "transport/time/irecord.h"
#include "transport/time/itransportdevicelink.h"
#include "transport/time/iwakeup.h"
#include "transport/time/tgtransport.h"
#include "transport/time/ttask.h"
#include "transport/time/twakeup.h"

namespace transport_test {

namespace {

constexpr int64_t kTickNs = 10'000'000;

TTime at(double seconds)
{
    return TTime(gSecondsDomain, seconds);
}

std::string format(const char* what, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%s %.2f", what, value);
    return text;
}

// Notes every notification; thread-safe, since the timer thread or other threads may send.
class Recorder : public ITransport, public IRecord {
public:
    explicit Recorder(double preroll = 0.0) : m_preroll(preroll) {}

    bool transportStarted() override { return note("started"); }
    bool transportStopped() override { return note("stopped"); }
    bool positionSet(const TTime& p) override { return note(format("positionSet", p.getSeconds())); }
    bool locatePrepare(const TTime& p) override { return note(format("locatePrepare", p.getSeconds())); }
    bool locateFinished() override { return note("locateFinished"); }
    bool cycleRangeChanged(const TTime& l, const TTime& r) override
    {
        return note(format("cycleRange", l.getSeconds()) + format("", r.getSeconds()));
    }
    bool positionJumped() override { return note("jumped"); }
    double getPrerollTime() override
    {
        if (m_logPreroll)
            note("preroll");
        return m_preroll;
    }
    void setTransportMode(Mode mode) override
    {
        ITransport::setTransportMode(mode);
        note(format("mode", static_cast<int32_t>(mode)));
    }
    void startRecording(double time) override { note(format("record", time)); }
    void stopRecording(double time) override { note(format("recordStop", time)); }

    bool note(const std::string& what)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_log.push_back(what);
        return true;
    }
    std::vector<std::string> take()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return std::exchange(m_log, {});
    }
    int32_t count(const std::string& what)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return static_cast<int32_t>(std::count(m_log.begin(), m_log.end(), what));
    }

    double m_preroll;
    bool m_logPreroll = false;
    std::mutex m_mutex;
    std::vector<std::string> m_log;
};

// Counts its calls and can remove its own task from within a call.
class Waker : public IWakeup {
public:
    void wakeup(int32_t tag, double time) override
    {
        m_calls.push_back({tag, time});
        if (m_removeSelf && m_engine && m_task) {
            EXPECT_TRUE(m_engine->removeTask(m_task));
            m_task = {};
        }
    }
    struct Call {
        int32_t tag;
        double time;
    };
    std::vector<Call> m_calls;
    TGTransport* m_engine = nullptr;
    TTaskHandle m_task;
    bool m_removeSelf = false;
};

// The engine on a manual clock, ticked by hand in 10 ms steps.
class ManualTransport : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_engine = Orvantide::IPtr<TGTransport>::adopt(new TGTransport);
        m_engine->setTimeSource(&m_clock);
        m_engine->startClock(false);
        m_engine->addListener(&m_recorder);
        m_engine->addRecordListener(&m_recorder);
    }
    void TearDown() override
    {
        m_engine->removeListener(&m_recorder);
        m_engine->removeRecordListener(&m_recorder);
        m_engine = {};
        if (FMessenger* messenger = FMessenger::instance())
            messenger->dispatchPosted();
    }

    void step(int32_t ticks = 1, int64_t ns = kTickNs)
    {
        for (int32_t i = 0; i < ticks; ++i) {
            m_clock.advance(ns);
            m_engine->stepClock();
        }
    }
    double clockSeconds() const { return m_clock.nanoseconds() / 1e9; }
    // Locates and starts, then ticks until the engine runs.
    void startAt(double position)
    {
        m_engine->positionSet(at(position));
        m_engine->transportStarted();
        for (int32_t i = 0; i < 200 && m_engine->getEngineState() != TGTransport::EngineState::kRunning; ++i)
            step();
        ASSERT_EQ(m_engine->getEngineState(), TGTransport::EngineState::kRunning);
    }

    platform::ManualClock m_clock{1'000'000'000'000};
    Orvantide::IPtr<TGTransport> m_engine;
    Recorder m_recorder;
};

TEST(TransportStart, LocatesWaitsOneLeadAndRuns)
{
    struct Case {
        double preroll;
        double lead;
    };
    const Case cases[] = {{0.0, 0.2}, {0.05, 0.2}, {0.5, 0.6}};
    for (const auto& c : cases) {
        // The engine goes first at the end of each pass, an early one included: it may still call
        // its listener and clock while it stops.
        platform::ManualClock clock(1'000'000'000'000);
        Recorder recorder(c.preroll);
        auto engine = Orvantide::IPtr<TGTransport>::adopt(new TGTransport);
        engine->setTimeSource(&clock);
        engine->startClock(false);
        engine->addListener(&recorder);
        const auto step = [&] {
            clock.advance(kTickNs);
            engine->stepClock();
        };

        const double before = engine->getClockTime();
        engine->transportStarted();
        EXPECT_EQ(engine->getRequestedState(), TGTransport::EngineState::kRunning);
        step();
        // Stopped: the start locates to where the engine stands first.
        EXPECT_EQ(recorder.take(), (std::vector<std::string>{"locatePrepare 0.00", "positionSet 0.00",
                                                             "locateFinished", "started"}))
            << c.preroll;
        EXPECT_EQ(engine->getEngineState(), TGTransport::EngineState::kWaiting);
        EXPECT_DOUBLE_EQ(engine->getLead(), c.lead);
        EXPECT_DOUBLE_EQ(engine->getStartClockTime(), before + c.lead);

        // Still waiting up to the start clock time, running once the clock has passed it.
        while (clock.nanoseconds() / 1e9 + 0.01 < engine->getStartClockTime() - 1e-9) {
            step();
            ASSERT_EQ(engine->getEngineState(), TGTransport::EngineState::kWaiting) << c.preroll;
        }
        step();
        step();
        EXPECT_EQ(engine->getEngineState(), TGTransport::EngineState::kRunning) << c.preroll;
        EXPECT_GT(engine->getPositionSeconds(), 0.0);
        engine->removeListener(&recorder);
    }
}

TEST_F(ManualTransport, QueuedLocatesCollapseIntoOneSequence)
{
    startAt(0.0);
    step(5);
    m_recorder.take();
    m_engine->positionSet(at(1.0));
    m_engine->positionSet(at(2.0));
    m_engine->positionSet(at(3.0));
    step();
    EXPECT_EQ(m_recorder.take(), (std::vector<std::string>{"stopped", "locatePrepare 3.00",
                                                           "positionSet 3.00", "locateFinished"}));
    EXPECT_EQ(m_engine->getPositionSeconds(), 3.0);
    EXPECT_EQ(m_engine->getEngineState(), TGTransport::EngineState::kLocated);
    EXPECT_FALSE(m_engine->hasPendingCommands());

    // Times that are no times are refused.
    EXPECT_FALSE(m_engine->positionSet(at(std::nan(""))));
    EXPECT_FALSE(m_engine->cycleRangeChanged(at(0.0), at(INFINITY)));
    EXPECT_FALSE(m_engine->hasPendingCommands());

    // Located at 3 with the cycle off: locating there again says nothing.
    m_engine->positionSet(at(3.0));
    step();
    EXPECT_TRUE(m_recorder.take().empty());
}

TEST_F(ManualTransport, AStopGivenAfterAStartHasTheLastWord)
{
    // Stopped: the start must locate first, and that must not move it behind the later stop.
    m_engine->transportStarted();
    m_engine->transportStopped();
    step();
    EXPECT_EQ(m_engine->getEngineState(), TGTransport::EngineState::kStopped);
    EXPECT_EQ(m_engine->getRequestedState(), TGTransport::EngineState::kStopped);
    EXPECT_FALSE(m_engine->hasPendingCommands());
    EXPECT_EQ(m_recorder.count("stopped"), 1);
}

TEST_F(ManualTransport, TheNineNotificationsInOrder)
{
    m_recorder.m_logPreroll = true;
    m_engine->setTransportMode(ITransport::Mode::kNormal);
    m_engine->cycleRangeChanged(at(1.0), at(1.5));
    m_engine->setCycle(true);
    m_engine->positionSet(at(1.0));
    step();
    m_engine->transportStarted();
    step();
    while (m_recorder.count("jumped") == 0)
        step();
    m_engine->transportStopped();
    step();
    const std::vector<std::string> expected = {
        "mode 0.00",
        "cycleRange 1.00 1.50",
        "cycleRange 1.00 1.50", // switching the cycle on sets the locators again
        "preroll",              // the stop before the locate takes the lead
        "locatePrepare 1.00",
        "positionSet 1.00",
        "locateFinished",
        "preroll",
        "started",
        "jumped",
        "preroll",
        "stopped",
    };
    EXPECT_EQ(m_recorder.take(), expected);
}

TEST_F(ManualTransport, CycleLapsAcrossALongStall)
{
    Waker waker;
    m_engine->cycleRangeChanged(at(1.0), at(2.0));
    m_engine->setCycle(true);
    startAt(1.0);
    EXPECT_TRUE(m_engine->isCycleEngaged());
    TTaskHandle task = m_engine->addTask(&waker, 7, 0.25, TTask::Kind::kSeconds);
    ASSERT_TRUE(task);
    step();
    m_recorder.take();
    waker.m_calls.clear();

    const double eternalBefore = m_engine->getEternalTime();
    step(1, 3'500'000'000); // one tick after 3.5 s of silence
    const double eternalAfter = m_engine->getEternalTime();
    EXPECT_NEAR(eternalAfter - eternalBefore, 3.5, 1e-9);
    // Every lap boundary crossed is a jump back to the left locator.
    const double projectBefore = 1.0 + std::fmod(eternalBefore - 1.0, 1.0);
    EXPECT_EQ(m_recorder.count("jumped"), static_cast<int32_t>(std::floor(projectBefore - 1.0 + 3.5)));
    EXPECT_NEAR(m_engine->getPositionSeconds(), 1.0 + std::fmod(projectBefore - 1.0 + 3.5, 1.0), 1e-9);
    // The running time went in steps of 10 ms, so the task kept its 0.25 s period.
    EXPECT_NEAR(static_cast<double>(waker.m_calls.size()), 3.5 / 0.25, 1.0);
    for (size_t i = 1; i < waker.m_calls.size(); ++i)
        EXPECT_NEAR(waker.m_calls[i].time - waker.m_calls[i - 1].time, 0.25, 0.0100001);
}

TEST_F(ManualTransport, PunchInAndOutRecordBetweenThePoints)
{
    m_engine->setPunchInPosition(at(0.5));
    m_engine->setPunchOutPosition(at(0.8));
    m_engine->setPunchIn(true);
    m_engine->setPunchOut(true);
    EXPECT_EQ(m_engine->countWakeups(), 2);
    startAt(0.0);
    m_recorder.take();
    while (m_engine->getEternalTime() < 1.0)
        step();
    EXPECT_EQ(m_recorder.take(), (std::vector<std::string>{"record 0.50", "recordStop 0.80"}));
    EXPECT_FALSE(m_engine->isRecording());
    // Standing wake-ups stay across a stop.
    m_engine->transportStopped();
    step();
    EXPECT_EQ(m_engine->countWakeups(), 2);
}

TEST_F(ManualTransport, PunchOutDoesNotEndACycleTake)
{
    m_engine->cycleRangeChanged(at(0.0), at(1.0));
    m_engine->setCycle(true);
    m_engine->setPunchInPosition(at(0.2));
    m_engine->setPunchOutPosition(at(0.4));
    m_engine->setPunchIn(true);
    m_engine->setPunchOut(true);
    startAt(0.0);
    while (m_engine->getPositionSeconds() < 0.6)
        step();
    EXPECT_TRUE(m_engine->isRecording());
    // Recording: the cycle switch stays as it is.
    m_engine->setCycle(false);
    EXPECT_TRUE(m_engine->isCycleOn());
    m_engine->transportStopped();
    step();
    EXPECT_FALSE(m_engine->isRecording());
}

TEST_F(ManualTransport, StopTimeStopsAndLocatesThere)
{
    m_engine->setStopTime(1.0, true);
    startAt(0.0);
    while (m_engine->getEngineState() == TGTransport::EngineState::kRunning)
        step();
    EXPECT_EQ(m_engine->getEngineState(), TGTransport::EngineState::kStopped);
    EXPECT_EQ(m_engine->getRequestedState(), TGTransport::EngineState::kLocated);
    EXPECT_LE(m_engine->getEternalTime(), 1.0 + 0.0100001);
    EXPECT_TRUE(m_engine->hasPendingCommands());
    EXPECT_EQ(m_engine->getStopTime(), -1.0);
    m_recorder.take();
    step();
    EXPECT_EQ(m_engine->getPositionSeconds(), 1.0);
    EXPECT_EQ(m_engine->getEngineState(), TGTransport::EngineState::kLocated);
    EXPECT_EQ(m_recorder.take(),
              (std::vector<std::string>{"locatePrepare 1.00", "positionSet 1.00", "locateFinished"}));
}

TEST_F(ManualTransport, ResynchroniseResumesWherePlaybackWouldHaveBeen)
{
    startAt(0.0);
    step(50);
    const double p0 = m_engine->getPositionSeconds();
    const double c0 = m_engine->getClockTime();
    const double lead = m_engine->getLead();
    m_recorder.take();
    m_engine->resynchronise();
    step();
    EXPECT_EQ(m_recorder.take(),
              (std::vector<std::string>{"stopped", format("locatePrepare", p0 + lead),
                                        format("positionSet", p0 + lead), "locateFinished", "started"}));
    while (m_engine->getEngineState() != TGTransport::EngineState::kRunning)
        step();
    step(5);
    // Position and clock keep their old relation, as if nothing had happened.
    EXPECT_NEAR(m_engine->getPositionSeconds() - p0, m_engine->getClockTime() - c0, 0.0100001);
}

TEST_F(ManualTransport, TimeTaskFiresAtOnceThenEveryInterval)
{
    startAt(0.0);
    step(3);
    Waker waker;
    TTaskHandle task = m_engine->addTask(&waker, 3, 0.25, TTask::Kind::kSeconds);
    ASSERT_TRUE(task);
    step();
    ASSERT_EQ(waker.m_calls.size(), 1u);
    const double first = waker.m_calls[0].time;
    while (m_engine->getEternalTime() < first + 0.76)
        step();
    ASSERT_EQ(waker.m_calls.size(), 4u);
    for (size_t i = 1; i < 4; ++i)
        EXPECT_NEAR(waker.m_calls[i].time, first + 0.25 * i, 1e-9);
    EXPECT_TRUE(m_engine->removeTask(task));
    EXPECT_FALSE(m_engine->removeTask(TTaskHandle{}));
    EXPECT_FALSE(m_engine->addTask(&waker, 0, 0.0));
}

TEST_F(ManualTransport, ATaskRemovedInItsOwnCallIsNotCalledAgain)
{
    Waker self;
    self.m_engine = m_engine.get();
    self.m_removeSelf = true;
    Waker other;
    self.m_task = m_engine->addTask(&self, 1, 0.01, TTask::Kind::kSeconds, true);
    ASSERT_TRUE(m_engine->addTask(&other, 2, 0.01, TTask::Kind::kSeconds, true));
    step(5);
    EXPECT_EQ(self.m_calls.size(), 1u);
    EXPECT_GE(other.m_calls.size(), 4u); // the walk went on past the removed task
    EXPECT_EQ(m_engine->countTasks(), 1);
}

TEST_F(ManualTransport, OneShotWakeupsFireOnceAndGoAtStop)
{
    Waker waker;
    TWakeupHandle once = m_engine->addWakeup(&waker, 1, 0.3, true);
    TWakeupHandle standing = m_engine->addWakeup(&waker, 2, 0.3, false);
    TWakeupHandle late = m_engine->addWakeup(&waker, 3, 50.0, true);
    ASSERT_TRUE(once && standing && late);
    startAt(0.0);
    while (m_engine->getEternalTime() < 0.5)
        step();
    ASSERT_EQ(waker.m_calls.size(), 2u);
    EXPECT_EQ(waker.m_calls[0].tag, 1);
    EXPECT_EQ(waker.m_calls[1].tag, 2);
    EXPECT_EQ(m_engine->countWakeups(), 2);
    m_engine->transportStopped();
    step();
    EXPECT_EQ(m_engine->countWakeups(), 1);     // the late one-shot went with the stop
    EXPECT_FALSE(m_engine->removeWakeup(once)); // fired and gone: a stale handle
    EXPECT_TRUE(m_engine->removeWakeup(standing));
    EXPECT_EQ(m_engine->countWakeups(), 0);
}

TEST_F(ManualTransport, OfflineModeRunsCommandsAtOnceAndAdvancesByHand)
{
    m_engine->setTransportMode(ITransport::Mode::kOffline);
    m_recorder.take();
    m_engine->positionSet(at(2.0));
    EXPECT_FALSE(m_engine->hasPendingCommands());
    EXPECT_EQ(m_recorder.take(),
              (std::vector<std::string>{"locatePrepare 2.00", "positionSet 2.00", "locateFinished"}));
    m_engine->transportStarted();
    EXPECT_EQ(m_recorder.take(), (std::vector<std::string>{"started"}));
    const double position = m_engine->getPositionSeconds();
    step(10); // ticks do nothing offline
    EXPECT_EQ(m_engine->getPositionSeconds(), position);

    Waker waker;
    ASSERT_TRUE(m_engine->addTask(&waker, 5, 0.5, TTask::Kind::kSeconds));
    m_engine->advanceTo(4.0);
    EXPECT_DOUBLE_EQ(m_engine->getPositionSeconds(), 4.0);
    EXPECT_EQ(m_engine->getClockTime(), m_engine->getEternalTime());
    EXPECT_EQ(waker.m_calls.size(), 4u);
    EXPECT_FALSE(m_engine->startRecording(4.0));
    m_engine->setTransportMode(ITransport::Mode::kNormal);
}

// What the user interface's side of the transport device does: it needs the window system's lock.
class UiDevice : public ITransportDeviceLink {
public:
    bool isRecordAtStart() override { return false; }
    void clearPrerolling() override
    {
        std::lock_guard<std::recursive_mutex> lock(m_windowLock);
        m_clearThread = platform::currentThreadId();
        ++m_clears;
    }
    double getDisplayedTime() override { return 0.0; }
    void displayFormatChanged() override {}

    std::recursive_mutex m_windowLock;
    std::atomic<int32_t> m_clearThread{0};
    std::atomic<int32_t> m_clears{0};
};

TEST(TransportThreads, TimerThreadNeverWaitsForTheWindowSystem)
{
    UiDevice device;
    Recorder recorder;
    auto engine = Orvantide::IPtr<TGTransport>::adopt(new TGTransport);
    engine->setDeviceLink(&device);
    engine->addRecordListener(&recorder);
    engine->startClock(true);
    engine->positionSet(at(0.0));
    ASSERT_TRUE(engine->waitForCommands());

    {
        // The user-interface thread holds the window system's lock and waits for the engine.
        std::lock_guard<std::recursive_mutex> uiLock(device.m_windowLock);
        engine->transportStarted();
        engine->requestStartRecording();
        EXPECT_TRUE(engine->waitForCommands());
        EXPECT_TRUE(engine->isRecording());
        EXPECT_EQ(recorder.count("record 0.00"), 1);
        engine->lockEngine(); // no tick holds it waiting for the window system either
        engine->unlockEngine();
        EXPECT_EQ(device.m_clears.load(), 0);
    }
    // What the device must do reaches it on the user-interface thread.
    FMessenger::instance()->dispatchPosted();
    EXPECT_GE(device.m_clears.load(), 1);
    EXPECT_EQ(device.m_clearThread.load(), platform::currentThreadId());

    engine->stopClock();
    engine->setDeviceLink(nullptr);
    engine->removeRecordListener(&recorder);
}

TEST(TransportThreads, CommandsFromSeveralThreads)
{
    Recorder recorder;
    auto engine = Orvantide::IPtr<TGTransport>::adopt(new TGTransport);
    engine->addListener(&recorder);
    engine->startClock(true);

    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int32_t t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            while (!go.load())
                std::this_thread::yield();
            Waker waker;
            for (int32_t i = 0; i < 200; ++i) {
                switch ((i + t) % 5) {
                case 0:
                    engine->transportStarted();
                    break;
                case 1:
                    engine->transportStopped();
                    break;
                case 2:
                    engine->positionSet(at(0.1 * t + 0.001 * i));
                    break;
                case 3:
                    engine->cycleRangeChanged(at(1.0), at(2.0 + t));
                    break;
                default: {
                    // A task that may be running on the timer thread right now is removed.
                    TTaskHandle task = engine->addTask(&waker, t, 0.001, TTask::Kind::kSeconds, true);
                    std::this_thread::yield();
                    EXPECT_TRUE(engine->removeTask(task));
                }
                }
                (void)engine->getPositionSeconds();
                (void)engine->getEngineState();
            }
        });
    }
    go.store(true);
    for (auto& thread : threads)
        thread.join();

    engine->transportStopped();
    engine->positionSet(at(0.5));
    ASSERT_TRUE(engine->waitForCommands());
    EXPECT_EQ(engine->getEngineState(), TGTransport::EngineState::kLocated);
    EXPECT_EQ(engine->getPositionSeconds(), 0.5);
    EXPECT_EQ(engine->countTasks(), 0);
    engine->stopClock();
    engine->removeListener(&recorder);
}

} // namespace

}  // namespace transport_test
