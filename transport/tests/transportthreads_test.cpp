#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <future>
#include <thread>

#include <gtest/gtest.h>

#include "foundation/message/fmessenger.h"
#include "platform/clock.h"
#include "transport/time/iwakeup.h"
#include "transport/time/tfixedsignaturetrack.h"
#include "transport/time/tgtransport.h"
#include "transport/time/tsingletempotrack.h"
#include "transport/time/ttask.h"

namespace transportthreads_test {

// Races between the transport engine's threads. The soak tests loop for a bounded time because a
// race shows only when two threads meet inside a window of a few instructions; each stops by itself
// within about a second.
namespace {

using namespace std::chrono_literals;

constexpr int64_t kTickNs = 10'000'000;
constexpr auto kSoak = 700ms;

TTime at(double seconds)
{
    return TTime(gSecondsDomain, seconds);
}

// The engine on a manual clock, without its thread.
class EngineFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_engine = Orvantide::IPtr<TGTransport>::adopt(new TGTransport);
        m_engine->setTimeSource(&m_clock);
        m_engine->startClock(false);
    }
    void TearDown() override
    {
        m_engine = {};
        if (FMessenger* messenger = FMessenger::instance())
            messenger->dispatchPosted();
    }
    void step(int32_t ticks = 1)
    {
        for (int32_t i = 0; i < ticks; ++i) {
            m_clock.advance(kTickNs);
            m_engine->stepClock();
        }
    }
    void startAt(double position)
    {
        m_engine->positionSet(at(position));
        m_engine->transportStarted();
        for (int32_t i = 0; i < 200 && m_engine->getEngineState() != TGTransport::EngineState::kRunning; ++i)
            step();
        ASSERT_EQ(m_engine->getEngineState(), TGTransport::EngineState::kRunning);
    }
    // Runs the call on another thread while this one holds the engine lock: what the engine's
    // readers see under lockEngine must not change until the lock is let go.
    template <class Probe> void expectWaitsForEngineLock(std::function<void()> call, Probe probe)
    {
        const auto before = probe();
        m_engine->lockEngine();
        auto done = std::async(std::launch::async, call);
        const bool finishedEarly = done.wait_for(100ms) == std::future_status::ready;
        const auto during = probe();
        m_engine->unlockEngine();
        done.wait();
        EXPECT_FALSE(finishedEarly);
        EXPECT_EQ(during, before);
        EXPECT_NE(probe(), before);
    }

    platform::ManualClock m_clock{1'000'000'000'000};
    Orvantide::IPtr<TGTransport> m_engine;
};

// ---- the cycle's state is never seen half-reset

TEST_F(EngineFixture, CycleStaysActiveWhileTheLocatorsAreSetAgain)
{
    m_engine->cycleRangeChanged(at(1.0), at(3.0));
    m_engine->setCycle(true);
    ASSERT_TRUE(m_engine->isCycleTransformerActive());

    std::atomic<bool> stop{false};
    std::thread writer([&] {
        while (!stop.load())
            m_engine->cycleRangeChanged(at(1.0), at(3.0));
    });
    int64_t seenOff = 0;
    for (const auto end = std::chrono::steady_clock::now() + kSoak; std::chrono::steady_clock::now() < end;)
        seenOff += m_engine->isCycleTransformerActive() ? 0 : 1;
    stop.store(true);
    writer.join();
    EXPECT_EQ(seenOff, 0);
}

// ---- tempo and signature tracks stay alive while they are read

TEST_F(EngineFixture, TracksReplacedWhileOtherThreadsConvert)
{
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        for (int32_t i = 0; !stop.load(); ++i) {
            const auto tempo =
                Orvantide::IPtr<TSingleTempoTrack>::adopt(new TSingleTempoTrack(i % 2 ? 60.0f : 120.0f));
            const auto signature =
                Orvantide::IPtr<TFixedSignatureTrack>::adopt(new TFixedSignatureTrack(i % 2 ? 3 : 4, 4));
            m_engine->setTempoTrack(tempo.get());
            m_engine->setSignatureTrack(signature.get());
        }
    });
    int64_t wrong = 0;
    for (const auto end = std::chrono::steady_clock::now() + kSoak; std::chrono::steady_clock::now() < end;) {
        const double ticks = m_engine->secondsToTicks(1.0);
        const double seconds = m_engine->ticksToSeconds(480.0);
        const double tempo = m_engine->getTempoAt(at(1.0));
        const double viaStatic = TGTransport::musicalToSeconds(480.0);
        int32_t numerator = 0;
        int32_t denominator = 0;
        const bool bar = m_engine->getSignatureAt(1000.0, numerator, denominator);
        wrong += (ticks == 960.0 || ticks == 480.0) ? 0 : 1;
        wrong += (seconds == 0.5 || seconds == 1.0) ? 0 : 1;
        wrong += (tempo == 120.0 || tempo == 60.0) ? 0 : 1;
        wrong += (viaStatic == 0.5 || viaStatic == 1.0) ? 0 : 1;
        wrong += bar && (numerator == 3 || numerator == 4) && denominator == 4 ? 0 : 1;
    }
    stop.store(true);
    writer.join();
    EXPECT_EQ(wrong, 0);
}

// ---- rates written on one thread, read on others

TEST_F(EngineFixture, RatesChangedWhileOtherThreadsRead)
{
    m_engine->setDisplayFormat(TTimeDomain::kSamples);
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        for (int32_t i = 0; !stop.load(); ++i) {
            m_engine->setSampleRate(i % 2 ? 48000.0 : 44100.0);
            m_engine->setFrameRateFormat(i % 2 ? TTimeDomain::kFrames25 : TTimeDomain::kFrames24);
        }
    });
    std::thread second([&] {
        for (int32_t i = 0; !stop.load(); ++i)
            m_engine->setSampleRate(i % 2 ? 44100.0 : 96000.0);
    });
    int64_t wrong = 0;
    for (const auto end = std::chrono::steady_clock::now() + kSoak; std::chrono::steady_clock::now() < end;) {
        const double rate = m_engine->getSampleRate();
        const double frames = m_engine->getFrameRate();
        wrong += (rate == 44100.0 || rate == 48000.0 || rate == 96000.0) ? 0 : 1;
        wrong += (frames == 24.0 || frames == 25.0) ? 0 : 1;
        wrong += m_engine->getPulledSampleRate() > 0.0 ? 0 : 1;
    }
    stop.store(true);
    writer.join();
    second.join();
    EXPECT_EQ(wrong, 0);
    // Whatever order the writers met in, the display follows the rate that stands.
    EXPECT_DOUBLE_EQ(m_engine->getDisplayDomain().convert(gSecondsDomain, m_engine->getSampleRate()), 1.0);
}

// ---- the engine's states change only under its lock

TEST_F(EngineFixture, RelocateWaitsForTheEngineLock)
{
    m_engine->positionSet(at(2.0));
    step();
    ASSERT_EQ(m_engine->getEngineState(), TGTransport::EngineState::kLocated);
    expectWaitsForEngineLock([&] { m_engine->relocate(nullptr); }, [&] { return m_engine->getEngineState(); });
}

TEST_F(EngineFixture, StopTimeAndItsLocateChangeTogether)
{
    expectWaitsForEngineLock([&] { m_engine->setStopTime(5.0, true); }, [&] { return m_engine->getStopTime(); });
}

TEST_F(EngineFixture, SetCycleWaitsForTheEngineLock)
{
    m_engine->cycleRangeChanged(at(1.0), at(3.0));
    expectWaitsForEngineLock([&] { m_engine->setCycle(true); }, [&] { return m_engine->isCycleOn(); });
}

// A start that the timer thread executes between relocate's steps is still followed by a stop.
TEST(TransportRaces, EveryStartHeardIsFollowedByAStop)
{
    class Counter : public ITransport {
    public:
        bool transportStarted() override { return ++m_starts > 0; }
        bool transportStopped() override { return ++m_stops > 0; }
        bool positionSet(const TTime&) override { return true; }
        bool cycleRangeChanged(const TTime&, const TTime&) override { return true; }
        std::atomic<int32_t> m_starts{0};
        std::atomic<int32_t> m_stops{0};
    } counter;
    const auto engine = Orvantide::IPtr<TGTransport>::adopt(new TGTransport);
    engine->addListener(&counter);
    engine->startClock(true);
    std::thread relocator([&] {
        for (const auto end = std::chrono::steady_clock::now() + kSoak; std::chrono::steady_clock::now() < end;) {
            engine->positionSet(at(1.0));
            engine->transportStarted();
            engine->relocate(nullptr);
        }
    });
    relocator.join();
    engine->transportStopped();
    ASSERT_TRUE(engine->waitForCommands());
    EXPECT_NE(engine->getEngineState(), TGTransport::EngineState::kRunning);
    EXPECT_NE(engine->getEngineState(), TGTransport::EngineState::kWaiting);
    EXPECT_EQ(counter.m_starts.load(), counter.m_stops.load());
    engine->stopClock();
    engine->removeListener(&counter);
}

// ---- wake-ups: calls made without the wake-up lock, handles never reused

class Waker : public IWakeup {
public:
    void wakeup(int32_t tag, double time) override
    {
        (void)time;
        m_tags.push_back(tag);
        if (m_onCall)
            m_onCall(tag);
    }
    std::vector<int32_t> m_tags;
    std::function<void(int32_t)> m_onCall;
};

TEST_F(EngineFixture, AWakeupCallMayWaitForAnotherThreadThatAddsOne)
{
    Waker waker;
    bool addedInTime = false;
    waker.m_onCall = [&](int32_t tag) {
        if (tag != 1)
            return;
        // What a player does when its wake-up hands work to a thread of its own and waits for it.
        auto added = std::async(std::launch::async, [&] { return m_engine->addWakeup(&waker, 2, 0.35, true); });
        addedInTime = added.wait_for(2s) == std::future_status::ready;
        EXPECT_TRUE(added.get());
    };
    ASSERT_TRUE(m_engine->addWakeup(&waker, 1, 0.3, true));
    startAt(0.0);
    while (m_engine->getEternalTime() < 0.5)
        step();
    EXPECT_TRUE(addedInTime);
    EXPECT_EQ(waker.m_tags, (std::vector<int32_t>{1, 2})); // the one added during the call is not missed
}

TEST_F(EngineFixture, AStaleWakeupHandleRemovesNothing)
{
    Waker first;
    Waker second;
    startAt(0.0);
    for (int32_t round = 0; round < 20; ++round) {
        const double time = m_engine->getEternalTime() + 0.02;
        auto fired = m_engine->addWakeup(&first, 1, time, true);
        ASSERT_TRUE(fired);
        while (m_engine->getEternalTime() < time + 0.01)
            step();
        // The one-shot has fired and gone; the next wake-up must not answer to its handle.
        auto standing = m_engine->addWakeup(&second, 2, 1000.0, false);
        ASSERT_TRUE(standing);
        EXPECT_FALSE(m_engine->removeWakeup(fired)) << round;
        EXPECT_EQ(m_engine->countWakeups(), 1) << round;
        EXPECT_TRUE(m_engine->removeWakeup(standing));
    }
}

TEST_F(EngineFixture, AStaleTaskHandleRemovesNothing)
{
    Waker waker;
    for (int32_t round = 0; round < 20; ++round) {
        auto gone = m_engine->addTask(&waker, 1, 0.5, TTask::Kind::kSeconds);
        ASSERT_TRUE(gone);
        ASSERT_TRUE(m_engine->removeTask(gone));
        auto kept = m_engine->addTask(&waker, 2, 0.5, TTask::Kind::kSeconds);
        ASSERT_TRUE(kept);
        EXPECT_FALSE(m_engine->removeTask(gone)) << round;
        EXPECT_EQ(m_engine->countTasks(), 1) << round;
        EXPECT_TRUE(m_engine->removeTask(kept));
    }
}

} // namespace

}  // namespace transportthreads_test
