#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <cstdint>
#include <thread>
#include <utility>
#include <vector>

#include "foundation/object/cmobject.h"
#include "studio/engine/izyksyncclock.h"
#include "studio/engine/zykprocessroot.h"
#include "studio/engine/zykprocesstimer.h"
#include "transport/time/tgtransport.h"

namespace processtimer_test {

namespace {

struct Heard {
    int64_t block, transport;
    bool running;
};

class Receiver : public Orvantide::IClockReceiver {
public:
    void onClock(int64_t blockPosition, int64_t transportPosition, bool running) override
    {
        heard.push_back({blockPosition, transportPosition, running});
    }
    std::vector<Heard> heard;
};

// A sync clock that answers a set position once per start, and asks for a resync on demand.
class Clock : public CmObject, public Orvantide::ISyncClock {
public:
    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override
    {
        return CmObject::queryInterface(iid, obj);
    }
    uint32_t addRef() override { return CmObject::addRef(); }
    uint32_t release() override { return CmObject::release(); }
    bool getSyncPosition(int64_t samplePosition, int64_t* out) override
    {
        ++asked;
        if (answer < 0)
            return false;
        *out = answer + samplePosition;
        answer = -1;
        return true;
    }
    bool isResyncPending() override { return std::exchange(resync, false); }
    bool needsReset() override { return false; }
    int64_t answer = -1;
    bool resync = false;
    int32_t asked = 0;
};

class ProcessTimer : public ::testing::Test {
protected:
    void SetUp() override { timer.reset(); }
    void TearDown() override { timer.reset(); }
    ZykProcessTimer& timer = ZykProcessTimer::getInstance();
};

TEST_F(ProcessTimer, ReceiversHearEveryBlockUntilRemoved)
{
    Receiver first, second;
    EXPECT_EQ(timer.addClockReceiver(&first), 0);
    EXPECT_EQ(timer.addClockReceiver(&first), -1);
    EXPECT_EQ(timer.addClockReceiver(nullptr), -1);
    EXPECT_EQ(timer.addClockReceiver(&second), 1);
    timer.setRunning(false, 1000);
    timer.clockBlock(0, 64);
    timer.setRunning(true, 1000);
    timer.setRunningPosition(5000, true);
    timer.clockBlock(64, 64);
    timer.clockBlock(128, 64);
    ASSERT_EQ(first.heard.size(), 3u);
    // Stopped: the start position; running: the running position, advancing by the block.
    EXPECT_EQ(first.heard[0].transport, 1000);
    EXPECT_FALSE(first.heard[0].running);
    EXPECT_EQ(first.heard[1].transport, 5000);
    EXPECT_EQ(first.heard[2].transport, 5064);
    EXPECT_EQ(first.heard[2].block, 128);
    EXPECT_TRUE(first.heard[2].running);
    EXPECT_EQ(timer.removeClockReceiver(&first), 0);
    EXPECT_EQ(timer.removeClockReceiver(&first), -1);
    timer.clockBlock(192, 64);
    EXPECT_EQ(first.heard.size(), 3u);
    EXPECT_EQ(second.heard.size(), 4u);
    EXPECT_EQ(timer.countClockReceivers(), 1);
}

TEST_F(ProcessTimer, TenReceiversAtMost)
{
    std::vector<Receiver> receivers(ZykProcessTimer::kMaxClockReceivers + 1);
    for (int32_t i = 0; i < ZykProcessTimer::kMaxClockReceivers; ++i)
        EXPECT_EQ(timer.addClockReceiver(&receivers[static_cast<size_t>(i)]), i);
    EXPECT_EQ(timer.addClockReceiver(&receivers.back()), -1);
    EXPECT_EQ(timer.removeClockReceiver(&receivers[3]), 3);
    EXPECT_EQ(timer.addClockReceiver(&receivers.back()), 3);
}

TEST_F(ProcessTimer, TheSyncClockLeadsFromTheStartingStateAndOnResync)
{
    auto clock = Orvantide::IPtr<Clock>::adopt(new Clock);
    timer.setSyncClock(clock.get());
    EXPECT_EQ(clock->getRefCount(), 2);
    Receiver receiver;
    (void)timer.addClockReceiver(&receiver);
    timer.setRunning(true, 0);
    timer.clockBlock(0, 64); // no answer yet: the start position is reported
    EXPECT_FALSE(timer.isPositionValid());
    clock->answer = 100000;
    timer.clockBlock(64, 64);
    EXPECT_TRUE(timer.isPositionValid());
    EXPECT_EQ(receiver.heard.back().transport, 100064);
    timer.clockBlock(128, 64);
    EXPECT_EQ(receiver.heard.back().transport, 100128);
    const int32_t asked = clock->asked;
    // Once following, the clock is asked again only after it asks for a resync.
    clock->resync = true;
    clock->answer = 200000;
    timer.clockBlock(192, 64);
    EXPECT_EQ(clock->asked, asked + 1);
    EXPECT_EQ(receiver.heard.back().transport, 200192);
    // Stopped, the clock is not asked.
    timer.setRunning(false, 0);
    timer.clockBlock(256, 64);
    EXPECT_EQ(clock->asked, asked + 1);
    timer.setSyncClock(nullptr);
    EXPECT_EQ(clock->getRefCount(), 1);
}

TEST_F(ProcessTimer, TheRootTellsTheReceiversEveryDriverBlockButNotOffline)
{
    Receiver receiver;
    ASSERT_GE(timer.addClockReceiver(&receiver), 0);
    ZykProcessRoot root;
    root.setDriverFormat(48000.0, 64);
    root.suspendEngine();
    ASSERT_TRUE(root.requestResume());
    ASSERT_TRUE(root.processOneBlock());
    ASSERT_TRUE(root.processOneBlock());
    ASSERT_EQ(receiver.heard.size(), 2u);
    EXPECT_EQ(receiver.heard[1].block - receiver.heard[0].block, 64);
    root.setOffline(true);
    (void)root.processOneBlock();
    EXPECT_EQ(receiver.heard.size(), 2u);
    root.setOffline(false);
    root.suspendEngine();
}

// The audio thread runs blocks while the user-interface thread swaps receivers: a receiver taken
// out is never called after removal returns.
TEST_F(ProcessTimer, RemovalWaitsForTheBlockUsingTheReceiver)
{
    struct Guarded : Orvantide::IClockReceiver {
        void onClock(int64_t, int64_t, bool) override
        {
            if (!alive.load())
                calledDead.store(true);
            calls.fetch_add(1);
        }
        std::atomic<bool> alive{true};
        std::atomic<bool> calledDead{false};
        std::atomic<int32_t> calls{0};
    };
    std::atomic<bool> stop{false};
    std::thread audio([&] {
        for (int64_t b = 0; !stop.load(); b += 64)
            timer.clockBlock(b, 64);
    });
    Guarded guarded;
    for (int32_t round = 0; round < 200; ++round) {
        guarded.alive.store(true);
        ASSERT_GE(timer.addClockReceiver(&guarded), 0);
        std::this_thread::yield();
        ASSERT_GE(timer.removeClockReceiver(&guarded), 0);
        guarded.alive.store(false);
    }
    stop.store(true);
    audio.join();
    EXPECT_FALSE(guarded.calledDead.load());
}

// --- the engine clock: reference pair, driver positions, clients

class EngineClock : public ::testing::Test {
protected:
    void SetUp() override
    {
        timer.reset();
        timer.setSampleRate(48000.0);
    }
    void TearDown() override
    {
        timer.reset();
        timer.setSampleRate(0.0);
    }
    ZykProcessTimer& timer = ZykProcessTimer::getInstance();
};

class Client : public ZykTimerClient {
public:
    void timeUpdate(int64_t, int64_t engineTime, bool synchronised) override
    {
        times.push_back(engineTime);
        synced.push_back(synchronised);
        calls.fetch_add(1, std::memory_order_release);
    }
    // What another thread may poll while blocks run; the vectors are read once they have stopped.
    std::atomic<int32_t> calls{0};
    std::vector<int64_t> times;
    std::vector<bool> synced;
};

TEST_F(EngineClock, AReferenceTiesTheEngineTimeAndAJumpResynchronises)
{
    ASSERT_EQ(timer.setReference(10.0, 2.0), Orvantide::kResultOk);
    Client client;
    ASSERT_GE(timer.addClient(&client), 0);
    timer.update(10500000000, 0, 512);
    EXPECT_TRUE(timer.isSynchronised());
    EXPECT_EQ(timer.getEngineTime(), 96000 + 24000);
    timer.update(10510666666, 512, 512);
    timer.update(10521333333, 1024, 512);
    EXPECT_FALSE(timer.takeDiscontinuity());
    EXPECT_EQ(timer.getEngineTime(), 120000 + 1024);
    // 2048 where 1536 was due: the same block synchronises again, from the reference.
    timer.update(10600000000, 2048, 512);
    EXPECT_TRUE(timer.takeDiscontinuity());
    EXPECT_FALSE(timer.takeDiscontinuity());
    EXPECT_TRUE(timer.isSynchronised());
    EXPECT_EQ(timer.getEngineTime(), 96000 + 28800);
    EXPECT_EQ(client.times, (std::vector<int64_t>{120000, 120512, 121024, 124800}));
    EXPECT_EQ(timer.removeClient(&client), 0);
    timer.update(10610666666, 2560, 512);
    EXPECT_EQ(client.times.size(), 4u);
}

TEST_F(EngineClock, PositionsBackwardsOrFarAheadOnlyResynchronise)
{
    ASSERT_EQ(timer.setReference(1.0, 0.0), Orvantide::kResultOk);
    const int64_t positions[] = {0, 480, 0, int64_t(1) << 40, (int64_t(1) << 40) + 480, -4096};
    int64_t system = 1000000000;
    int32_t jumps = 0;
    for (int64_t p : positions) {
        timer.update(system, p, 480);
        jumps += timer.takeDiscontinuity() ? 1 : 0;
        // Every block synchronises from the reference: the engine follows the system time only.
        EXPECT_EQ(timer.getEngineTime(), (system - 1000000000) * 48 / 1000000) << p;
        system += 10000000;
    }
    EXPECT_EQ(jumps, 3);
}

TEST_F(EngineClock, ConversionsRoundTripWithinOneFrameAlsoHoursIn)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(timer.setReference(nan, 1.0), Orvantide::kInvalidArgument);
    EXPECT_FALSE(timer.isReferenceSet());
    // Without a reference the engine time is extrapolated from the last block.
    timer.update(5000000000, 0, 480);
    EXPECT_NEAR(timer.fromReferenceTime(5.5), (480.0 + 24000.0) / 48000.0, 1e-9);
    struct Case {
        double referenceSeconds, engineSeconds;
    };
    const Case cases[] = {{10.0, 2.0}, {36000.0, 35000.0}, {360000.0, 7.5}};
    for (const Case& c : cases) {
        ASSERT_EQ(timer.setReference(c.referenceSeconds, c.engineSeconds), Orvantide::kResultOk);
        const int64_t ns = int64_t(c.referenceSeconds * 1e9) + 250000000;
        timer.update(ns, 1 << 20, 512);
        for (double t : {c.referenceSeconds + 0.3, c.referenceSeconds + 7200.0}) {
            const double engine = timer.fromReferenceTime(t);
            EXPECT_NEAR(timer.toReferenceTime(engine), t, 1.0 / 48000.0) << t;
            EXPECT_NEAR(engine, c.engineSeconds + (t - c.referenceSeconds), 1.0 / 48000.0) << t;
        }
        EXPECT_TRUE(std::isfinite(timer.fromReferenceTime(nan)));
        EXPECT_TRUE(std::isfinite(timer.toReferenceTime(nan)));
    }
}

TEST_F(EngineClock, WithoutAUsableRateTimesPassUnchanged)
{
    for (double rate : {0.0, -48000.0, std::numeric_limits<double>::quiet_NaN()}) {
        timer.setSampleRate(rate);
        EXPECT_EQ(timer.getSampleRate(), 0.0);
        ASSERT_EQ(timer.setReference(3.0, 1.0), Orvantide::kResultOk);
        timer.update(4000000000, 0, 64);
        EXPECT_EQ(timer.fromReferenceTime(7.25), 7.25);
        EXPECT_EQ(timer.toReferenceTime(2.5), 2.5);
    }
}

TEST_F(EngineClock, TenClientsAndAClientRemovedWhileBlocksRun)
{
    Client clients[11];
    for (int32_t i = 0; i < 10; ++i)
        EXPECT_EQ(timer.addClient(&clients[i]), i);
    EXPECT_EQ(timer.addClient(&clients[10]), -1);
    for (int32_t i = 1; i < 10; ++i)
        EXPECT_EQ(timer.removeClient(&clients[i]), i);
    // The block thread keeps updating; once removeClient returned, the client hears nothing more.
    std::atomic<bool> quit{false};
    std::thread blocks([&] {
        int64_t p = 0;
        while (!quit.load()) {
            timer.update(p * 1000, p, 1);
            ++p;
        }
    });
    while (clients[0].calls.load(std::memory_order_acquire) == 0)
        std::this_thread::yield();
    EXPECT_EQ(timer.removeClient(&clients[0]), 0);
    const size_t heard = clients[0].times.size();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    quit.store(true);
    blocks.join();
    EXPECT_EQ(clients[0].times.size(), heard);
}

TEST_F(EngineClock, TheTransportFollowsTheSampleClockOnceInstalled)
{
    auto transport = Orvantide::IPtr<TGTransport>::adopt(new TGTransport);
    timer.installReferenceClock(*transport);
    ASSERT_EQ(timer.setReference(20.0, 4.0), Orvantide::kResultOk);
    timer.update(20000000000, 0, 256);
    EXPECT_NEAR(transport->toTransport(20.5), 4.5, 1.0 / 48000.0);
    EXPECT_NEAR(transport->toReference(4.25), 20.25, 1.0 / 48000.0);
    // Without the engine the transport's own clock maps again (identity until it gets a pair).
    ZykProcessTimer::uninstallReferenceClock(*transport);
    EXPECT_DOUBLE_EQ(transport->toTransport(20.5), 20.5);
}

} // namespace

} // namespace processtimer_test
