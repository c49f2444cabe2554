#include "studio/engine/zykopchannelpresplitter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "studio/engine/zykopchannelinputsplitter.h"
#include "studio/engine/zykopchannelmerger.h"
#include "studio/engine/zykopchannelpostsplitter.h"
#include "studio/tests/engine_fixtures.h"

namespace engine_splitter_test {

using namespace enginetest;

namespace {

constexpr int32_t kSplitBlock = 64;
constexpr int32_t kSplitSlice = 48;

// An output patcher that counts the blocks it is run for.
class CountingPatcher : public ZykOpOutputPatcher {
public:
    CountingPatcher() : ZykOpOutputPatcher("send patcher") {}
    bool process() override
    {
        ++runs;
        return ZykOpOutputPatcher::process();
    }
    int runs = 0;
};

// The gain at sample i of a ramp from start by step per sample over the slice, then held.
float rampAt(float start, float step, int32_t i)
{
    const int32_t n = std::min(i, kSplitSlice - 1) + 1;
    return static_cast<float>(double(start) + double(step) * n);
}

// A mono source through a pre-fader splitter with one send to an effect bus.
struct SendChain {
    ZykOpBus fx{"fx", ZykOpBus::kEffect};
    CountingPatcher sendOut;
    ZykProcessUnit unit{"channel"};
    SignalSource source{"source", mono()};
    ZykOpChannelPreSplitter splitter{"pre splitter", 1};
    Sink sink{"sink", mono()};

    SendChain()
    {
        fx.configureArrangements(mono(), mono());
        unit.setBlockSize(kSplitBlock, kSplitSlice);
        unit.addChild(&source);
        unit.addChild(&splitter);
        unit.addChild(&sink);
        splitter.configureArrangements(mono(), mono());
        wire(source, splitter);
        wire(splitter, sink);
        splitter.setSendTarget(0, &sendOut, &fx);
        unit.prepareOperators();
        splitter.start();
    }
    ~SendChain() { splitter.setSendTarget(0, nullptr, nullptr); }
    const float* tap() const { return splitter.outputBuffer(1, 0); }
    // Runs a block; the source first, as the unit would.
    void block()
    {
        source.process();
        splitter.process();
    }
    int64_t position() const { return source.m_position - kSplitBlock; }
};

} // namespace

TEST(EngineSplitter, SendsRampInHoldAndDrainTheirTail)
{
    SendChain chain;
    ASSERT_EQ(chain.splitter.getSendBus(0), &chain.fx);
    ASSERT_NE(chain.splitter.getSendSourcePatcher(0), nullptr);
    EXPECT_EQ(chain.splitter.getTailBlocks(), 2);

    chain.splitter.setSendActive(0, true);
    chain.block();
    const float d = 1.0f / kSplitSlice;
    for (int32_t i = 0; i < kSplitBlock; ++i)
        ASSERT_EQ(chain.tap()[i], chain.source.value(0, chain.position() + i) * rampAt(0.0f, d, i)) << i;
    EXPECT_EQ(chain.sendOut.runs, 1);
    chain.block();
    for (int32_t i = 0; i < kSplitBlock; ++i)
        ASSERT_EQ(chain.tap()[i], chain.source.value(0, chain.position() + i)) << i;
    EXPECT_EQ(chain.sendOut.runs, 2);
    // The main output passes untouched.
    EXPECT_EQ(chain.sink.inputBuffer(0, 0)[5], chain.source.value(0, chain.position() + 5));

    // Off: one slice of fade-out, the patcher runs in that block and then no more.
    chain.splitter.setSendActive(0, false);
    chain.block();
    for (int32_t i = 0; i < kSplitBlock; ++i)
        ASSERT_EQ(chain.tap()[i], chain.source.value(0, chain.position() + i) * rampAt(1.0f, -d, i)) << i;
    EXPECT_EQ(chain.sendOut.runs, 3);
    for (int32_t b = 0; b < 3; ++b)
        chain.block();
    EXPECT_EQ(chain.sendOut.runs, 3);
}

TEST(EngineSplitter, AHeldSendFollowsItsLevelAndTheBufferSetItWrites)
{
    SendChain chain;
    chain.splitter.setSendActive(0, true);
    for (int32_t b = 0; b < 3; ++b)
        chain.block();
    // A new level ramps from the held one, then holds in its turn.
    chain.splitter.setTargetGain(0, 0.5f);
    chain.block();
    const float d = 1.0f / kSplitSlice;
    for (int32_t i = 0; i < kSplitBlock; ++i)
        ASSERT_EQ(chain.tap()[i], chain.source.value(0, chain.position() + i) * rampAt(1.0f, -0.5f * d, i)) << i;
    for (int32_t b = 0; b < 2; ++b) {
        chain.block();
        for (int32_t i = 0; i < kSplitBlock; ++i)
            ASSERT_EQ(chain.tap()[i], chain.source.value(0, chain.position() + i) * 0.5f) << b << ' ' << i;
    }

    // Blocks that alternate between two buffer sets write each set's own tap.
    chain.unit.setUnitBufferSetCount(2);
    chain.unit.prepareOperators();
    chain.splitter.start();
    ASSERT_NE(chain.splitter.outputTableOfSet(0, 1)[0], chain.splitter.outputTableOfSet(1, 1)[0]);
    for (int32_t b = 0; b < 4; ++b) {
        chain.unit.selectBufferSet(b % 2);
        std::fill_n(chain.splitter.outputBuffer(1, 0), kSplitBlock, -1.0f);
        chain.block();
        for (int32_t i = 0; i < kSplitBlock; ++i)
            ASSERT_EQ(chain.tap()[i], chain.source.value(0, chain.position() + i) * 0.5f) << b << ' ' << i;
    }
}

TEST(EngineSplitter, AnOutputDelayLengthensTheTail)
{
    SendChain chain;
    chain.sendOut.setOutputDelay(kSplitBlock);
    chain.unit.prepareOperators();
    chain.splitter.start();
    EXPECT_EQ(chain.splitter.getTailBlocks(), 4);
    EXPECT_EQ(chain.splitter.getExtraTailBlocks(), 2);
    chain.splitter.setSendActive(0, true);
    for (int32_t b = 0; b < 3; ++b)
        chain.block();
    const int before = chain.sendOut.runs;
    chain.splitter.setSendActive(0, false);
    for (int32_t b = 0; b < 6; ++b)
        chain.block();
    EXPECT_EQ(chain.sendOut.runs - before, 3);
}

TEST(EngineSplitter, MuteFadesMainAndSendsThatFollowIt)
{
    SendChain chain;
    chain.splitter.setSendActive(0, true);
    chain.block();
    chain.block();
    const float d = 1.0f / kSplitSlice;
    chain.splitter.setMuted(true);
    chain.block();
    for (int32_t i = 0; i < kSplitBlock; ++i) {
        const float v = chain.source.value(0, chain.position() + i);
        ASSERT_EQ(chain.sink.inputBuffer(0, 0)[i], v * rampAt(1.0f, -d, i)) << i;
        ASSERT_EQ(chain.tap()[i], v * rampAt(1.0f, -d, i)) << i;
    }
    chain.block();
    EXPECT_TRUE(allZero(chain.sink.inputBuffer(0, 0), kSplitBlock));
    EXPECT_TRUE(allZero(chain.tap(), kSplitBlock));

    chain.splitter.setMuted(false);
    chain.block();
    for (int32_t i = 0; i < kSplitBlock; ++i) {
        const float v = chain.source.value(0, chain.position() + i);
        ASSERT_EQ(chain.sink.inputBuffer(0, 0)[i], v * rampAt(0.0f, d, i)) << i;
        ASSERT_EQ(chain.tap()[i], v * rampAt(0.0f, d, i)) << i;
    }

    // Without sendsFollowMute the send keeps running while the main output is muted.
    chain.splitter.setSendsFollowMute(false);
    chain.splitter.setMuted(true);
    chain.block();
    chain.block();
    EXPECT_TRUE(allZero(chain.sink.inputBuffer(0, 0), kSplitBlock));
    EXPECT_EQ(chain.tap()[7], chain.source.value(0, chain.position() + 7));
}

TEST(EngineSplitter, InPlaceSplittersWithoutWorkWriteNothing)
{
    ZykProcessUnit unit("channel");
    unit.setBlockSize(kSplitBlock, kSplitSlice);
    SignalSource source("source", mono());
    ZykOpChannelInputSplitter input("input splitter", 0);
    ZykOpChannelPostSplitter post("post splitter", 0);
    Sink sink("sink", mono());
    for (ZykOperator* op : std::initializer_list<ZykOperator*>{&source, &input, &post, &sink})
        unit.addChild(op);
    input.configureArrangements(mono(), mono());
    post.configureArrangements(mono(), mono());
    wire(source, input);
    wire(input, post);
    wire(post, sink);
    source.m_live = false;
    unit.prepareOperators();
    ASSERT_EQ(post.outputBuffer(0, 0), post.inputBuffer(0, 0));
    float* shared = post.outputBuffer(0, 0);
    for (int32_t i = 0; i < kSplitBlock; ++i)
        shared[i] = 3.0f;
    input.process();
    post.process();
    for (int32_t i = 0; i < kSplitBlock; ++i)
        ASSERT_EQ(shared[i], 3.0f);

    // The input gain ramps to its target and meters the input.
    source.m_live = true;
    unit.prepareOperators();
    input.setMetering(true);
    input.setTargetGain(0.5f);
    source.process();
    input.process();
    const float d = -0.5f / kSplitSlice;
    for (int32_t i = 0; i < kSplitBlock; ++i)
        ASSERT_EQ(sink.inputBuffer(0, 0)[i], source.value(0, i) * rampAt(1.0f, d, i)) << i;
    EXPECT_EQ(input.getMeters()[0], source.value(0, kSplitBlock - 1));
    EXPECT_EQ(input.getCurrentGain(), 0.5f);
}

// A sink that may hand its source a buffer of its own, so that the source cannot work in place.
class OfferingSink : public Sink {
public:
    OfferingSink() : Sink("sink", mono()) {}
    float* offerInputBuffer(int32_t, int32_t) override { return m_offer ? m_buffer.data() : nullptr; }
    bool m_offer = false;
    std::vector<float> m_buffer = std::vector<float>(kSplitBlock, 0.0f);
};

TEST(EngineSplitter, AnIdleInputSplitterStillFollowsItsGainAndItsBuffers)
{
    ZykProcessUnit unit("channel");
    unit.setBlockSize(kSplitBlock, kSplitSlice);
    SignalSource source("source", mono());
    ZykOpChannelInputSplitter input("input splitter", 0);
    OfferingSink sink;
    for (ZykOperator* op : std::initializer_list<ZykOperator*>{&source, &input, &sink})
        unit.addChild(op);
    input.configureArrangements(mono(), mono());
    wire(source, input);
    wire(input, sink);
    unit.prepareOperators();
    input.start();
    ASSERT_EQ(input.outputBuffer(0, 0), input.inputBuffer(0, 0));
    auto block = [&] {
        source.process();
        input.process();
        return source.m_position - kSplitBlock;
    };
    for (int32_t b = 0; b < 3; ++b)
        block();

    // Blocks at unity in place have nothing to do; a gain set after them still ramps in.
    input.setTargetGain(0.5f);
    int64_t at = block();
    const float d = -0.5f / kSplitSlice;
    for (int32_t i = 0; i < kSplitBlock; ++i)
        ASSERT_EQ(sink.inputBuffer(0, 0)[i], source.value(0, at + i) * rampAt(1.0f, d, i)) << i;
    input.setTargetGain(1.0f);
    block();
    at = block();
    for (int32_t i = 0; i < kSplitBlock; ++i)
        ASSERT_EQ(sink.inputBuffer(0, 0)[i], source.value(0, at + i)) << i;

    // Prepared again with an output buffer of its own, it copies from the first block on.
    sink.m_offer = true;
    unit.prepareOperators();
    ASSERT_EQ(sink.inputBuffer(0, 0), sink.m_buffer.data());
    for (int32_t b = 0; b < 3; ++b) {
        at = block();
        for (int32_t i = 0; i < kSplitBlock; ++i)
            ASSERT_EQ(sink.m_buffer[static_cast<size_t>(i)], source.value(0, at + i)) << b << " " << i;
    }
}

TEST(EngineSplitter, ClonesKeepTheirSettingsAndFeedNoSendOfTheOriginal)
{
    SendChain chain;
    chain.splitter.setTargetGain(0, 0.25f);
    chain.splitter.setMuted(true);
    chain.splitter.setSendsFollowMute(false);
    chain.splitter.setSendActive(0, true);
    chain.block();
    {
        auto copy = Orvantide::IPtr<CmObject>::adopt(chain.splitter.clone());
        ASSERT_NE(copy.get(), nullptr);
        ASSERT_TRUE(copy->isA(ZykOpChannelPreSplitter::kClassName));
        auto& clone = *static_cast<ZykOpChannelPreSplitter*>(copy.get());
        EXPECT_EQ(clone.getSendCount(), 1);
        EXPECT_EQ(clone.getOutputPinCount(), 2);
        EXPECT_EQ(clone.getTargetGain(0), 0.25f);
        EXPECT_EQ(clone.getSendPatcher(0), nullptr);
        EXPECT_EQ(clone.getSendBus(0), nullptr);
        EXPECT_EQ(clone.getCurrentMainGain(), chain.splitter.getCurrentMainGain());
        clone.setTargetGain(0, 0.75f);
        EXPECT_EQ(chain.splitter.getTargetGain(0), 0.25f);
    }
    EXPECT_EQ(chain.splitter.getSendPatcher(0), &chain.sendOut) << "destroying the copy left the send";
    EXPECT_EQ(chain.splitter.getSendBus(0), &chain.fx);

    // The input splitter copies its gain, the merger makes a merger bus of its own.
    ZykOpChannelInputSplitter input("input splitter", 2);
    input.setTargetGain(0.5f);
    input.setMetering(true);
    auto inputCopy = Orvantide::IPtr<CmObject>::adopt(input.clone());
    ASSERT_NE(inputCopy.get(), nullptr);
    auto& inputClone = *static_cast<ZykOpChannelInputSplitter*>(inputCopy.get());
    EXPECT_EQ(inputClone.getSendCount(), 2);
    EXPECT_TRUE(inputClone.isMetering());

    ZykOpChannelMerger merger("listen/talkback merger");
    merger.configureArrangements(stereo(), stereo());
    auto mergerCopy = Orvantide::IPtr<CmObject>::adopt(merger.clone());
    ASSERT_NE(mergerCopy.get(), nullptr);
    auto& mergerClone = *static_cast<ZykOpChannelMerger*>(mergerCopy.get());
    ZykOpBus* bus = mergerClone.getMergerBus();
    ASSERT_NE(bus, nullptr);
    EXPECT_NE(bus, merger.getMergerBus());
    EXPECT_EQ(bus->getParent(), &mergerClone);
    EXPECT_TRUE(bus->getOutputArrangement(0)->isSameAs(stereo()));
    for (int32_t type : stereo().types()) {
        EXPECT_EQ(mergerClone.inputConnection(1, type)->getPeer(), bus);
        EXPECT_EQ(merger.inputConnection(1, type)->getPeer(), merger.getMergerBus());
    }
}

TEST(EngineSplitter, MergerAddsItsBusOnlyWhenItCarriesSignal)
{
    ZykProcessRoot root;
    ZykOpChannelMerger merger("listen/talkback merger");
    merger.configureArrangements(mono(), mono());
    ZykOpBus* bus = merger.getMergerBus();
    ASSERT_NE(bus, nullptr);
    EXPECT_STREQ(bus->getName(), "merger bus");
    EXPECT_EQ(merger.getInnerNode(5), bus);
    ZykProcessUnit unit("control room");
    SignalSource main("main", mono(), 1.0f);
    Sink sink("sink", mono());
    unit.addChild(&main);
    unit.addChild(&merger);
    unit.addChild(&sink);
    wire(main, merger);
    wire(merger, sink);
    Feeder talkback("talkback", mono(), 50.0f, bus);
    startEngine(root, {&talkback.unit, &unit}, kSplitBlock);
    talkback.unit.setRunInBlock(false);
    ASSERT_TRUE(root.driverCallback());
    for (int32_t i = 0; i < kSplitBlock; ++i)
        ASSERT_EQ(sink.inputBuffer(0, 0)[i], main.value(0, i));
    talkback.unit.setRunInBlock(true);
    ASSERT_TRUE(root.driverCallback());
    for (int32_t i = 0; i < kSplitBlock; ++i)
        ASSERT_EQ(sink.inputBuffer(0, 0)[i], main.value(0, kSplitBlock + i) + talkback.source.value(0, i));
}

}  // namespace engine_splitter_test
