#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <limits>
#include <thread>
#include <vector>

#include "studio/devices/pdevice.h"
#include "studio/engine/zykopwexiloutputbus.h"
#include "studio/engine/zykprocessroot.h"
#include "studio/engine/zykprocesstimer.h"
#include "studio/engine/zykprocessunit.h"
#include "studio/engine/zykwexilbuspin.h"
#include "studio/tests/engine_fixtures.h"

namespace engine_root_test {

using namespace enginetest;

namespace {

// Hangs in process while told to, so that a block outlives the stop wait.
class HangingUnit : public ZykProcessUnit {
public:
    HangingUnit() : ZykProcessUnit("hanging") {}
    bool process() override
    {
        entered.store(true);
        while (hang.load())
            std::this_thread::yield();
        ++blocks;
        return true;
    }
    std::atomic<bool> hang{false};
    std::atomic<bool> entered{false};
    std::atomic<int32_t> blocks{0};
};

// Reports the latency a plug-in would at the rate it was prepared for.
class RateLatencyUnit : public ZykProcessUnit {
public:
    RateLatencyUnit() : ZykProcessUnit("rate latency") {}
    int32_t getLatency() override { return m_sampleRate > 50000.0 ? 64 : 0; }
};

} // namespace

TEST(EngineRoot, AUnitWhoseLatencyMovesAtActivationAsksForTheNextRebuild)
{
    ZykProcessRoot root;
    RateLatencyUnit unit;
    startEngine(root, {&unit}, 64);
    EXPECT_FALSE(root.isRebuildPending());
    struct Step {
        double rate;
        bool pending;
        int32_t cached;
    };
    const Step steps[] = {{96000.0, true, 64}, {96000.0, false, 64}, {48000.0, true, 0}};
    for (const Step& step : steps) {
        root.setDriverFormat(step.rate, 64);
        root.deactivate();
        root.activate();
        root.performPendingResumes();
        ASSERT_TRUE(root.isResumed());
        EXPECT_EQ(root.isRebuildPending(), step.pending) << step.rate;
        EXPECT_EQ(unit.getCachedLatency(), step.cached) << step.rate;
        root.clearRebuildPending(); // what the mixer's rebuild does
    }
    EXPECT_TRUE(root.setProcessing(false));
}

TEST(EngineRoot, RampLengthIsFiveMillisecondsInWholeFoursAtMostABlock)
{
    struct Case {
        double rate;
        int32_t block, ramp;
    };
    const Case cases[] = {{44100, 512, 220},  {96000, 256, 256}, {48000, 130, 128},
                          {48000, 1024, 240}, {48000, 64, 64},   {48000, 3, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(ZykProcessRoot::sliceSizeFor(c.rate, c.block), c.ramp) << c.rate << "/" << c.block;
}

TEST(EngineRoot, NestedSuspendsNeedAsManyResumes)
{
    ZykProcessRoot root;
    ZykProcessUnit unit("unit");
    startEngine(root, {&unit}, 64);
    for (int32_t i = 0; i < 3; ++i)
        (void)root.processBlock(0, i * 64, 0);
    EXPECT_EQ(root.getSampleCounter(), 192);
    root.suspendEngine();
    root.suspendEngine();
    (void)root.requestResume();
    EXPECT_TRUE(root.isSuspended());
    EXPECT_FALSE(root.isResumed());
    EXPECT_TRUE(root.requestResume());
    EXPECT_TRUE(root.isResumed());
    EXPECT_TRUE(root.setProcessing(false));
}

TEST(EngineRoot, DeactivateTwiceActivateTwiceAppliesTheDriverOnceAndKeepsAHeldSuspend)
{
    ZykProcessRoot root;
    ZykProcessUnit unit("unit");
    startEngine(root, {&unit}, 64);
    root.suspendEngine(); // held by someone else throughout
    root.setDriverFormat(44100.0, 512);
    root.deactivate();
    root.deactivate();
    root.activate();
    EXPECT_EQ(root.getConfigurationCount(), 0);
    EXPECT_EQ(root.getBlockSize(), 64);
    root.activate();
    EXPECT_EQ(root.getConfigurationCount(), 1);
    EXPECT_EQ(root.getBlockSize(), 512);
    EXPECT_EQ(unit.getSliceSize(), 220);
    EXPECT_EQ(root.getPendingResumes(), 4);
    EXPECT_EQ(root.getSuspendCount(), 5);
    root.performPendingResumes();
    EXPECT_EQ(root.getPendingResumes(), 0);
    EXPECT_EQ(root.getSuspendCount(), 1);
    EXPECT_TRUE(root.isSuspended());
    EXPECT_TRUE(root.requestResume());
    EXPECT_TRUE(root.setProcessing(false));
}

TEST(EngineRoot, OfflineTheDriverBlockDoesNothing)
{
    ZykProcessTimer& timer = ZykProcessTimer::getInstance();
    timer.reset();
    ZykProcessRoot root;
    ZykProcessUnit unit("unit");
    startEngine(root, {&unit}, 64);
    root.setOffline(true);
    const int64_t engine = timer.getEngineTime();
    (void)root.processBlock(123456789, 0, 0);
    EXPECT_EQ(root.getSampleCounter(), 0);
    EXPECT_EQ(timer.getEngineTime(), engine);
    root.setOffline(false);
    (void)root.processBlock(123456789, 0, 0);
    EXPECT_EQ(root.getSampleCounter(), 64);
    EXPECT_EQ(timer.getEngineTime(), engine + 64);
    EXPECT_TRUE(root.setProcessing(false));
    timer.reset();
}

TEST(EngineRoot, BlocksThatAreNotProcessedLeaveSilenceNotTheLastBlock)
{
    constexpr int32_t kBlock = 64;
    ZykProcessRoot root;
    PDevice card{"Card", "Card"};
    auto* left = new FakeDriverPort(&card, "Out 1", true, kBlock, 1);
    auto* right = new FakeDriverPort(&card, "Out 2", true, kBlock, 2);
    (void)card.addInput(left, false);
    (void)card.addInput(right, false);
    ZykOpWexilOutputBus mainOut("Main");
    mainOut.configureArrangements(stereo(), stereo());
    (void)mainOut.getPin(0)->connect(left);
    (void)mainOut.getPin(1)->connect(right);
    ZykProcessUnit outUnit("output");
    outUnit.addChild(&mainOut);
    Feeder feeder("feeder", stereo(), 1.0f, &mainOut);
    startEngine(root, {&feeder.unit, &outUnit}, kBlock);
    for (int32_t b = 0; b < 3; ++b) {
        left->clear();
        right->clear();
        (void)root.processBlock(0, b * kBlock, 0);
    }
    EXPECT_FALSE(allZero(left->m_buffer.data(), kBlock));
    EXPECT_TRUE(root.setProcessing(false));
    // Stopped, and after a driver reset: what the driver left in its buffers does not go out again.
    (void)root.processBlock(0, 3 * kBlock, 0);
    EXPECT_TRUE(allZero(left->m_buffer.data(), kBlock));
    EXPECT_TRUE(allZero(right->m_buffer.data(), kBlock));
    EXPECT_TRUE(root.setProcessing(true));
    root.setDeviceReset(true);
    std::fill(left->m_buffer.begin(), left->m_buffer.end(), 0.5f);
    (void)root.processBlock(0, 4 * kBlock, 0);
    EXPECT_TRUE(allZero(left->m_buffer.data(), kBlock));
    root.setDeviceReset(false);
    EXPECT_TRUE(root.setProcessing(false));
}

TEST(EngineRoot, AUnitHangingInProcessStallsTheStopAndKeepsTheGraph)
{
    ZykProcessRoot root;
    HangingUnit unit;
    startEngine(root, {&unit}, 64);
    root.setStopWaitMs(50);
    root.setDriverRunning(true);
    (void)root.processBlock(0, 0, 0);
    unit.entered.store(false);
    unit.hang.store(true);
    std::thread driver([&] { (void)root.processBlock(0, 64, 0); });
    while (!unit.entered.load() || unit.blocks.load() != 1 || !root.isInBlock())
        std::this_thread::yield();
    EXPECT_FALSE(root.setProcessing(false));
    EXPECT_EQ(root.getStallCount(), 1);
    EXPECT_TRUE(root.isProcessing());
    EXPECT_FALSE(root.setUnitList({}));
    EXPECT_EQ(root.getStallCount(), 2);
    EXPECT_EQ(root.getChildCount(), 1);
    EXPECT_EQ(root.getUnitList().size(), 1u);
    unit.hang.store(false);
    driver.join();
    // The stop request was kept: the next block is the faded last one.
    root.setDriverRunning(false);
    (void)root.processBlock(0, 128, 0);
    EXPECT_TRUE(root.setProcessing(false));
    EXPECT_TRUE(root.setUnitList({}));
    EXPECT_EQ(root.getChildCount(), 0);
}

TEST(EngineRoot, ABadDriverFormatIsRefusedAndTheUnitsKeepTheirs)
{
    ZykProcessRoot root;
    ZykProcessUnit unit("unit");
    startEngine(root, {&unit}, 64);
    ASSERT_TRUE(root.isResumed());
    struct Case {
        double rate;
        int32_t block;
    };
    const Case cases[] = {
        {0.0, 64}, {-48000.0, 64}, {std::numeric_limits<double>::quiet_NaN(), 64},
        {std::numeric_limits<double>::infinity(), 64}, {48000.0, 0}, {48000.0, -64},
        {48000.0, std::numeric_limits<int32_t>::max()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " / " << c.block);
        root.suspendEngine();
        root.setDriverFormat(c.rate, c.block);
        EXPECT_FALSE(root.requestResume());
        EXPECT_FALSE(root.isResumed());
        EXPECT_FALSE(root.driverCallback()) << "no block runs on a refused format";
        EXPECT_EQ(unit.getSampleRate(), 48000.0);
        EXPECT_EQ(unit.getBlockSize(), 64);
    }
    root.suspendEngine();
    root.setDriverFormat(44100.0, 128);
    EXPECT_TRUE(root.requestResume());
    EXPECT_EQ(unit.getSampleRate(), 44100.0);
    EXPECT_EQ(unit.getBlockSize(), 128);
    EXPECT_TRUE(root.setProcessing(false));
}

} // namespace engine_root_test
