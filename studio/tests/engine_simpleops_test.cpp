#include "studio/engine/zykopdelay.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "studio/engine/zykopbypass.h"
#include "studio/engine/zykopgainvu.h"
#include "studio/engine/zykopmerger.h"
#include "studio/engine/zykopsplitter.h"
#include "studio/engine/zykprocessroot.h"
#include "studio/engine/zykprocessunit.h"
#include "studio/tests/engine_fixtures.h"

namespace engine_simpleops_test {

using namespace enginetest;

namespace {

// A plug-in stand-in: stereo in, five speakers out, 512 samples of latency, no processing.
class LatentPlugin : public ZykOperator {
public:
    LatentPlugin() : ZykOperator("plugin")
    {
        setInputArrangement(0, stereo());
        setOutputArrangement(0, speakers({1, 2, 3, 4, 5}));
    }
    int32_t getLatency() override { return 512; }
};

void runBlocks(ZykProcessUnit& unit, int32_t blocks, const std::function<void(int32_t)>& afterBlock)
{
    for (int32_t b = 0; b < blocks; ++b) {
        unit.process();
        afterBlock(b);
    }
}

} // namespace

TEST(EngineSimpleOps, DelayOf100AtBlock64IsExact)
{
    ZykProcessUnit unit("unit");
    unit.setBlockSize(64, 64);
    SignalSource source("source", mono());
    ZykOpDelay delay("delay", mono(), 100, 64);
    Sink sink("sink", mono());
    unit.addChild(&source);
    unit.addChild(&delay);
    unit.addChild(&sink);
    wire(source, delay);
    wire(delay, sink);
    unit.prepareOperators();
    EXPECT_EQ(delay.getLatency(), 100);
    runBlocks(unit, 6, [&](int32_t b) {
        const float* out = sink.inputBuffer(0, 0);
        for (int32_t i = 0; i < 64; ++i) {
            const int64_t t = int64_t(b) * 64 + i;
            const float expected = t < 100 ? 0.0f : source.value(0, t - 100);
            ASSERT_EQ(out[i], expected) << "sample " << t;
        }
    });

    // A new delay restarts from silence; stop clears the lines.
    delay.setDelay(10);
    delay.stop();
    source.m_position = 0;
    unit.process();
    EXPECT_TRUE(allZero(sink.inputBuffer(0, 0), 10));
    EXPECT_EQ(sink.inputBuffer(0, 0)[10], source.value(0, 0));
}

TEST(EngineSimpleOps, GainInPlace)
{
    ZykProcessUnit unit("unit");
    unit.setBlockSize(16, 16);
    SignalSource source("source", mono());
    ZykOpGainVu gain("gain");
    gain.configureArrangements(mono(), mono());
    Sink sink("sink", mono());
    unit.addChild(&source);
    unit.addChild(&gain);
    unit.addChild(&sink);
    wire(source, gain);
    wire(gain, sink);
    unit.prepareOperators();
    ASSERT_EQ(gain.inputBuffer(0, 0), gain.outputBuffer(0, 0));

    // A unity gain in place writes nothing, even over an input that is not live.
    source.m_live = false;
    unit.prepareOperators();
    float* buffer = gain.outputBuffer(0, 0);
    for (int32_t i = 0; i < 16; ++i)
        buffer[i] = 7.0f;
    gain.process();
    for (int32_t i = 0; i < 16; ++i)
        EXPECT_EQ(buffer[i], 7.0f);

    source.m_live = true;
    unit.prepareOperators();
    gain.setGain(0.5f);
    gain.setMetering(true);
    unit.process();
    for (int32_t i = 0; i < 16; ++i)
        EXPECT_EQ(sink.inputBuffer(0, 0)[i], source.value(0, i) * 0.5f);
    EXPECT_EQ(gain.getPeaks()[0], source.value(0, 15) * 0.5f);
}

TEST(EngineSimpleOps, SplitterAndMerger)
{
    ZykProcessUnit unit("unit");
    unit.setBlockSize(8, 8);
    SignalSource source("source", mono());
    ZykOpSplitter splitter("splitter");
    splitter.configureArrangements(mono(), speakers({1, 2, 3}));
    ZykOpMerger merger("merger");
    merger.configureArrangements(speakers({1, 2, 3}), mono());
    Sink sink("sink", mono());
    unit.addChild(&source);
    unit.addChild(&splitter);
    unit.addChild(&merger);
    unit.addChild(&sink);
    ASSERT_TRUE(splitter.connectInput(&source, 0, 0, 0, -1));
    wire(splitter, merger);
    ASSERT_TRUE(sink.connectInput(&merger, 0, -1, 0, 0));
    unit.prepareOperators();
    ASSERT_EQ(splitter.outputBuffer(0, 0), splitter.inputBuffer(0, 0));
    unit.process();
    for (int32_t i = 0; i < 8; ++i) {
        EXPECT_EQ(splitter.outputBuffer(0, 2)[i], source.value(0, i));
        EXPECT_EQ(sink.inputBuffer(0, 0)[i], 3.0f * source.value(0, i));
    }

    // No live input: silence, whatever the input buffers still hold.
    source.m_live = false;
    unit.prepareOperators();
    for (int32_t c = 1; c < 3; ++c)
        for (int32_t i = 0; i < 8; ++i)
            splitter.outputBuffer(0, c)[i] = 5.0f;
    splitter.process();
    merger.process();
    EXPECT_TRUE(allZero(sink.inputBuffer(0, 0), 8));
}

TEST(EngineSimpleOps, BypassPassesCommonSpeakersWithThePluginsLatency)
{
    ZykProcessUnit unit("unit");
    unit.setBlockSize(64, 64);
    SignalSource source("source", stereo());
    LatentPlugin plugin;
    Sink sink("sink", speakers({1, 2, 3, 4, 5}));
    unit.addChild(&source);
    unit.addChild(&plugin);
    wire(source, plugin);
    wire(plugin, sink);
    ZykOpBypass bypass("bypass", &plugin);
    EXPECT_EQ(bypass.getCommonChannels(), 2);
    ASSERT_NE(bypass.getBypassDelay(), nullptr);
    EXPECT_EQ(bypass.getBypassDelay()->getDelay(), 512);
    unit.addChild(&bypass);
    unit.addChild(&sink);
    // The plug-in itself does not run: the bypass stands in for it.
    plugin.setEnabled(false);
    unit.prepareOperators();

    for (int32_t b = 0; b < 12; ++b) {
        source.process();
        for (int32_t c = 2; c < 5; ++c)
            for (int32_t i = 0; i < 64; ++i)
                sink.inputBuffer(0, c)[i] = 9.0f;
        bypass.process();
        for (int32_t c = 0; c < 5; ++c)
            for (int32_t i = 0; i < 64; ++i) {
                const int64_t t = int64_t(b) * 64 + i;
                const float expected = c >= 2 || t < 512 ? 0.0f : source.value(c, t - 512);
                ASSERT_EQ(sink.inputBuffer(0, c)[i], expected) << "channel " << c << " sample " << t;
            }
    }
}

}  // namespace engine_simpleops_test
