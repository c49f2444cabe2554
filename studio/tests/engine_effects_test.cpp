#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "studio/engine/zykopbus.h"
#include "studio/engine/zykopdelay.h"
#include "studio/engine/zykopeffect.h"
#include "studio/engine/zykopeq.h"
#include "studio/engine/zykopexternalplugin.h"
#include "studio/engine/zykoppatcher.h"
#include "studio/kernels/zykbiquad.h"
#include "studio/slots/zykctrleq.h"
#include "studio/slots/zykctrlinternaleffect.h"
#include "studio/tests/engine_effect_fixtures.h"
#include "studio/tests/engine_fixtures.h"

namespace engine_effects_test {

using namespace enginetest;

namespace {

constexpr int32_t kBlock = 64;

// Writes zeros: the input a plug-in sees in a pause.
class ZeroSource : public ZykOperator {
public:
    explicit ZeroSource(const ASpeakerArrangement& out) : ZykOperator("zeros") { setOutputArrangement(0, out); }
    bool process() override
    {
        for (int32_t c = 0; c < outputChannelCount(0); ++c)
            for (int32_t i = 0; i < m_blockSize; ++i)
                outputBuffer(0, c)[i] = 0.0f;
        return true;
    }
};

// source -> effect -> sink in one unit, prepared at 48 kHz.
struct EffectChain {
    ZykProcessUnit unit{"channel"};
    ZykOperator* source;
    ZykOpEffect effect{"Insert"};
    Sink sink{"sink", stereo()};
    EffectChain(ZykOperator* src, ZykAudioComponent* plugin) : source(src)
    {
        effect.setPlugin(plugin);
        EXPECT_TRUE(effect.configureArrangements(stereo(), stereo()));
        unit.addChild(source);
        unit.addChild(&effect);
        unit.addChild(&sink);
        wire(*source, effect);
        wire(effect, sink);
        unit.setSampleRate(48000.0);
        unit.setBlockSize(kBlock, kBlock);
        effect.setEnabled(true);
        unit.prepareOperators();
    }
};

class CountingController : public ZykCtrlInternalEffect {
public:
    using ZykCtrlInternalEffect::ZykCtrlInternalEffect;
    void applyOutputChanges(int64_t position, int64_t systemTime, double offset) override
    {
        ++applied;
        ZykCtrlInternalEffect::applyOutputChanges(position, systemTime, offset);
    }
    int32_t applied = 0;
};

} // namespace

TEST(EngineEffect, ANonFiniteChannelIsSilencedAndTheOthersKept)
{
    GainComponent plugin(0.5f);
    plugin.prepareLines(2);
    plugin.m_poisonChannel = 0;
    SignalSource source("source", stereo());
    EffectChain chain(&source, &plugin);
    chain.unit.process();
    EXPECT_EQ(plugin.m_blocks, 1);
    EXPECT_TRUE(allZero(chain.sink.inputBuffer(0, 0), kBlock));
    for (int32_t i = 0; i < kBlock; ++i)
        ASSERT_EQ(chain.sink.inputBuffer(0, 1)[i], source.value(1, i) * 0.5f) << i;
}

TEST(EngineEffect, ExactZeroInputsReachThePluginWithATinyAlternatingOffset)
{
    GainComponent plugin(1.0f);
    plugin.prepareLines(2, kBlock);
    ZeroSource source(stereo());
    EffectChain chain(&source, &plugin);
    chain.unit.process();
    for (int32_t i = 0; i < kBlock; ++i)
        ASSERT_EQ(plugin.m_seenInput[size_t(i)], i % 2 == 0 ? 1e-10f : -1e-10f) << i;
}

TEST(EngineEffect, SetUpUsesDefaultsForAMissingFormatAndOfflineForAnOfflineController)
{
    GainComponent plugin;
    ZykOpEffect effect("Insert");
    effect.setPlugin(&plugin);
    EXPECT_TRUE(effect.needsSetup());
    effect.setEnabled(true);
    EXPECT_TRUE(plugin.isActive());
    EXPECT_EQ(plugin.m_setup.sampleRate, 44100.0);
    EXPECT_EQ(plugin.m_setup.maxBlockSize, 1024);
    EXPECT_EQ(plugin.m_setup.processMode, ZykProcessSetup::kRealtime);
    EXPECT_EQ(plugin.m_setup.sampleSize, 0);
    EXPECT_EQ(effect.getProcessData().sampleCount, 1024);

    auto controller = Orvantide::IPtr<ZykCtrlInternalEffect>::adopt(new ZykCtrlInternalEffect(&plugin));
    controller->setState(ZykCtrlInternalEffect::kStateOffline);
    effect.setController(controller.get());
    effect.setProcessMode(2);
    EXPECT_EQ(plugin.m_setup.processMode, ZykProcessSetup::kOffline);
    EXPECT_TRUE(plugin.isActive());   // disabled around the set-up and enabled again

    // A new rate marks the plug-in for set-up again; the next resume sets it up.
    const int32_t setups = plugin.m_setups;
    effect.setSampleRate(96000.0);
    EXPECT_TRUE(effect.needsSetup());
    effect.resume();
    EXPECT_EQ(plugin.m_setups, setups + 1);
    EXPECT_EQ(plugin.m_setup.sampleRate, 96000.0);

    effect.start();
    EXPECT_EQ(plugin.m_processing, 1);
    effect.stop();
    EXPECT_EQ(plugin.m_processing, 0);
}

TEST(EngineEffect, WithoutAPluginNothingIsWrittenAndNoLatencyReported)
{
    ZykOpEffect effect("Insert");
    EXPECT_FALSE(effect.process());
    EXPECT_EQ(effect.getLatency(), 0);
    EXPECT_EQ(effect.getTailSize(), 0);
}

TEST(EngineEffect, LatencyAndTailAreHeldToASaneRange)
{
    struct Case {
        int32_t reported;
        int32_t expected;
    };
    const Case cases[] = {
        {-5, 0},
        {0, 0},
        {300, 300},
        {std::numeric_limits<int32_t>::max(), ZykAudioComponent::kMaxReportedSamples},
        {std::numeric_limits<int32_t>::min(), 0},
    };
    for (const auto& c : cases) {
        GainComponent plugin(1.0f, c.reported, c.reported);
        ZykOpEffect effect("Insert");
        effect.setPlugin(&plugin);
        EXPECT_EQ(effect.getLatency(), c.expected) << c.reported;
        EXPECT_EQ(effect.getTailSize(), c.expected) << c.reported;
    }
    // The latency is cached until the next activation.
    GainComponent plugin(1.0f, 10);
    EXPECT_EQ(plugin.getLatencySamples(), 10);
    plugin.m_latency = 20;
    EXPECT_EQ(plugin.getLatencySamples(), 10);
    ASSERT_TRUE(plugin.setActive(true));
    EXPECT_EQ(plugin.getLatencySamples(), 20);
}

TEST(EngineEffect, APluginRefusingTheOfferedLayoutKeepsItsOwnAndThePinsFollow)
{
    GainComponent plugin;
    plugin.fixArrangement(speakers({1}));
    ZykOpEffect effect("Insert");
    effect.setPlugin(&plugin);
    EXPECT_TRUE(effect.configureArrangements(stereo(), stereo()));
    EXPECT_TRUE(effect.getInputArrangement(0)->isSameAs(speakers({1})));
    EXPECT_TRUE(effect.getOutputArrangement(0)->isSameAs(speakers({1})));
    effect.setArrangementsLocked(true);
    EXPECT_FALSE(effect.configureArrangements(mono(), mono()));
}

TEST(EngineEffect, PatchersCompensateThePluginsLatencySampleExactly)
{
    ZykProcessUnit unit("channel");
    ZykOpPatcher o("pre splitter patcher");
    ZykOpPatcher p("post splitter patcher");
    unit.setBlockSize(kBlock, kBlock);
    o.setPatchArrangement(stereo(), false);
    p.setPatchArrangement(stereo(), false);
    o.setBypassPatcher(&p);
    p.setLinkedOutputPatcher(&o);
    GainComponent plugin(1.0f, 100);
    plugin.fixArrangement(speakers({1}));   // a mono plug-in on the left speaker
    plugin.prepareLines(1);
    ZykOpEffect effect("Insert");
    effect.setPlugin(&plugin);
    ASSERT_TRUE(effect.configureArrangements(speakers({1}), speakers({1})));
    effect.setEnabled(true);
    SignalSource source("source", stereo());
    Sink sink("sink", stereo());
    unit.addChild(&source);
    unit.addChild(&o);
    unit.addChild(&p);
    unit.addChild(&sink);
    wire(source, o);
    p.setPatchedNode(&effect, false, true);
    wire(p, sink);
    ASSERT_EQ(p.getLatency(), 100);
    ASSERT_NE(p.getInputDelay(), nullptr);
    EXPECT_EQ(p.getInputDelay()->getDelay(), 100);

    unit.prepareOperators();
    for (int32_t b = 0; b < 5; ++b) {
        unit.process();
        for (int32_t ch = 0; ch < 2; ++ch)
            for (int32_t i = 0; i < kBlock; ++i) {
                const int64_t t = int64_t(b) * kBlock + i;
                const float expected = t < 100 ? 0.0f : source.value(ch, t - 100);
                // The denormal guard may add 1e-10 to a block of exact zeros; nothing else differs.
                ASSERT_NEAR(sink.inputBuffer(0, ch)[i], expected, 1e-9f) << "channel " << ch << " sample " << t;
                if (t >= 100) {
                    ASSERT_EQ(sink.inputBuffer(0, ch)[i], expected) << "channel " << ch << " sample " << t;
                }
            }
    }
}

TEST(EngineEffect, ASideChainIsConnectedOnlyWhileEnabledAndReportsSilence)
{
    AuxComponent plugin;
    SignalSource source("source", stereo());
    ZykProcessUnit unit("channel");
    ZykOpEffect effect("Compressor");
    effect.setPlugin(&plugin);
    ASSERT_TRUE(effect.configureArrangements(stereo(), stereo()));
    ASSERT_EQ(effect.getInputPinCount(), 2);
    ASSERT_EQ(effect.createSideChains(), 1);
    ZykOpBus* bus = effect.getSideChainBus();
    ASSERT_NE(bus, nullptr);
    EXPECT_EQ(bus->getBusType(), ZykOpBus::kSideChain);
    EXPECT_GE(bus->getBusUID(), ZykOpEffect::kSideChainUIDBase);
    EXPECT_STREQ(bus->getName(), "Compressor");   // stereo: no arrangement suffix
    EXPECT_EQ(bus->getParent(), &effect);
    EXPECT_EQ(effect.getInnerOperator(), 1);
    EXPECT_EQ(effect.getInnerNode(0), bus);
    EXPECT_FALSE(effect.inputConnection(1, 1)->isConnected());
    EXPECT_EQ(bus->getBusFlags() & 1u, 0u);

    effect.enableSideChain(true);
    EXPECT_TRUE(plugin.m_auxActive);
    EXPECT_EQ(bus->getBusFlags() & 1u, 1u);
    for (int32_t t : stereo().types())
        EXPECT_EQ(effect.inputConnection(1, t)->getPeer(), bus) << t;

    unit.addChild(&source);
    unit.addChild(&effect);
    wire(source, effect);
    unit.setSampleRate(48000.0);
    unit.setBlockSize(kBlock, kBlock);
    effect.setEnabled(true);
    unit.prepareOperators();
    unit.process();
    // Nothing feeds the side chain: its input is reported silent for that block.
    EXPECT_EQ(plugin.m_inputSilence & 2u, 2u);
    EXPECT_LE(std::fabs(plugin.m_sideSample), 1e-10f);   // cleared, then kept out of denormals
    EXPECT_EQ(effect.getPendingInputSilence(), 0u);

    effect.enableSideChain(false);
    EXPECT_FALSE(plugin.m_auxActive);
    EXPECT_FALSE(effect.inputConnection(1, 1)->isConnected());
    unit.prepareOperators();
    unit.process();
    EXPECT_EQ(plugin.m_inputSilence & 2u, 0u);
}

TEST(EngineEffect, TheControllerReceivesTheOutputChangesEveryBlock)
{
    GainComponent plugin;
    plugin.prepareLines(2);
    auto controller = Orvantide::IPtr<CountingController>::adopt(new CountingController(&plugin));
    SignalSource source("source", stereo());
    EffectChain chain(&source, &plugin);
    chain.effect.setController(controller.get());
    chain.unit.process();
    chain.unit.process();
    EXPECT_EQ(controller->applied, 2);
    EXPECT_FALSE(chain.effect.isExternalEffect());
}

TEST(EngineEffect, EventsWithoutAudioAreDeliveredOnlyWhenNoBlockRan)
{
    GainComponent plugin;
    plugin.prepareLines(2);
    auto controller = Orvantide::IPtr<ZykCtrlInternalEffect>::adopt(new ZykCtrlInternalEffect(&plugin));
    SignalSource source("source", stereo());
    EffectChain chain(&source, &plugin);
    chain.effect.setController(controller.get());

    // A block that ran: nothing more to deliver.
    chain.effect.markBlock();
    chain.unit.process();
    chain.effect.processEventsOnly();
    EXPECT_EQ(plugin.m_eventOnlyBlocks, 0);
    // A block that did not run: the events go out without audio buses, every input marked silent.
    chain.effect.markBlock();
    chain.effect.processEventsOnly();
    EXPECT_EQ(plugin.m_eventOnlyBlocks, 1);
    EXPECT_EQ(plugin.m_eventOnlyBuses, 0);
    EXPECT_EQ(chain.effect.getOutputSilence(), 0xffffffffu);
    // Without an event path of its own the plug-in is asked again at the next call.
    chain.effect.processEventsOnly();
    EXPECT_EQ(plugin.m_eventOnlyBlocks, 2);
    // The bus counts are back for the next audio block.
    chain.unit.process();
    EXPECT_EQ(chain.effect.getProcessData().inputBusCount, 1);
}

// --- the channel EQ

namespace {

struct EqRig {
    ZykOpEQ eq{"EQ"};
    std::vector<float> in[2];
    std::vector<float> out[2];
    EqRig()
    {
        eq.setSampleRate(48000.0);
        eq.setBlockSize(kBlock, kBlock);
        eq.configureArrangements(stereo(), stereo());
        eq.setBufferSetCount(1);
        eq.updateBand(-1);
        for (int32_t c = 0; c < 2; ++c) {
            in[c].assign(kBlock, 0.0f);
            out[c].assign(kBlock, 0.0f);
            eq.setInputEntry(0, c, in[c].data(), true);
            eq.setOutputEntry(0, c, out[c].data(), true);
        }
    }
    void fill(int32_t block)
    {
        for (int32_t c = 0; c < 2; ++c)
            for (int32_t i = 0; i < kBlock; ++i)
                in[c][size_t(i)] = std::sin(0.05f * float(block * kBlock + i) * float(c + 1));
    }
};

} // namespace

TEST(EngineEQ, OneBandFiltersTheInputIntoTheOutputLikeTheBiquadKernel)
{
    EqRig rig;
    ASSERT_TRUE(rig.eq.setBand(2, ZykEQBand::kPeak, true, 6.0f, 2000.0f, 1.5f));
    rig.eq.updateBand(2);
    ZykBiquadState ref[2];
    std::vector<float> expected(kBlock);
    for (int32_t b = 0; b < 3; ++b) {
        rig.fill(b);
        ASSERT_TRUE(rig.eq.process());
        for (int32_t c = 0; c < 2; ++c) {
            zykBiquad(kBlock, rig.in[c].data(), expected.data(), rig.eq.getBand(2).coefficients(), ref[c]);
            for (int32_t i = 0; i < kBlock; ++i)
                ASSERT_EQ(rig.out[c][size_t(i)], expected[size_t(i)]) << "block " << b << " channel " << c << " " << i;
        }
    }
}

TEST(EngineEQ, BandsRunInSeriesAndTagsReachThem)
{
    EqRig rig;
    ZykCtrlEQ controller(&rig.eq);
    controller.parameterChanged(ZykOpEQ::kTagBandType + 1, float(ZykEQBand::kLowShelf));
    controller.parameterChanged(ZykOpEQ::kTagBandGain + 1, -9.0f);
    controller.parameterChanged(ZykOpEQ::kTagBandFrequency + 1, 300.0f);
    controller.parameterChanged(ZykOpEQ::kTagBandQ + 1, 0.7f);
    controller.parameterChanged(ZykOpEQ::kTagBandOn + 1, 1.0f);
    controller.applyBand(2, ZykEQBand::kPeak, true, 4.0f, 5000.0f, 2.0f);
    EXPECT_EQ(rig.eq.getBand(1).getType(), ZykEQBand::kLowShelf);
    EXPECT_EQ(rig.eq.getBand(1).getFrequency(), 300.0f);
    EXPECT_TRUE(rig.eq.getBand(1).isOn());
    ZykBiquadState ref1[2], ref2[2];
    std::vector<float> expected(kBlock);
    for (int32_t b = 0; b < 3; ++b) {
        rig.fill(b);
        ASSERT_TRUE(rig.eq.process());
        for (int32_t c = 0; c < 2; ++c) {
            zykBiquad(kBlock, rig.in[c].data(), expected.data(), rig.eq.getBand(1).coefficients(), ref1[c]);
            zykBiquad(kBlock, expected.data(), expected.data(), rig.eq.getBand(2).coefficients(), ref2[c]);
            for (int32_t i = 0; i < kBlock; ++i)
                ASSERT_EQ(rig.out[c][size_t(i)], expected[size_t(i)]) << "block " << b << " channel " << c << " " << i;
        }
    }
}

TEST(EngineEQ, BypassPassesTheSignalAndClearsTheMemory)
{
    EqRig rig;
    ASSERT_TRUE(rig.eq.setBand(0, ZykEQBand::kLowShelf, true, 12.0f, 200.0f, 0.7f));
    rig.eq.updateBand(0);
    rig.fill(0);
    rig.eq.process();
    ASSERT_NE(rig.eq.getChannelState(0)->at(0).y1, 0.0f);
    rig.eq.setParameter(1.0f, ZykOpEQ::kTagBypass);
    EXPECT_TRUE(rig.eq.isBypassed());
    for (int32_t c = 0; c < 2; ++c)
        for (const ZykBiquadState& s : *rig.eq.getChannelState(c))
            EXPECT_TRUE(s.x1 == 0.0f && s.x2 == 0.0f && s.y1 == 0.0f && s.y2 == 0.0f);
    rig.fill(1);
    rig.eq.process();
    for (int32_t c = 0; c < 2; ++c)
        EXPECT_EQ(rig.out[c], rig.in[c]);
}

TEST(EngineEQ, ANonFiniteSampleSilencesItsChannelForOneBlockAndTheEQRecovers)
{
    EqRig rig;
    ASSERT_TRUE(rig.eq.setBand(1, ZykEQBand::kPeak, true, 3.0f, 1000.0f, 1.0f));
    rig.eq.updateBand(1);
    rig.fill(0);
    rig.in[0][10] = std::numeric_limits<float>::quiet_NaN();   // not the last sample
    rig.eq.process();
    EXPECT_TRUE(allZero(rig.out[0].data(), kBlock));
    ZykBiquadState ref;
    std::vector<float> expected(kBlock);
    zykBiquad(kBlock, rig.in[1].data(), expected.data(), rig.eq.getBand(1).coefficients(), ref);
    EXPECT_EQ(rig.out[1], expected);

    // The next block starts from a cleared memory.
    rig.fill(1);
    rig.eq.process();
    ZykBiquadState fresh;
    zykBiquad(kBlock, rig.in[0].data(), expected.data(), rig.eq.getBand(1).coefficients(), fresh);
    EXPECT_EQ(rig.out[0], expected);
    for (float v : rig.out[0])
        ASSERT_TRUE(std::isfinite(v));
}

TEST(EngineEQ, DefaultsAreFourBandsOffPassingTheSignal)
{
    EqRig rig;
    const int32_t types[] = {ZykEQBand::kLowShelf, ZykEQBand::kPeak, ZykEQBand::kPeak, ZykEQBand::kHighShelf};
    const float frequencies[] = {100.0f, 800.0f, 2000.0f, 12000.0f};
    for (int32_t b = 0; b < ZykOpEQ::kBands; ++b) {
        EXPECT_EQ(rig.eq.getBand(b).getType(), types[b]);
        EXPECT_EQ(rig.eq.getBand(b).getFrequency(), frequencies[b]);
        EXPECT_FALSE(rig.eq.getBand(b).isOn());
        EXPECT_EQ(rig.eq.getBand(b).getMinGain(), -24.0f);
        EXPECT_EQ(rig.eq.getBand(b).getMaxGain(), 24.0f);
    }
    rig.fill(0);
    rig.eq.process();
    EXPECT_EQ(rig.out[0], rig.in[0]);
    rig.eq.setInputEntry(0, 1, rig.in[1].data(), false);   // not live: silence
    rig.eq.process();
    EXPECT_TRUE(allZero(rig.out[1].data(), kBlock));
}

} // namespace engine_effects_test
