#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <utility>
#include <vector>

#include "foundation/object/cmobject.h"
#include "studio/engine/izyksyncclock.h"
#include "studio/engine/zykprocessroot.h"
#include "studio/engine/zykprocesstimer.h"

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

} // namespace

} // namespace processtimer_test
