#include <gtest/gtest.h>

#include <cstdint>

#include "foundation/message/fmessenger.h"
#include "platform/clock.h"
#include "platform/settings.h"
#include "platform/tests/tempfolder.h"
#include "transport/devices/transportdevice.h"
#include "transport/devices/taudiotimecodehandler.h"
#include "transport/time/tgtransport.h"

namespace taudiotimecodehandler_test {

namespace {

template <class T>
using Ref = Orvantide::IPtr<T>;
using H = TAudioTimeCodeHandler;

constexpr int32_t kBlock = 64;
constexpr double kRate = 48000.0;

class TimecodeHandler : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine = Ref<TGTransport>::adopt(new TGTransport);
        engine->setTimeSource(&clock);
        engine->startClock(false);
        handler = Ref<H>::adopt(new H(engine.get()));
    }
    void TearDown() override
    {
        handler = nullptr;
        engine = nullptr;
        if (FMessenger* messenger = FMessenger::instance())
            messenger->dispatchPosted();
    }
    // One block of the link owner with its own position standing or running.
    bool block(int64_t& position, uint8_t& running)
    {
        const bool due = handler->processBlock(position, running, kRate, kBlock, static_cast<uint32_t>(m_block));
        m_block += kBlock;
        return due;
    }

    platform::ManualClock clock{1'000'000'000'000};
    Ref<TGTransport> engine;
    Ref<H> handler;
    int64_t m_block = 1'000'000;
};

TEST_F(TimecodeHandler, ReportsWithinFiveThousandSamplesOfTheBlockAreContinuous)
{
    struct Case {
        int64_t deviation;
        int32_t commands; // after the start
    };
    const Case cases[] = {{0, 1}, {5000, 1}, {-5000, 1}, {5001, 3}, {-5001, 3}};
    for (const Case& c : cases) {
        handler = Ref<H>::adopt(new H(engine.get()));
        handler->setActive(true);
        handler->interpret(100000, 1, 0, 0, kBlock);
        ASSERT_EQ(handler->pendingCommands(), 1); // the start
        handler->interpret(100000 + kBlock + c.deviation, 1, 0, kBlock, kBlock);
        // A jump parks 10000 samples on and starts again.
        EXPECT_EQ(handler->pendingCommands(), c.commands) << c.deviation;
    }
}

TEST_F(TimecodeHandler, TheSyncPositionIsAnsweredOnceAfterAStart)
{
    handler->setActive(true);
    handler->setTimecodeOffset(1000);
    int64_t out = -1;
    EXPECT_FALSE(handler->getSyncPosition(0, &out));
    EXPECT_EQ(out, -1);
    handler->interpret(200000, 1, 5, 7000, kBlock);
    ASSERT_TRUE(handler->getSyncPosition(7300, &out));
    EXPECT_EQ(out, 200000 + 300 - 1000);
    EXPECT_FALSE(handler->getSyncPosition(7400, &out));
}

TEST_F(TimecodeHandler, AFifthCommandIsLostAndImplausibleReportsChangeNothing)
{
    handler->setActive(true);
    for (int64_t i = 0; i < 5; ++i)
        handler->requestLocate(i);
    EXPECT_EQ(handler->pendingCommands(), 4);
    handler->setActive(false);
    handler->setActive(true);
    EXPECT_EQ(handler->pendingCommands(), 0);
    handler->interpret(1000, 0, 0, 0, kBlock);
    // The low word reads negative and the jump is large: a damaged report.
    handler->interpret(0x80000000LL, 1, 0, 64, kBlock);
    EXPECT_EQ(handler->getSourcePosition(), 1000);
    EXPECT_FALSE(handler->getFlags() & H::kSourceRunning);
}

TEST_F(TimecodeHandler, LinkedReportsWaitForTheOwnersBlockUnlessItsStateAlreadyMatches)
{
    for (uint8_t ownRunning : {uint8_t{0}, uint8_t{1}}) {
        handler = Ref<H>::adopt(new H(engine.get()));
        handler->setLinked();
        handler->setActive(true);
        ASSERT_EQ(handler->getFlags() & (H::kLinked | H::kAutoStop), H::kLinked);
        int64_t position = 0;
        uint8_t running = ownRunning;
        // Settle the owner's own state first (a start of its own holds for 0.75 s).
        for (int32_t i = 0; i < 1000; ++i) {
            position = ownRunning ? i * kBlock : 0;
            running = ownRunning;
            (void)block(position, running);
        }
        const int32_t before = handler->pendingCommands();
        handler->interpret(96000, 1, 0, m_block, kBlock);
        EXPECT_EQ(handler->pendingCommands(), before) << "reports alone queue nothing";
        position = ownRunning ? 1000 * kBlock : 0;
        running = ownRunning;
        (void)block(position, running);
        if (ownRunning) {
            EXPECT_EQ(handler->pendingCommands(), before);
            EXPECT_FALSE(handler->getFlags() & H::kFollowing);
        } else {
            // Far from the owner: park at the source, then start; the owner now follows.
            EXPECT_EQ(handler->pendingCommands(), before + 2);
            EXPECT_TRUE(handler->getFlags() & H::kFollowing);
            EXPECT_EQ(handler->getState(), 2);
        }
    }
}

TEST_F(TimecodeHandler, OwnMovesBeyondTenSamplesAreJumpsThatHoldForOneAndAHalfSeconds)
{
    handler->setLinked();
    handler->setActive(true);
    int64_t position = 0;
    uint8_t running = 1;
    int64_t own = 0;
    for (int32_t i = 0; i < 2000; ++i) { // past the start's hold, which runs while no command waits
        position = own;
        running = 1;
        (void)block(position, running);
        handler->executeCommands();
        own += kBlock;
    }
    ASSERT_EQ(handler->getState(), 0);
    own += 10; // the block plus 10: continuous
    position = own;
    running = 1;
    (void)block(position, running);
    EXPECT_EQ(handler->getState(), 0);
    own += kBlock + 11;
    position = own;
    running = 1;
    EXPECT_TRUE(block(position, running)); // an own change is sent at once
    EXPECT_EQ(handler->getState(), 1);
    handler->executeCommands(); // the ring drains, so the hold runs
    int32_t blocks = 0;
    while (handler->getState() == 1 && blocks < 10000) {
        own += kBlock;
        position = own;
        running = 1;
        (void)block(position, running);
        ++blocks;
    }
    EXPECT_EQ(blocks, static_cast<int32_t>(1.5 * kRate) / kBlock);
}

TEST_F(TimecodeHandler, OutputIsDueAtMostEveryHalfSecondUnlessTheOwnPositionChanges)
{
    handler->setLinked();
    handler->setTimecodeOffset(500);
    handler->setOutputOffset(32);
    int64_t position = 0;
    uint8_t running = 0;
    std::vector<int32_t> dueAt;
    for (int32_t i = 0; i < 800; ++i) {
        position = 0;
        running = 0;
        if (block(position, running)) {
            dueAt.push_back(i);
            EXPECT_EQ(position, 500); // the own position plus the offset; no output offset standing
        }
    }
    // 24000 samples of countdown, 64 at a time.
    EXPECT_EQ(dueAt, (std::vector<int32_t>{0, 376, 752}));
    position = 64;
    running = 1;
    EXPECT_TRUE(block(position, running)); // the own start: at once
    EXPECT_EQ(position, 64 + 500 + 32);
}

TEST_F(TimecodeHandler, DriftWhileFollowingRequestsOneResync)
{
    handler->setLinked();
    handler->setActive(true);
    int64_t position = 0;
    uint8_t running = 0;
    (void)block(position, running);
    // The source starts; the owner stands and then follows at the source's position.
    int64_t source = 480000;
    handler->interpret(source, 1, 0, m_block, kBlock);
    position = 0;
    running = 0;
    (void)block(position, running);
    ASSERT_EQ(handler->getState(), 2);
    int64_t dummy = 0;
    ASSERT_TRUE(handler->getSyncPosition(m_block, &dummy)); // the start's answer
    int64_t own = source + kBlock;
    for (int32_t i = 0; i < 1000; ++i) { // the follow hold runs out
        source += kBlock;
        handler->interpret(source, 1, 0, m_block, kBlock);
        position = own;
        running = 1;
        (void)block(position, running);
        own += kBlock;
    }
    handler->executeCommands();
    ASSERT_EQ(handler->getState(), 0);
    ASSERT_FALSE(handler->isResyncPending());
    // The source drifts 101 samples off the owner: within a report's continuity, beyond the follow's.
    source -= 101;
    for (int32_t i = 0; i < 3; ++i) {
        source += kBlock;
        handler->interpret(source, 1, 0, m_block, kBlock);
        position = own;
        running = 1;
        (void)block(position, running);
        own += kBlock;
    }
    EXPECT_TRUE(handler->isResyncPending());
    EXPECT_TRUE(handler->getSyncPosition(m_block, &dummy));
    EXPECT_FALSE(handler->isResyncPending());
    EXPECT_FALSE(handler->getSyncPosition(m_block, &dummy));
}

// The driver's owner (not linked): a start lands the report's position on the report's clock time;
// when the reports stop for more than half a second the running engine is parked at the last one.
TEST_F(TimecodeHandler, TheExecutorStartsInStepAndParksWhenReportsStop)
{
    const auto step = [&](int32_t ticks) {
        for (int32_t i = 0; i < ticks; ++i) {
            clock.advance(10'000'000);
            engine->stepClock();
        }
    };
    step(5);
    const double rate = engine->getSampleRate();
    handler->setTimecodeOffset(1000);
    handler->setActive(true);
    const double reportClock = engine->getClockTime() + 0.2;
    const int64_t source = static_cast<int64_t>(10.0 * rate) + 1000;
    handler->interpret(source, 1, static_cast<int64_t>(reportClock * 1e9), 0, kBlock);
    handler->executeCommands();
    for (int32_t i = 0; i < 100 && engine->getEngineState() != TGTransport::EngineState::kRunning; ++i)
        step(1);
    ASSERT_EQ(engine->getEngineState(), TGTransport::EngineState::kRunning);
    step(10);
    EXPECT_NEAR(engine->getPositionSeconds(), 10.0 + (engine->getClockTime() - reportClock), 0.011);
    // Reports stop; the engine runs on until half a second of clock time has passed.
    step(20);
    handler->executeCommands();
    EXPECT_EQ(engine->getEngineState(), TGTransport::EngineState::kRunning);
    step(40);
    handler->executeCommands();
    step(5);
    EXPECT_NE(engine->getEngineState(), TGTransport::EngineState::kRunning);
    EXPECT_NEAR(engine->getPositionSeconds(), 10.0, 1e-6);
}

TEST_F(TimecodeHandler, AStartFromTheSourceEndsTheDisplayHold)
{
    TempFolder folder;
    platform::Settings settings{folder.file("settings.conf")};
    auto* device = new TransportDevice(engine.get(), &settings);
    ASSERT_EQ(TransportDevice::instance(), device);
    device->setDisplayHold(engine->getClockTime() + 2.0);
    handler->setActive(true);
    handler->interpret(480000, 1, static_cast<int64_t>((engine->getClockTime() + 0.2) * 1e9), 0, kBlock);
    handler->executeCommands();
    EXPECT_EQ(device->getDisplayHold(), 0.0);
    handler->setActive(false);
    device->release();
}

} // namespace

} // namespace taudiotimecodehandler_test
