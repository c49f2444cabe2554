// The engine's clock follows the transport: a start runs it from the transport's position, a stop
// stops it, a locate while stopped moves its start. Everything is stepped on one manual clock.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "platform/clock.h"
#include "studio/engine/zykprocessroot.h"
#include "studio/engine/zykprocesstimer.h"
#include "studio/tests/engine_fixtures.h"
#include "transport/time/tgtransport.h"
#include "transport/time/ttime.h"
#include "transport/time/ttimedomain.h"

namespace engine_transportfollow_test {

using namespace enginetest;

constexpr int32_t kFollowBlock = 64;
constexpr double kFollowRate = 48000.0;
constexpr int64_t kBlockNanoseconds = int64_t(kFollowBlock * 1e9 / kFollowRate);

// A transport and an engine on the same manual clock; the transport ticks every 10 ms of it, the
// engine runs a block every 64 frames.
struct FollowRig {
    platform::ManualClock clock{int64_t(1e9)};
    Orvantide::IPtr<TGTransport> transport = Orvantide::IPtr<TGTransport>::adopt(new TGTransport);
    ZykProcessRoot root;
    int64_t driverPosition = 0;
    int64_t nextTick = 0;

    FollowRig()
    {
        ZykProcessTimer::getInstance().reset();
        transport->setTimeSource(&clock);
        transport->startClock(false);
        startEngine(root, {}, kFollowBlock);
        ZykProcessTimer::getInstance().followTransport(transport.get());
    }
    ~FollowRig()
    {
        ZykProcessTimer::uninstallReferenceClock(*transport);
        ZykProcessTimer::getInstance().followTransport(nullptr);
        root.setProcessing(false);
        root.suspendEngine();
        transport->stopClock();
        ZykProcessTimer::getInstance().reset();
    }
    // One driver block; the transport ticks whenever 10 ms of the clock have passed.
    void block()
    {
        if (clock.nanoseconds() >= nextTick) {
            transport->stepClock();
            nextTick = clock.nanoseconds() + int64_t(1e7);
        }
        (void)root.processBlock(clock.nanoseconds(), driverPosition, 0);
        driverPosition += kFollowBlock;
        clock.advance(kBlockNanoseconds);
    }
    void command()
    {
        transport->stepClock();
        nextTick = clock.nanoseconds() + int64_t(1e7);
    }
};

TEST(EngineTransportFollow, AStartRunsTheEngineFromTheTransportsPosition)
{
    // Without the timer as reference the engine plays the start position with its next block; as the
    // reference it counts up to it through the transport's lead, one frame per frame of the clock.
    for (const bool reference : {false, true}) {
        FollowRig rig;
        ZykProcessTimer& timer = ZykProcessTimer::getInstance();
        if (reference)
            timer.installReferenceClock(*rig.transport);
        for (int32_t i = 0; i < 4; ++i)
            rig.block();
        (void)rig.transport->positionSet(TTime(gSecondsDomain, 2.0));
        rig.command();
        EXPECT_FALSE(timer.isRunning());
        EXPECT_EQ(timer.getStartPosition(), 96000) << "a locate while stopped moves the start";
        EXPECT_FALSE(rig.root.isPositionValid());

        (void)rig.transport->transportStarted();
        rig.command();
        ASSERT_TRUE(timer.isRunning()) << "reference " << reference;
        EXPECT_EQ(timer.getStartPosition(), 96000);
        const double startClock = rig.transport->getStartClockTime();
        rig.block();
        ASSERT_TRUE(rig.root.isPositionValid()) << "reference " << reference;
        // The clock moved the position on after the block: the block played the one before.
        const int64_t first = rig.root.getPosition() - kFollowBlock;
        if (!reference) {
            EXPECT_EQ(first, 96000);
        } else {
            // The block that ran at clock time t stands at the start plus (t - start clock) frames.
            const double blockTime = double(rig.clock.nanoseconds() - kBlockNanoseconds) / 1e9;
            EXPECT_NEAR(double(first), 96000.0 + (blockTime - startClock) * kFollowRate, 1.0);
            EXPECT_LT(first, 96000) << "the lead plays before the start";
        }
        for (int32_t i = 0; i < 10; ++i) {
            const int64_t before = rig.root.getPosition();
            rig.block();
            EXPECT_EQ(rig.root.getPosition(), before + kFollowBlock) << "block " << i;
        }

        (void)rig.transport->transportStopped();
        rig.command();
        EXPECT_FALSE(timer.isRunning());
        EXPECT_FALSE(rig.root.isPositionValid()) << "a stopped transport leaves no valid position";
        rig.block();
        EXPECT_FALSE(rig.root.isPositionValid());
    }
}

TEST(EngineTransportFollow, AnUnfollowedOrOfflineTransportLeavesTheClockAlone)
{
    FollowRig rig;
    ZykProcessTimer& timer = ZykProcessTimer::getInstance();
    rig.transport->setTransportMode(ITransport::Mode::kOffline);
    (void)rig.transport->transportStarted();
    EXPECT_FALSE(timer.isRunning()) << "offline the render drives the root itself";
    (void)rig.transport->transportStopped();
    rig.transport->setTransportMode(ITransport::Mode::kNormal);

    timer.followTransport(nullptr);
    (void)rig.transport->transportStarted();
    rig.command();
    EXPECT_FALSE(timer.isRunning());
    EXPECT_EQ(timer.getFollowedTransport(), nullptr);
}

} // namespace engine_transportfollow_test
