#include "studio/engine/export/zykopexportbus.h"

#include <gtest/gtest.h>

#include <vector>

#include "studio/engine/export/iaudioexportprocessor.h"
#include "studio/tests/engine_fixtures.h"

namespace engine_export_test {

using namespace enginetest;

// Keeps what reaches it; refuses from a given call on.
class KeepingProcessor : public IAudioExportProcessor {
public:
    struct Block {
        int64_t first, end;
        int32_t frames;
        std::vector<float> left;
    };
    bool processBlock(int64_t first, int64_t end, float** channels, int32_t frames, ZykOpBus*) override
    {
        if (refuseFrom >= 0 && int32_t(blocks.size()) >= refuseFrom)
            return false;
        blocks.push_back({first, end, frames, std::vector<float>(channels[0], channels[0] + frames)});
        return true;
    }
    void finishExport(bool) override {}
    void getProgressTexts(std::string&, std::string&) override {}
    UProgressHook* getProgressMonitor() override { return nullptr; }
    std::vector<Block> blocks;
    int32_t refuseFrom = -1;
};

struct BusRig {
    ZykProcessRoot root;
    ZykOpExportBus bus;
    bool configured;   // the bus's speakers are set before its source attaches
    Feeder feeder;
    ZykProcessUnit busUnit{"export"};
    explicit BusRig(KeepingProcessor& processor)
        : bus("export bus", ZykOpBus::kGroup, &processor),
          configured(bus.configureArrangements(stereo(), stereo())),
          feeder("feeder", stereo(), 1.0f, &bus)
    {
        busUnit.addChild(&bus);
        startEngine(root, {&feeder.unit, &busUnit}, 64);
        root.setOffline(true);
    }
    // Runs blocks until the root stands at `to`, then lets the writer drain.
    void runTo(int64_t to)
    {
        while (root.getSamplePosition() < to)
            ASSERT_TRUE(root.processOneBlock());
        for (int32_t i = 0; i < 500 && !bus.isQueueEmpty(); ++i)
            platform::sleepMilliseconds(2);
        ASSERT_TRUE(bus.isQueueEmpty());
    }
};

TEST(EngineExportBus, HandsOnOnlyTheRangeWhateverTheBlocks)
{
    struct Case {
        const char* what;
        int64_t first, end;
        std::vector<int64_t> firsts;   // of the blocks the processor receives
        std::vector<int32_t> frames;
    };
    const Case cases[] = {
        {"a range starting inside a block", 100, 256, {100, 128, 192}, {28, 64, 64}},
        {"a range shorter than a block", 70, 90, {70}, {20}},
        {"the last block cut at the end", 64, 150, {64, 128}, {64, 22}},
    };
    for (const Case& c : cases) {
        KeepingProcessor processor;
        BusRig rig(processor);
        ASSERT_GE(rig.bus.getQueueSize(), 8);
        rig.bus.setRange(c.first, c.end);
        rig.runTo(320);
        ASSERT_EQ(processor.blocks.size(), c.firsts.size()) << c.what;
        for (size_t i = 0; i < c.firsts.size(); ++i) {
            const auto& b = processor.blocks[i];
            EXPECT_EQ(b.first, c.firsts[i]) << c.what;
            EXPECT_EQ(b.frames, c.frames[i]) << c.what;
            EXPECT_EQ(b.end, b.first + b.frames) << c.what;
            for (int32_t k = 0; k < b.frames; ++k)
                ASSERT_EQ(b.left[size_t(k)], rig.feeder.source.value(0, b.first + k)) << c.what << " sample " << k;
        }
        EXPECT_FALSE(rig.bus.hasFailed()) << c.what;
    }
}

TEST(EngineExportBus, ARefusedBlockFailsTheExport)
{
    KeepingProcessor processor;
    processor.refuseFrom = 2;
    BusRig rig(processor);
    rig.bus.setRange(0, 1000);
    while (rig.root.getSamplePosition() < 512)
        ASSERT_TRUE(rig.root.processOneBlock());
    for (int32_t i = 0; i < 500 && !rig.bus.hasFailed(); ++i)
        platform::sleepMilliseconds(2);
    EXPECT_TRUE(rig.bus.hasFailed());
    EXPECT_EQ(processor.blocks.size(), 2u);
    EXPECT_FALSE(rig.bus.waitForQueueRoom());
}

} // namespace engine_export_test
