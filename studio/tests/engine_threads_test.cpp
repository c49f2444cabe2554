#include "studio/engine/zykmpbarrierprocess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <random>
#include <set>
#include <thread>
#include <vector>

#include "foundation/thread/fthread.h"
#include "studio/engine/zykaudioprocessthread.h"
#include "studio/engine/zykopwexiloutputbus.h"
#include "studio/engine/zykprefetchthread.h"
#include "studio/engine/zykprocesswexiloutputs.h"
#include "studio/engine/zykwexilbuspin.h"
#include "studio/tests/engine_fixtures.h"

namespace engine_threads_test {

using namespace enginetest;

namespace {

// A unit that notes when it started and ended on one sequence shared by all threads.
class SequencedUnit : public ZykProcessUnit {
public:
    explicit SequencedUnit(std::atomic<int64_t>& sequence) : ZykProcessUnit("sequenced"), m_sequence(sequence) {}
    bool process() override
    {
        started = m_sequence.fetch_add(1);
        // Long enough for the other threads to overtake it if nothing held them.
        const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(200);
        while (std::chrono::steady_clock::now() < until) {
        }
        ended = m_sequence.fetch_add(1);
        runs.fetch_add(1);
        return true;
    }
    int64_t started = -1;
    int64_t ended = -1;
    std::atomic<int32_t> runs{0};

private:
    std::atomic<int64_t>& m_sequence;
};

// Resumes a root over a unit list with a number of workers.
void resumeWith(ZykProcessRoot& root, const std::vector<ZykProcessUnit*>& units, int32_t workers, int32_t block)
{
    root.setDriverFormat(48000.0, block);
    root.suspendEngine();
    root.setUnitList(units);
    ASSERT_EQ(root.setWorkerCount(workers), workers);
    ASSERT_TRUE(root.requestResume());
    root.setProcessing(true);
}

// Renders a block count of a graph of feeders into a group bus and a driver output, with the unit
// order shuffled by the seed and barriers between the layers; answers the driver's samples.
std::vector<float> renderGraph(uint32_t seed, int32_t feeders, int32_t workers, int32_t blocks)
{
    constexpr int32_t kBlock = 128;
    ZykProcessRoot root;
    PDevice card("Card", "Card");
    auto* left = new FakeDriverPort(&card, "Out 1", true, kBlock, 1);
    auto* right = new FakeDriverPort(&card, "Out 2", true, kBlock, 2);
    (void)card.addInput(left, false);
    (void)card.addInput(right, false);
    ZykOpWexilOutputBus out("Main");
    out.configureArrangements(stereo(), stereo());
    (void)out.getPin(0)->connect(left);
    (void)out.getPin(1)->connect(right);
    ZykOpBus group("Group", ZykOpBus::kGroup);
    group.configureArrangements(stereo(), stereo());
    std::vector<std::unique_ptr<Feeder>> inputs;
    for (int32_t i = 0; i < feeders; ++i)
        inputs.push_back(std::make_unique<Feeder>("feeder", stereo(), 1.0f + float(i) * 0.37f, &group));
    ZykProcessUnit groupUnit("group");
    ZykOpOutputPatcher groupOut("main output patcher");
    groupUnit.addChild(&group);
    groupUnit.addChild(&groupOut);
    groupOut.attachBus(&out);
    wire(group, groupOut);
    ZykProcessUnit outUnit("output");
    outUnit.addChild(&out);

    const int32_t threads = workers + 1;
    ZykMpBarrierProcess first(threads), second(threads);
    std::vector<ZykProcessUnit*> units;
    for (auto& f : inputs)
        units.push_back(&f->unit);
    std::mt19937 random(seed);
    std::shuffle(units.begin(), units.end(), random);
    for (int32_t t = 0; t < threads; ++t)
        units.push_back(&first);
    units.push_back(&groupUnit);
    for (int32_t t = 0; t < threads; ++t)
        units.push_back(&second);
    units.push_back(&outUnit);
    resumeWith(root, units, workers, kBlock);

    std::vector<float> result;
    for (int32_t b = 0; b < blocks; ++b) {
        left->clear();
        right->clear();
        EXPECT_TRUE(root.driverCallback());
        result.insert(result.end(), left->m_buffer.begin(), left->m_buffer.end());
        result.insert(result.end(), right->m_buffer.begin(), right->m_buffer.end());
    }
    root.suspendEngine();
    root.setWorkerCount(0);
    return result;
}

} // namespace

TEST(EngineThreads, ABarrierEnteredByThreeThreadsKeepsOrder)
{
    std::atomic<int64_t> sequence{0};
    std::vector<std::unique_ptr<SequencedUnit>> before, after;
    for (int i = 0; i < 6; ++i) {
        before.push_back(std::make_unique<SequencedUnit>(sequence));
        after.push_back(std::make_unique<SequencedUnit>(sequence));
    }
    ZykMpBarrierProcess barrier(3);
    ZykMpTerminatorBarrierProcess terminator(3);
    SequencedUnit behindTerminator(sequence);
    std::vector<ZykProcessUnit*> units;
    for (auto& u : before)
        units.push_back(u.get());
    units.insert(units.end(), {&barrier, &barrier, &barrier});
    for (auto& u : after)
        units.push_back(u.get());
    units.insert(units.end(), {&terminator, &terminator, &terminator, &behindTerminator});
    ZykProcessRoot root;
    resumeWith(root, units, 2, 64);
    // Which thread runs a unit is the scheduler's choice in any one block; over twenty blocks the
    // workers take some.
    std::set<int32_t> threads;
    for (int32_t block = 0; block < 20; ++block) {
        ASSERT_TRUE(root.driverCallback());
        for (auto& u : before)
            threads.insert(u->getRunningThread());
        int64_t lastEnd = -1;
        int64_t firstStart = INT64_MAX;
        for (auto& u : before)
            lastEnd = std::max(lastEnd, u->ended);
        for (auto& u : after)
            firstStart = std::min(firstStart, u->started);
        ASSERT_LT(lastEnd, firstStart) << "block " << block;
    }
    for (auto& u : after)
        EXPECT_EQ(u->runs.load(), 20);
    EXPECT_EQ(behindTerminator.runs.load(), 0);
    // The units ran on more than one thread.
    EXPECT_GT(threads.size(), 1u);

    // A priority asked for between blocks is applied before the next wait.
    ZykAudioProcessThread* worker = root.getWorker(0);
    ASSERT_NE(worker, nullptr);
    const int32_t applied = worker->getPriorityApplied();
    worker->requestPriority(true);
    ASSERT_TRUE(root.driverCallback());
    ASSERT_TRUE(root.driverCallback());
    EXPECT_EQ(worker->getPriorityApplied(), applied + 1);
    EXPECT_TRUE(worker->isHighPriority());
    root.suspendEngine();
    EXPECT_EQ(root.setWorkerCount(0), 0);
}

TEST(EngineThreads, DriverOutputsSharingAPortStandBehindABarrierGroup)
{
    struct Row {
        const char* what;
        int32_t workers;
        bool shared;
    };
    const Row rows[] = {{"the block thread alone", 0, true}, {"ports of their own", 2, false}, {"one port", 2, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        constexpr int32_t kBlock = 64;
        ZykProcessRoot root;
        PDevice card("Card", "Card");
        FakeDriverPort* ports[4] = {};
        for (int32_t p = 0; p < 4; ++p) {
            ports[p] = new FakeDriverPort(&card, "Out", true, kBlock, 1 + p % 2);
            (void)card.addInput(ports[p], false);
        }
        ZykProcessWexilOutputs main("Main", 1), cue("Cue", 1);
        for (ZykProcessWexilOutputs* unit : {&main, &cue})
            unit->getBus()->configureArrangements(stereo(), stereo());
        for (int32_t c = 0; c < 2; ++c) {
            (void)main.getOutputBus()->getPin(c)->connect(ports[c]);
            (void)cue.getOutputBus()->getPin(c)->connect(ports[row.shared ? c : 2 + c]);
        }
        Feeder toMain("to main", stereo(), 1.0f, main.getBus());
        Feeder toCue("to cue", stereo(), 5000.0f, cue.getBus());
        resumeWith(root, {&toMain.unit, &toCue.unit, &main, &cue}, row.workers, kBlock);
        EXPECT_EQ(main.writesToSharedPort(), row.shared);

        root.suspendEngine();
        root.buildProcessList();
        const std::vector<ZykProcessUnit*> list = root.getUnitList();
        const bool grouped = row.shared && row.workers > 0;
        const int32_t threads = row.workers + 1;
        const auto barriers = std::count_if(list.begin(), list.end(), [](ZykProcessUnit* u) { return u->isBarrier(); });
        EXPECT_EQ(barriers, grouped ? 2 * threads : 0);
        for (ZykProcessWexilOutputs* unit : {&main, &cue}) {
            const auto at = std::find(list.begin(), list.end(), unit);
            ASSERT_NE(at, list.end());
            if (!grouped)
                continue;
            ASSERT_GE(at - list.begin(), threads);
            for (int32_t t = 1; t <= threads; ++t)
                EXPECT_EQ(*(at - t), unit->getBarrier()) << "the whole group stands right before the unit";
            EXPECT_EQ(unit->getBarrier()->getParticipantCount(), threads);
        }
        ASSERT_TRUE(root.requestResume());

        // Both writers reach the port, neither overwriting the other (after the first block's fade
        // in). Units on ports of their own need the layer barriers of the full placement to be
        // rendered by workers, so only their order is looked at.
        const bool render = grouped || row.workers == 0;
        for (int32_t block = 0; render && block < 4; ++block) {
            for (FakeDriverPort* port : ports)
                port->clear();
            ASSERT_TRUE(root.driverCallback());
            if (block == 0)
                continue;
            const int64_t frame = int64_t(block) * kBlock + 7;
            const float main0 = toMain.source.value(0, frame), cue0 = toCue.source.value(0, frame);
            if (row.shared) {
                EXPECT_FLOAT_EQ(ports[0]->m_buffer[7], main0 + cue0) << "block " << block;
            } else {
                EXPECT_FLOAT_EQ(ports[0]->m_buffer[7], main0) << "block " << block;
                EXPECT_FLOAT_EQ(ports[2]->m_buffer[7], cue0) << "block " << block;
            }
        }
        root.suspendEngine();
        EXPECT_EQ(root.setWorkerCount(0), 0);
    }
}

TEST(EngineThreads, OutputIsBitIdenticalWithAnyNumberOfWorkers)
{
    for (uint32_t seed : {1u, 7u, 42u}) {
        const int32_t feeders = 3 + int32_t(seed % 5);
        const std::vector<float> alone = renderGraph(seed, feeders, 0, 4);
        for (int32_t workers = 1; workers <= 4; ++workers)
            ASSERT_EQ(renderGraph(seed, feeders, workers, 4), alone) << "seed " << seed << ", workers " << workers;
    }
}

TEST(EngineThreads, PrefetchRendersAheadAndNothingAtItsTarget)
{
    class CountingUnit : public ZykProcessUnit {
    public:
        CountingUnit() : ZykProcessUnit("prefetched") {}
        bool process() override
        {
            positions.push_back(getRenderPosition());
            return ZykProcessUnit::process();
        }
        std::vector<int64_t> positions;
    };
    CountingUnit unit;
    unit.setPrefetchable(true);
    ZykProcessRoot root;
    root.setLookAheadBlocks(3);
    resumeWith(root, {&unit}, 0, 64);
    ZykPrefetchThread* prefetch = root.getPrefetchThread();
    ASSERT_NE(prefetch, nullptr);
    auto waitIdle = [prefetch] {
        for (int i = 0; i < 2000 && !prefetch->isIdle(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    waitIdle();
    EXPECT_EQ(prefetch->getRenderedCount(), 3);
    EXPECT_EQ(unit.positions, (std::vector<int64_t>{0, 64, 128}));
    EXPECT_FALSE(unit.runsInBlock());

    // Woken at its target: nothing more.
    prefetch->wake();
    waitIdle();
    EXPECT_EQ(prefetch->getRenderedCount(), 3);

    // One block later it renders one block more.
    ASSERT_TRUE(root.driverCallback());
    waitIdle();
    EXPECT_EQ(prefetch->getRenderedCount(), 4);
    EXPECT_EQ(unit.positions.back(), 192);
    root.setProcessing(false);
    EXPECT_EQ(root.getPrefetchThread(), nullptr);
    EXPECT_TRUE(unit.runsInBlock());
}

TEST(EngineThreads, BarriersOfOneParticipantOrNoneNeverWait)
{
    ZykMpBarrierProcess none;
    ZykMpBarrierProcess one(1);
    EXPECT_TRUE(none.process());
    EXPECT_TRUE(one.process());
    EXPECT_EQ(none.getParticipantCount(), 0);
    // With no workers a barrier in the list is passed at once, whatever its count.
    std::atomic<int64_t> sequence{0};
    SequencedUnit a(sequence), b(sequence);
    ZykMpBarrierProcess three(3);
    ZykProcessRoot root;
    resumeWith(root, {&a, &three, &b}, 0, 64);
    ASSERT_TRUE(root.driverCallback());
    EXPECT_EQ(b.runs.load(), 1);
}

TEST(EngineThreads, ManyShortBlocksOnFourWorkersNeverLoseAWakeUp)
{
    std::vector<std::unique_ptr<ZykProcessUnit>> units;
    std::vector<ZykProcessUnit*> list;
    for (int32_t u = 0; u < 64; ++u) {
        units.push_back(std::make_unique<ZykProcessUnit>("empty"));
        list.push_back(units.back().get());
    }
    ZykProcessRoot root;
    resumeWith(root, list, 4, 64);
    for (int32_t block = 0; block < 20000; ++block)
        ASSERT_TRUE(root.driverCallback());
    root.suspendEngine();
    EXPECT_EQ(root.setWorkerCount(0), 0);
}

// Counts the last blocks it is told of.
class LastBlockWatch : public ZykOperator {
public:
    LastBlockWatch() : ZykOperator("watch") {}
    void lastBlock() override { lastBlocks.fetch_add(1); }
    std::atomic<int32_t> lastBlocks{0};
};

TEST(EngineThreads, SwitchingOffWaitsForTheDriversLastBlock)
{
    ZykProcessRoot root;
    ZykProcessUnit unit("unit");
    LastBlockWatch watch;
    unit.addChild(&watch);
    startEngine(root, {&unit}, 64);
    root.setDriverRunning(true);
    std::thread driver([&] {
        // A driver calls back until it has played the faded last block.
        for (int32_t i = 0; i < 20000 && watch.lastBlocks.load() == 0; ++i) {
            (void)root.driverCallback();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    root.setProcessing(false);
    EXPECT_EQ(watch.lastBlocks.load(), 1) << "the switch returned before the driver's last block";
    driver.join();
    root.setDriverRunning(false);
    EXPECT_FALSE(root.isProcessing());
}

}  // namespace engine_threads_test
