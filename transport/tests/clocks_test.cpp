#include <atomic>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/message/fmessage.h"
#include "foundation/thread/fthread.h"
#include "platform/clock.h"
#include "platform/thread.h"
#include "transport/time/tclock.h"
#include "transport/time/treferenceclock.h"
#include "transport/time/ttimer.h"
#include "transport/time/ttransport.h"

namespace clocks_test {

namespace {

class CountingClock : public TClock {
public:
    explicit CountingClock(double period = 0.01, int32_t priority = 0) : TClock(period, false)
    {
        setPriority(priority);
    }
    void tick() override
    {
        ++m_ticks;
        std::string name = platform::threadName(platform::currentThreadId());
        std::lock_guard<std::mutex> guard(m_nameLock);
        m_threadName = std::move(name);
    }
    std::string threadName() const
    {
        std::lock_guard<std::mutex> guard(m_nameLock);
        return m_threadName;
    }
    std::atomic<int32_t> m_ticks{0};

private:
    // An idle message ticks the clock on the caller's thread while the timer thread may tick it too.
    mutable std::mutex m_nameLock;
    std::string m_threadName;
};

TEST(ReferenceClock, MapsThroughItsCorrespondingPair)
{
    const auto clock = Orvantide::IPtr<TReferenceClock>::adopt(new TReferenceClock);
    EXPECT_EQ(clock->toTransport(7.25), 7.25);
    EXPECT_EQ(clock->toReference(-3.0), -3.0);
    EXPECT_EQ(clock->setReference(5.0, 2.0), Orvantide::kResultOk);
    EXPECT_DOUBLE_EQ(clock->toTransport(6.5), 3.5);
    EXPECT_DOUBLE_EQ(clock->toReference(3.5), 6.5);

    void* face = nullptr;
    ASSERT_EQ(clock->queryInterface(Orvantide::IRefClock::iid, &face), Orvantide::kResultOk);
    const auto refClock =
        Orvantide::IPtr<Orvantide::IRefClock>::adopt(static_cast<Orvantide::IRefClock*>(face));
    EXPECT_DOUBLE_EQ(refClock->toTransport(5.0), 2.0);

    const auto copy = Orvantide::IPtr<CmObject>::adopt(clock->clone());
    EXPECT_DOUBLE_EQ(static_cast<TReferenceClock*>(copy.get())->toTransport(6.5), 3.5);
}

TEST(Clock, ChainsDependentClocksByDescendingPriority)
{
    CountingClock head(0.01, 100);
    CountingClock a(0.01, 5), b(0.01, 3), c(0.01, 5);
    EXPECT_TRUE(head.addClock(&a));
    EXPECT_TRUE(head.addClock(&b));
    EXPECT_TRUE(head.addClock(&c));
    std::vector<TClock*> chain;
    for (TClock* clock = head.getNextClock(); clock; clock = clock->getNextClock())
        chain.push_back(clock);
    EXPECT_EQ(chain, (std::vector<TClock*>{&a, &c, &b}));
    EXPECT_EQ(c.getPreviousClock(), &a);
    EXPECT_EQ(b.getPreviousClock(), &c);
}

TEST(Clock, IntervalSetsThePeriodAndANeverStartedClockHasNoTime)
{
    CountingClock clock;
    EXPECT_EQ(clock.getSystemTime(), 0.0);
    clock.setInterval(TTime(gSecondsDomain, 0.02));
    EXPECT_DOUBLE_EQ(clock.getPeriod(), 0.02);
    TTime interval(gSecondsDomain, 0.0);
    EXPECT_TRUE(clock.getInterval(interval));
    EXPECT_DOUBLE_EQ(interval.getSeconds(), 0.02);
}

TEST(Timer, SleepsTheTruncatedPeriodInMilliseconds)
{
    struct Case {
        double period;
        int32_t ms;
    };
    const Case cases[] = {{0.01, 10}, {0.0199, 19}, {0.02, 20}, {0.0004, 1}, {0.0, 1}};
    for (const auto& c : cases) {
        const auto timer = Orvantide::IPtr<TTimer>::adopt(new TTimer(nullptr, c.period));
        EXPECT_EQ(timer->getSleepMilliseconds(), c.ms) << c.period;
    }
}

TEST(Timer, StampsFromItsTimeSource)
{
    platform::ManualClock source(2'500'000'000);
    const auto timer = Orvantide::IPtr<TTimer>::adopt(new TTimer);
    EXPECT_EQ(timer->getSystemTime(), 0.0);
    timer->setTimeSource(&source);
    timer->stampSystemTime();
    EXPECT_DOUBLE_EQ(timer->getSystemTime(), 2.5);
}

TEST(Timer, TicksItsClockOnAThreadNamedTimerAndStopsOnce)
{
    CountingClock clock(0.005);
    EXPECT_TRUE(clock.start());
    TTimer* timer = clock.getTimer();
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isRunning());
    EXPECT_TRUE(timer->start()); // already running: nothing changes
    while (clock.m_ticks.load() < 5)
        Orvantide::threadSleep(1);
    EXPECT_TRUE(clock.stop());
    EXPECT_FALSE(timer->isRunning());
    const int32_t ticks = clock.m_ticks.load();
    EXPECT_TRUE(timer->stop()); // stopped: nothing changes
    Orvantide::threadSleep(20);
    EXPECT_EQ(clock.m_ticks.load(), ticks);
    EXPECT_EQ(clock.threadName(), "Timer");
    EXPECT_GT(clock.getSystemTime(), 0.0);
}

// A tick that hangs (a driver call that never returns) must not hang the thread that stops the
// timer: stop gives up after a second and says so; once the tick ends, stop joins the thread.
TEST(Timer, StopIsBoundedAndReportsATimerThatDoesNotStop)
{
    class StuckClock : public TClock {
    public:
        StuckClock() : TClock(0.005, false) {}
        void tick() override
        {
            m_inTick = true;
            while (!m_release.load())
                Orvantide::threadSleep(1);
            ++m_ticks;
        }
        std::atomic<bool> m_inTick{false};
        std::atomic<bool> m_release{false};
        std::atomic<int32_t> m_ticks{0};
    } clock;
    TTimer timer(&clock, 0.005);
    ASSERT_TRUE(timer.start());
    while (!clock.m_inTick.load())
        Orvantide::threadSleep(1);
    const int64_t start = platform::monotonicNanoseconds();
    EXPECT_FALSE(timer.stop());
    EXPECT_LT(platform::monotonicNanoseconds() - start, int64_t(5'000'000'000));
    clock.m_release = true;
    while (clock.m_ticks.load() == 0)
        Orvantide::threadSleep(1);
    EXPECT_TRUE(timer.stop());
    EXPECT_FALSE(timer.isRunning());
    EXPECT_EQ(clock.m_ticks.load(), 1); // asked to stop, it ticked no more
}

TEST(Timer, IdleMessageTicksTheMostRecentTimer)
{
    CountingClock clock;
    platform::ManualClock source(1'000'000'000);
    auto* timer = new TTimer(&clock, 0.01);
    timer->setTimeSource(&source);
    clock.setTimer(Orvantide::IPtr<TTimer>::adopt(timer));
    ASSERT_TRUE(clock.start());
    EXPECT_EQ(TTimer::mostRecent(), timer);
    FMessage idle("Idle");
    source.set(4'000'000'000);
    EXPECT_EQ(timer->notify(idle), 1);
    EXPECT_GE(clock.m_ticks.load(), 1);
    EXPECT_DOUBLE_EQ(timer->getSystemTime(), 4.0); // stamped from the timer's own source
    clock.stop();
}

TEST(Clock, ACopySharesTheTimerWithoutOwningIt)
{
    const auto original = Orvantide::IPtr<CountingClock>::adopt(new CountingClock);
    ASSERT_TRUE(original->start());
    auto copy = Orvantide::IPtr<CmObject>::adopt(original->clone());
    ASSERT_NE(copy.get(), nullptr);
    EXPECT_EQ(static_cast<TClock*>(copy.get())->getTimer(), original->getTimer());
    // Destroying the copy must leave the original's timer alone.
    copy = {};
    EXPECT_TRUE(original->getTimer()->isRunning());
    original->stop();
}

// --- notifications

class Listener : public ITransport {
public:
    explicit Listener(std::vector<std::string>* log = nullptr, double preroll = 0.0, const char* name = "")
        : m_log(log), m_preroll(preroll), m_name(name)
    {
    }
    bool transportStarted() override { return note("started"); }
    bool transportStopped() override { return note("stopped"); }
    bool positionSet(const TTime&) override { return note("positionSet"); }
    bool cycleRangeChanged(const TTime&, const TTime&) override { return note("cycleRange"); }
    double getPrerollTime() override { return m_preroll; }
    void setTransportMode(Mode mode) override
    {
        m_modeSeenByTransport = m_owner ? static_cast<int32_t>(m_owner->getTransportMode()) : -1;
        ITransport::setTransportMode(mode);
        note("mode");
    }
    bool note(const char* what)
    {
        if (m_log)
            m_log->push_back(std::string(m_name) + what);
        return true;
    }

    std::vector<std::string>* m_log;
    double m_preroll;
    const char* m_name;
    TTransport* m_owner = nullptr;
    int32_t m_modeSeenByTransport = -1;
};

TEST(TransportNotifications, WithoutListenersEverythingAnswersTrueAndNoPreroll)
{
    const auto transport = Orvantide::IPtr<TTransport>::adopt(new TTransport);
    const TTime zero(gSecondsDomain, 0.0);
    EXPECT_EQ(transport->getPrerollTime(), 0.0);
    EXPECT_TRUE(transport->transportStarted());
    EXPECT_TRUE(transport->transportStopped());
    EXPECT_TRUE(transport->positionSet(zero));
    EXPECT_TRUE(transport->locatePrepare(zero));
    EXPECT_TRUE(transport->locateFinished());
    EXPECT_TRUE(transport->cycleRangeChanged(zero, zero));
    EXPECT_TRUE(transport->positionJumped());
    transport->setTransportMode(ITransport::Mode::kPreview);
    EXPECT_EQ(transport->getTransportMode(), ITransport::Mode::kPreview);
    EXPECT_EQ(transport->getPosition().getSeconds(), 0.0);
}

TEST(TransportNotifications, PrerollIsTheLargestListenerAnswer)
{
    Listener a(nullptr, 0.3), b(nullptr, 0.7), c(nullptr, -1.0);
    const auto transport = Orvantide::IPtr<TTransport>::adopt(new TTransport);
    transport->addListener(&a);
    transport->addListener(&b);
    transport->addListener(&c);
    EXPECT_DOUBLE_EQ(transport->getPrerollTime(), 0.7);
    transport->removeListener(&b);
    EXPECT_DOUBLE_EQ(transport->getPrerollTime(), 0.3);
}

TEST(TransportNotifications, FansOutInRegistrationOrderAndCountsDuplicates)
{
    std::vector<std::string> log;
    Listener a(&log, 0.0, "a:"), b(&log, 0.0, "b:");
    const auto transport = Orvantide::IPtr<TTransport>::adopt(new TTransport);
    transport->addListener(&a);
    transport->addListener(&b);
    transport->addListener(&a);
    EXPECT_FALSE(transport->addListener(nullptr));
    transport->transportStarted();
    EXPECT_EQ(log, (std::vector<std::string>{"a:started", "b:started", "a:started"}));

    log.clear();
    transport->removeListener(&a); // one occurrence at a time
    transport->transportStopped();
    EXPECT_EQ(log, (std::vector<std::string>{"b:stopped", "a:stopped"}));

    const auto copy = Orvantide::IPtr<CmObject>::adopt(transport->clone());
    log.clear();
    static_cast<TTransport*>(copy.get())->transportStarted();
    EXPECT_EQ(log, (std::vector<std::string>{"b:started", "a:started"}));
}

TEST(TransportNotifications, ModeIsStoredBeforeListenersHearIt)
{
    Listener listener;
    const auto transport = Orvantide::IPtr<TTransport>::adopt(new TTransport);
    listener.m_owner = transport.get();
    transport->addListener(&listener);
    transport->setTransportMode(ITransport::Mode::kOffline);
    EXPECT_EQ(listener.m_modeSeenByTransport, 1);
    EXPECT_EQ(listener.getTransportMode(), ITransport::Mode::kOffline);
    EXPECT_EQ(transport->getTransportMode(), ITransport::Mode::kOffline);
}

} // namespace

}  // namespace clocks_test
