#include "studio/engine/zykprocesschannel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/audio.h"
#include "platform/clock.h"
#include "studio/devices/pdevice.h"
#include "studio/engine/zykenginestartup.h"
#include "studio/engine/zykopchannelinputsplitter.h"
#include "studio/engine/zykopchannelmerger.h"
#include "studio/engine/zykopchannelpostsplitter.h"
#include "studio/engine/zykopchannelpresplitter.h"
#include "studio/engine/zykopdelay.h"
#include "studio/engine/zykopdownmixpatcher.h"
#include "studio/engine/zykopoutputsplitterpatcher.h"
#include "studio/engine/zykoppatcher.h"
#include "studio/engine/zykopwexilinputbus.h"
#include "studio/engine/zykopwexiloutputbus.h"
#include "studio/engine/zykprocesscontrolchannel.h"
#include "studio/engine/zykprocesswexiloutputs.h"
#include "studio/engine/zykwexilbuspin.h"
#include "studio/slots/apluginslot.h"
#include "studio/slots/asendslot.h"
#include "studio/slots/aslotfolder.h"
#include "studio/tests/engine_fixtures.h"

namespace engine_processchannel_test {

using namespace enginetest;

namespace {

constexpr int32_t kBlock = 64;

// An insert or panner: scales its input by a gain, counts its blocks, reports a latency and a tail.
class TestInsert : public ZykOperator {
public:
    explicit TestInsert(float gain = 1.0f, int32_t latency = 0, int32_t tail = 0)
        : ZykOperator("test insert"), m_gain(gain), m_latency(latency), m_tail(tail)
    {
        setInputArrangement(0, stereo());
        setOutputArrangement(0, stereo());
    }
    bool process() override
    {
        ++processed;
        const int32_t n = std::min(getMainInputChannels(), getMainOutputChannels());
        for (int32_t c = 0; c < n; ++c)
            for (int32_t i = 0; i < m_blockSize; ++i)
                outputBuffer(0, c)[i] = inputBuffer(0, c)[i] * m_gain;
        return true;
    }
    int32_t getLatency() override { return m_latency; }
    int32_t getTailSize() override { return m_tail; }
    int32_t processed = 0;

private:
    float m_gain;
    int32_t m_latency;
    int32_t m_tail;
};

// Writes a constant into every channel while on, exact zeros while off.
class GateSource : public ZykOperator {
public:
    explicit GateSource(float level) : ZykOperator("gate"), m_level(level) { setOutputArrangement(0, stereo()); }
    bool process() override
    {
        for (int32_t c = 0; c < getMainOutputChannels(); ++c)
            for (int32_t i = 0; i < m_blockSize; ++i)
                outputBuffer(0, c)[i] = on ? m_level : 0.0f;
        return true;
    }
    bool on = true;

private:
    float m_level;
};

struct BusUnit {
    ZykOpBus bus;
    ZykProcessUnit unit;
    BusUnit(const char* name, int32_t type) : bus(name, type), unit(name)
    {
        bus.configureArrangements(stereo(), stereo());
        unit.addChild(&bus);
    }
};

// A gated source feeding a channel's input bus; the channel made from the slot folders.
struct ChannelRig {
    ZykProcessRoot root;
    ZykOpBus input{"input", ZykOpBus::kDefault};
    ZykProcessUnit sourceUnit{"source"};
    GateSource source{0.5f};
    ZykOpOutputPatcher sourceOut{"main output patcher"};
    BusUnit group{"group", ZykOpBus::kGroup};
    ASlotFolder inserts{"Inserts"}, sends{"Sends"}, outputs{"Outputs"}, foldbacks{"Foldbacks"};
    std::unique_ptr<ZykProcessChannel> channel;
    std::vector<ZykProcessUnit*> extraUnits;

    ChannelRig(int32_t insertCount, int32_t sendCount, int32_t outputCount, bool listen, bool recordTap,
               int32_t preFaderInserts = -1)
    {
        input.configureArrangements(stereo(), stereo());
        sourceUnit.addChild(&source);
        sourceUnit.addChild(&sourceOut);
        sourceOut.attachBus(&input);
        for (int32_t t : stereo().types())
            sourceOut.connectInput(&source, 0, t, 0, t);
        for (int32_t i = 0; i < insertCount; ++i)
            inserts.addPluginSlot();
        inserts.setPreFaderSlotCount(preFaderInserts);
        for (int32_t i = 0; i < sendCount; ++i)
            sends.addSendSlot(IZykChannelSlot::kSend, false);
        for (int32_t i = 0; i < outputCount; ++i)
            outputs.addSendSlot(IZykChannelSlot::kOutput, false);
        channel = std::make_unique<ZykProcessChannel>("channel", nullptr, &inserts, &sends, nullptr, nullptr, listen,
                                                      recordTap, &outputs, &foldbacks);
        channel->setInputOperator(&input);
        channel->configureArrangement(stereo());
        channel->setOutputBus(&group.bus);
    }
    ~ChannelRig()
    {
        if (root.isProcessing())
            (void)root.setProcessing(false);
        channel.reset();
    }
    APluginSlot* insert(int32_t i) { return static_cast<APluginSlot*>(inserts.getSlot(i)); }
    ASendSlot* send(int32_t i) { return static_cast<ASendSlot*>(sends.getSlot(i)); }
    ASendSlot* output(int32_t i) { return static_cast<ASendSlot*>(outputs.getSlot(i)); }
    void start()
    {
        std::vector<ZykProcessUnit*> units{&sourceUnit, channel.get(), &group.unit};
        units.insert(units.end(), extraUnits.begin(), extraUnits.end());
        startEngine(root, units, kBlock);
    }
    // The patchers from the head of the chain to the main output, in order.
    std::vector<ZykOpPatcher*> chain() const
    {
        std::vector<ZykOpPatcher*> list;
        for (ZykOpPatcher* p = channel->getInputSplitterPatcher(); p; p = p->getBypassPatcher()) {
            list.push_back(p);
            if (p == channel->getMainOutputPatcher() || list.size() > 32)
                break;
        }
        return list;
    }
};

} // namespace

TEST(EngineProcessChannel, SplittersCarryOneOutputPerTapAndTheRecordTapHasItsOwn)
{
    struct Row {
        int32_t sends, foldbacks, outputs;
        bool listen, recordTap;
        int32_t sendTaps, outputTaps, recordIndex, listenIndex;
    };
    const Row rows[] = {
        {2, 1, 2, true, false, 3, 3, -1, 2},
        {2, 1, 2, true, true, 3, 4, 2, 3},
        {0, 0, 1, false, true, 0, 2, 1, -1},
        {1, 0, 0, false, false, 1, 0, -1, -1},
    };
    for (const Row& row : rows) {
        ASlotFolder sends, outputs, foldbacks;
        for (int32_t i = 0; i < row.sends; ++i)
            sends.addSendSlot(IZykChannelSlot::kSend, false);
        for (int32_t i = 0; i < row.foldbacks; ++i)
            foldbacks.addSendSlot(IZykChannelSlot::kFoldback, true);
        for (int32_t i = 0; i < row.outputs; ++i)
            outputs.addSendSlot(IZykChannelSlot::kOutput, false);
        ZykProcessChannel channel("c", nullptr, nullptr, &sends, nullptr, nullptr, row.listen, row.recordTap,
                                  &outputs, &foldbacks);
        EXPECT_EQ(channel.getPreSplitter()->getSendCount(), row.sendTaps);
        EXPECT_EQ(channel.getPostSplitter()->getSendCount(), row.sendTaps);
        EXPECT_EQ(channel.getInputSplitter()->getSendCount(), row.sendTaps + (row.listen ? 1 : 0));
        ASSERT_NE(channel.getOutputSplitter(), nullptr);
        EXPECT_EQ(channel.getOutputSplitter()->getSendCount(), row.outputTaps);
        EXPECT_EQ(channel.getRecordTapIndex(), row.recordIndex);
        EXPECT_EQ(channel.getListenTapIndex(), row.listenIndex);
        for (int32_t i = 0; i < row.outputs; ++i) {
            EXPECT_NE(channel.getOutputTapIndex(i), channel.getRecordTapIndex());
            EXPECT_NE(channel.getOutputTapIndex(i), channel.getListenTapIndex());
        }
    }
}

TEST(EngineProcessChannel, SilentInputStopsTheChainAfterTheHold)
{
    struct Row {
        const char* what;
        bool holdOnInserts;
        int32_t panTail;        // frames of the send's panner tail
        int32_t expectedHold;
        std::vector<bool> input; // per block: signal or silence
        std::vector<int32_t> processed; // the insert's block count after each block
    };
    const Row rows[] = {
        {"no tails", false, 0, 0, {true, false, false, true, false}, {1, 1, 1, 2, 2}},
        {"a tail of three blocks", false, 3 * kBlock - 1, 3, {true, false, false, false, false, true}, {1, 2, 3, 4, 4, 5}},
        {"an active insert holds", true, 0, 0, {true, false, false, false}, {1, 2, 3, 4}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ChannelRig rig(1, 1, 0, false, false);
        TestInsert insert;
        TestInsert panner(1.0f, 0, row.panTail);
        BusUnit fx("fx", ZykOpBus::kEffect);
        rig.extraUnits.push_back(&fx.unit);
        rig.channel->setHoldOnInserts(row.holdOnInserts);
        rig.insert(0)->setEffect(&insert);
        rig.send(0)->setPanner(&panner);
        rig.send(0)->setDestinationBus(&fx.bus);
        rig.start();
        EXPECT_EQ(rig.channel->getSilenceHold(), row.expectedHold);
        EXPECT_EQ(rig.channel->isAlwaysProcessing(), row.holdOnInserts);
        for (size_t b = 0; b < row.input.size(); ++b) {
            rig.source.on = row.input[b];
            ASSERT_TRUE(rig.root.driverCallback());
            EXPECT_EQ(insert.processed, row.processed[b]) << "block " << b;
            const bool ran = b == 0 || row.processed[b] > row.processed[b - 1];
            EXPECT_EQ(rig.channel->areOperatorsStopped(), !ran) << "block " << b;
        }
    }
}

// An insert that notes the silence marks it is given and says whether its output stayed silent.
class SilenceInsert : public TestInsert {
public:
    explicit SilenceInsert(bool silentOut) : m_silentOut(silentOut) {}
    void setInputSilent(int32_t bus) override { marks.push_back(bus); }
    bool isOutputSilent(int32_t bus) override { return bus == 0 && m_silentOut; }
    std::vector<int32_t> marks;

private:
    bool m_silentOut;
};

TEST(EngineProcessChannel, SilentInputIsMarkedAlongTheChainWhileEachStageStaysSilent)
{
    struct Row {
        const char* what;
        bool preference;
        bool bypassFirst;
        size_t firstMarks, secondMarks, thirdMarks; // marks after a signal block and a silent one
    };
    // The second insert reports a live output, so the mark ends after it.
    const Row rows[] = {
        {"the mark stops at a live output", true, false, 1, 1, 0},
        {"a bypassed stage is stepped over", true, true, 0, 1, 0},
        {"the preference off marks nothing", false, false, 0, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        zykenginestartup::setSilenceFlagsActive(row.preference);
        ChannelRig rig(3, 0, 0, false, false);
        SilenceInsert first(true), second(false), third(true);
        rig.insert(0)->setEffect(&first);
        rig.insert(1)->setEffect(&second);
        rig.insert(2)->setEffect(&third);
        if (row.bypassFirst)
            rig.insert(0)->setOn(false);
        rig.start();
        ASSERT_TRUE(rig.channel->isAlwaysProcessing()) << "active inserts keep the chain running";
        ASSERT_TRUE(rig.root.driverCallback());
        EXPECT_TRUE(first.marks.empty() && second.marks.empty() && third.marks.empty())
            << "a block with signal marks nothing";
        rig.source.on = false;
        ASSERT_TRUE(rig.root.driverCallback());
        EXPECT_EQ(first.marks.size(), row.firstMarks);
        EXPECT_EQ(second.marks.size(), row.secondMarks);
        EXPECT_EQ(third.marks.size(), row.thirdMarks);
        for (const auto* insert : {&first, &second, &third})
            for (int32_t bus : insert->marks)
                EXPECT_EQ(bus, 0) << "only the main input is marked";
        EXPECT_EQ(third.processed, 2) << "marked or not, every enabled stage runs";
    }
    zykenginestartup::setSilenceFlagsActive(true);
}

TEST(EngineProcessChannel, InsertsTheEqAndTheFreezePatcherTakeTheirPlacesInTheChain)
{
    // Three inserts, two of them before the fader.
    ChannelRig rig(3, 0, 0, false, false, 2);
    ZykProcessChannel& c = *rig.channel;
    TestInsert a, b, eq, late(1.0f, 16);
    ZykOpPatcher* in = c.getInputSplitterPatcher();
    ZykOpPatcher* pre = c.getPreSplitterPatcher();
    ZykOpPatcher* post = c.getPostSplitterPatcher();
    ZykOpPatcher* out = c.getMainOutputPatcher();
    ZykOpPatcher* s0 = rig.insert(0)->getSlotPatcher();
    ZykOpPatcher* s2 = rig.insert(2)->getSlotPatcher();
    EXPECT_EQ(rig.chain(), (std::vector<ZykOpPatcher*>{in, pre, post, out}));

    rig.insert(2)->setEffect(&b);
    rig.insert(0)->setEffect(&a);
    EXPECT_EQ(rig.chain(), (std::vector<ZykOpPatcher*>{in, s0, pre, s2, post, out}));
    EXPECT_EQ(c.getActiveInsertCount(), 2);

    c.setEQ(&eq);
    ZykOpPatcher* e = c.getEQPatcher();
    ASSERT_NE(e, nullptr);
    EXPECT_STREQ(e->getName(), "eq patcher");
    EXPECT_EQ(rig.chain(), (std::vector<ZykOpPatcher*>{in, s0, e, pre, s2, post, out})) << "the EQ follows the pre-fader inserts";
    c.moveEQ(0);
    EXPECT_EQ(rig.chain(), (std::vector<ZykOpPatcher*>{in, e, s0, pre, s2, post, out})) << "position 0: right after the head";
    EXPECT_EQ(c.getInsertChainStart(), e);
    c.setEQ(nullptr);
    EXPECT_EQ(rig.chain(), (std::vector<ZykOpPatcher*>{in, s0, pre, s2, post, out})) << "the neighbours are linked again";

    // Bypassing keeps the stage in place but no longer counts it; removing takes it out.
    rig.insert(0)->setOn(false);
    EXPECT_FALSE(s0->isEnabled());
    EXPECT_EQ(c.getActiveInsertCount(), 1);
    rig.insert(0)->setEffect(nullptr);
    EXPECT_EQ(rig.chain(), (std::vector<ZykOpPatcher*>{in, pre, s2, post, out}));

    // The freeze patcher follows the last pre-fader insert; while frozen the input meter moves past
    // the fader.
    c.setMeterTap(1);
    EXPECT_EQ(c.getMeterTap(), 1);
    TestInsert player;
    c.freeze(&player);
    ZykOpPatcher* f = c.getFreezePatcher();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(rig.chain(), (std::vector<ZykOpPatcher*>{in, f, pre, s2, post, out}));
    EXPECT_EQ(c.getMeterTap(), 2);
    c.setMeterTap(1);
    EXPECT_EQ(c.getMeterTap(), 2);
    c.freeze(nullptr);
    EXPECT_EQ(c.getFreezePatcher(), nullptr);
    EXPECT_EQ(rig.chain(), (std::vector<ZykOpPatcher*>{in, pre, s2, post, out}));
    c.setMeterTap(1);
    EXPECT_EQ(c.getMeterTap(), 1);
}

TEST(EngineProcessChannel, ALatencyChangeAsksTheRootForARebuild)
{
    ChannelRig rig(2, 0, 0, false, false);
    rig.start();
    TestInsert plain, late(1.0f, 32);
    rig.root.suspendEngine();
    rig.insert(0)->setEffect(&plain);
    EXPECT_EQ(rig.channel->getLatency(), 0);
    EXPECT_FALSE(rig.root.isRebuildPending()) << "no latency change, no rebuild";
    rig.insert(1)->setEffect(&late);
    EXPECT_EQ(rig.channel->getLatency(), 32);
    EXPECT_TRUE(rig.root.isRebuildPending());
    (void)rig.root.requestResume();
    EXPECT_FALSE(rig.root.isRebuildPending());

    // A constrained channel answers the base value whatever its chain holds.
    rig.channel->constrainLatency(true);
    EXPECT_EQ(rig.channel->getLatency(), 0);
    rig.channel->constrainLatency(false);

    rig.root.suspendEngine();
    rig.insert(1)->setEffect(nullptr);
    EXPECT_EQ(rig.channel->getLatency(), 0);
    EXPECT_TRUE(rig.root.isRebuildPending());
    (void)rig.root.requestResume();
}

TEST(EngineProcessChannel, ReprepareUnderAHeldSuspensionWaitsForTheResume)
{
    // An insert that counts its preparations.
    struct CountingInsert : TestInsert {
        bool prepare(ABufferPool* pool) override
        {
            ++prepares;
            return TestInsert::prepare(pool);
        }
        int32_t prepares = 0;
    };
    ChannelRig rig(1, 0, 0, false, false);
    rig.start();
    CountingInsert probe;
    rig.root.suspendEngine();
    rig.insert(0)->setEffect(&probe);
    (void)rig.root.requestResume();
    ASSERT_TRUE(rig.root.isResumed());
    const int32_t prepared = probe.prepares;
    ASSERT_GT(prepared, 0);

    rig.root.suspendEngine();
    rig.channel->reprepare();
    EXPECT_EQ(probe.prepares, prepared) << "nothing prepares while the suspension is held";
    EXPECT_FALSE(rig.root.isResumed());
    (void)rig.root.requestResume();
    EXPECT_TRUE(rig.root.isResumed());
    EXPECT_GT(probe.prepares, prepared);
    rig.root.suspendEngine();
    rig.insert(0)->setEffect(nullptr);
    (void)rig.root.requestResume();
}

TEST(EngineProcessChannel, UnknownMessagesChangeNothing)
{
    ChannelRig rig(1, 1, 0, false, false);
    TestInsert a;
    rig.insert(0)->setEffect(&a);
    const std::vector<ZykOpPatcher*> before = rig.chain();
    rig.root.suspendEngine();
    TestInsert notAnEffect;
    for (int32_t code : {1008, 1011, 999, 100002})
        rig.channel->update(rig.insert(0), code);
    rig.channel->update(&notAnEffect, 100001);
    EXPECT_EQ(rig.chain(), before);
    EXPECT_EQ(rig.channel->getMainOutputPatcher()->getPatchedNode(), nullptr);
    EXPECT_FALSE(rig.root.isRebuildPending());
    EXPECT_FALSE(rig.channel->isEditRequested());
    (void)rig.root.requestResume();
}

TEST(EngineProcessChannel, SendsFollowTheirSlots)
{
    ChannelRig rig(0, 2, 0, false, false);
    BusUnit fx("fx", ZykOpBus::kEffect);
    ASendSlot* send = rig.send(1);
    send->setLevel(0.25f);
    send->setDestinationBus(&fx.bus);
    ZykOpChannelSplitter* pre = rig.channel->getPreSplitter();
    ZykOpChannelSplitter* post = rig.channel->getPostSplitter();
    EXPECT_EQ(post->getSendPatcher(1), send->getSlotPatcher());
    EXPECT_EQ(rig.channel->getSendBus(1), &fx.bus);
    EXPECT_EQ(rig.channel->getSendBus(0), nullptr) << "a send without destination stays disconnected";
    EXPECT_FLOAT_EQ(post->getTargetGain(1), 0.25f);

    send->setPreFader(true);
    EXPECT_EQ(pre->getSendPatcher(1), send->getSlotPatcher());
    EXPECT_EQ(post->getSendPatcher(1), nullptr);
    // Already where it is wanted: asking again moves nothing.
    rig.channel->moveSendTap(send);
    EXPECT_EQ(pre->getSendPatcher(1), send->getSlotPatcher());
    send->setLevel(0.5f);
    EXPECT_FLOAT_EQ(pre->getTargetGain(1), 0.5f);

    const auto& outs = rig.channel->getOutputPatchers();
    EXPECT_EQ(outs.size(), 2u);
    EXPECT_EQ(rig.channel->getDestinationCount(), 2);
    EXPECT_EQ(rig.channel->getDestination(0), &rig.group.unit);
    EXPECT_EQ(rig.channel->getDestination(1), &fx.unit);
    EXPECT_EQ(rig.channel->getSourceCount(), 1);
    EXPECT_EQ(rig.channel->getSource(0), &rig.sourceUnit);

    send->setDestinationBus(nullptr);
    EXPECT_EQ(rig.channel->getSendBus(1), nullptr);
    EXPECT_EQ(rig.channel->getOutputPatchers().size(), 1u);
}

TEST(EngineProcessChannel, FoldbacksTapAfterTheSends)
{
    ASlotFolder sends, foldbacks;
    sends.addSendSlot(IZykChannelSlot::kSend, false);
    ASendSlot* foldback = foldbacks.addSendSlot(IZykChannelSlot::kFoldback, true);
    ZykProcessChannel channel("c", nullptr, nullptr, &sends, nullptr, nullptr, false, false, nullptr, &foldbacks);
    channel.configureArrangement(stereo());
    BusUnit cue("cue", ZykOpBus::kDefault);
    foldback->setDestinationBus(&cue.bus);
    EXPECT_EQ(channel.getFoldbackBus(0), &cue.bus);
    EXPECT_EQ(channel.getSendBus(1), &cue.bus);
    EXPECT_EQ(channel.getSendBus(0), nullptr);
    EXPECT_EQ(channel.getPreSplitter()->getSendPatcher(1), foldback->getSlotPatcher());
    foldback->setDestinationBus(nullptr);
    EXPECT_EQ(channel.getFoldbackBus(0), nullptr);
}

TEST(EngineProcessChannel, TheRecordTapSwitchesOnlyItsOwnOutput)
{
    // Two output slots and listen: the tap next to the listen tap is the record tap, not the second
    // output slot.
    ChannelRig rig(0, 0, 2, true, true);
    BusUnit a("a", ZykOpBus::kDefault), b("b", ZykOpBus::kDefault), rec("rec", ZykOpBus::kDefault);
    rig.extraUnits = {&a.unit, &b.unit, &rec.unit};
    rig.output(0)->setDestinationBus(&a.bus);
    rig.output(1)->setDestinationBus(&b.bus);
    rig.channel->setRecordTap(&rec.bus);
    rig.start();
    auto level = [](BusUnit& u) { return u.bus.outputBuffer(0, 0)[kBlock - 1]; };
    struct Step {
        bool record;
        float a, b, rec;
    };
    const Step steps[] = {{true, 0.5f, 0.5f, 0.5f}, {false, 0.5f, 0.5f, 0.0f}, {true, 0.5f, 0.5f, 0.5f}};
    for (const Step& step : steps) {
        rig.channel->enableRecordTap(step.record);
        // The first block after a switch ramps; the second is steady.
        ASSERT_TRUE(rig.root.driverCallback());
        ASSERT_TRUE(rig.root.driverCallback());
        EXPECT_FLOAT_EQ(level(a), step.a);
        EXPECT_FLOAT_EQ(level(b), step.b);
        EXPECT_FLOAT_EQ(level(rec), step.rec);
    }
}

TEST(EngineProcessChannel, MeterPeaksAreTakenFromTheTapAndCleared)
{
    ChannelRig rig(0, 0, 0, false, false);
    rig.start();
    float peaks[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
    for (int32_t tap : {3, 2, 1}) {
        rig.channel->setMeterTap(tap);
        ASSERT_TRUE(rig.root.driverCallback());
        ASSERT_EQ(rig.channel->takeMeterPeaks(peaks, 4), 2) << "tap " << tap;
        EXPECT_FLOAT_EQ(peaks[0], 0.5f) << "tap " << tap;
        ASSERT_EQ(rig.channel->takeMeterPeaks(peaks, 4), 2);
        EXPECT_EQ(peaks[0], 0.0f) << "taken peaks start again from zero";
    }
    rig.channel->setMeterTap(0);
    EXPECT_EQ(rig.channel->takeMeterPeaks(peaks, 4), 0);
}

// ---------------------------------------------------------------------------------------------
// The null host plays channels with an insert and a send into a group and the output.

namespace {

class HostPort : public FakeDriverPort {
public:
    HostPort(PDeviceNode* owner, const char* name, bool playback, float* buffer, int32_t speaker)
        : FakeDriverPort(owner, name, playback, kBlock, speaker), m_hostBuffer(buffer)
    {
    }
    float* getBuffer() override { return m_hostBuffer; }

private:
    float* m_hostBuffer;
};

class RootProcessor : public platform::audio::BlockProcessor {
public:
    explicit RootProcessor(ZykProcessRoot& root) : m_root(root) {}
    void processBlock(int64_t systemNanoseconds, int64_t samplePosition, int32_t) override
    {
        (void)m_root.processBlock(systemNanoseconds, samplePosition, 0);
    }

private:
    ZykProcessRoot& m_root;
};

// Input channel (insert of gain k, main gain g1, send at level s) and the effect return (g3) into
// the group (g2); the group into the driver outputs' unit.
struct SlotHostGraph {
    platform::ManualClock clock;
    platform::audio::NullHost host{clock};
    ZykProcessRoot root;
    PDevice card{"Null", "Null"};
    ZykOpWexilInputBus in{"In"};
    ZykProcessWexilOutputs outUnit{"Main", 1};
    ZykOpBus group{"Group", ZykOpBus::kGroup};
    ZykOpBus fx{"FX", ZykOpBus::kEffect};
    ASlotFolder inserts{"Inserts"}, sends{"Sends"};
    TestInsert insert;
    std::unique_ptr<ZykProcessChannel> input;
    ZykProcessChannel fxReturn{"fx", nullptr, 0};
    ZykProcessChannel groupChannel{"group", nullptr, 0};
    RootProcessor processor{root};

    SlotHostGraph(float k, float g1, float s, float g2, float g3) : insert(k)
    {
        platform::audio::Format format;
        format.sampleRate = 48000.0;
        format.blockSize = kBlock;
        EXPECT_TRUE(host.open(format, nullptr));
        ZykOpWexilOutputBus* out = outUnit.getOutputBus();
        in.configureArrangements(stereo(), stereo());
        out->configureArrangements(stereo(), stereo());
        for (int32_t c = 0; c < 2; ++c) {
            auto* capture = new HostPort(&card, c ? "In 2" : "In 1", false,
                                         host.getPort(platform::audio::Direction::kInput, c)->buffer, c + 1);
            (void)card.addOutput(capture, false);
            auto* playback = new HostPort(&card, c ? "Out 2" : "Out 1", true,
                                          host.getPort(platform::audio::Direction::kOutput, c)->buffer, c + 1);
            (void)card.addInput(playback, false);
            EXPECT_TRUE(in.getPin(c)->connect(capture));
            EXPECT_TRUE(out->getPin(c)->connect(playback));
        }
        group.configureArrangements(stereo(), stereo());
        fx.configureArrangements(stereo(), stereo());
        inserts.addPluginSlot()->setEffect(&insert);
        ASendSlot* send = sends.addSendSlot(IZykChannelSlot::kSend, false);
        send->setLevel(s);
        send->setDestinationBus(&fx);
        input = std::make_unique<ZykProcessChannel>("input", nullptr, &inserts, &sends, nullptr, nullptr, false, false,
                                                    nullptr, nullptr);
        input->setInputOperator(&in);
        input->configureArrangement(stereo());
        input->setOutputBus(&group);
        input->setMainGain(g1);
        fxReturn.setInputOperator(&fx);
        fxReturn.configureArrangement(stereo());
        fxReturn.setOutputBus(&group);
        fxReturn.setMainGain(g3);
        groupChannel.setInputOperator(&group);
        groupChannel.configureArrangement(stereo());
        groupChannel.setOutputBus(out);
        groupChannel.setMainGain(g2);
        startEngine(root, {input.get(), &fxReturn, &groupChannel, &outUnit}, kBlock);
        host.setProcessor(&processor);
    }
    ~SlotHostGraph()
    {
        host.setProcessor(nullptr);
        host.close();
        (void)root.setProcessing(false);
        input.reset();
    }
};

} // namespace

TEST(EngineProcessChannelHost, TheCaptureIsTheSumOfTheGainedInputs)
{
    struct Row {
        platform::audio::InputSignal left, right;
        float k, g1, s, g2, g3;
    };
    using Sig = platform::audio::InputSignal;
    const Row rows[] = {
        {Sig::kDc, Sig::kSine, 1.0f, 0.5f, 0.25f, 0.8f, 2.0f},
        {Sig::kSine, Sig::kDc, 2.0f, 1.0f, 0.5f, 0.5f, 1.0f},
    };
    for (const Row& row : rows) {
        SlotHostGraph graph(row.k, row.g1, row.s, row.g2, row.g3);
        ASSERT_TRUE(graph.host.setInputSignal(0, row.left, 0.5f, 997.0));
        ASSERT_TRUE(graph.host.setInputSignal(1, row.right, 0.5f, 997.0));
        // The first blocks fade in and ramp the send; the mix is compared from the third on.
        ASSERT_TRUE(graph.host.step());
        ASSERT_TRUE(graph.host.step());
        graph.host.startCapture(8 * kBlock);
        for (int32_t b = 0; b < 8; ++b)
            ASSERT_TRUE(graph.host.step());
        ASSERT_EQ(graph.host.getCapturedFrames(), 8 * kBlock);
        // Dry: x k g1 g2; wet: x k g1 s g3 g2 (the send taps after the fader).
        const double gain = double(row.k) * row.g1 * row.g2 * (1.0 + double(row.s) * row.g3);
        for (int32_t c = 0; c < 2; ++c) {
            const platform::audio::InputSignal signal = c ? row.right : row.left;
            for (int32_t i = 0; i < 8 * kBlock; ++i) {
                const double x = signal == Sig::kDc
                                     ? 0.5
                                     : 0.5 * std::sin(2.0 * M_PI * 997.0 * double(2 * kBlock + i) / 48000.0);
                ASSERT_NEAR(graph.host.getCapture(c)[i], gain * x, 1e-5) << "channel " << c << " frame " << i;
            }
        }
    }
}

TEST(EngineProcessChannelHost, AnImpulseThroughTheInsertComesOutOnce)
{
    SlotHostGraph graph(1.0f, 1.0f, 0.5f, 1.0f, 1.0f);
    ASSERT_TRUE(graph.host.step());
    ASSERT_TRUE(graph.host.step());
    ASSERT_TRUE(graph.host.setInputSignal(0, platform::audio::InputSignal::kImpulse, 1.0f));
    graph.host.injectReset();
    graph.host.startCapture(4 * kBlock);
    for (int32_t b = 0; b < 4; ++b)
        ASSERT_TRUE(graph.host.step());
    for (int32_t i = 0; i < 4 * kBlock; ++i)
        ASSERT_NEAR(graph.host.getCapture(0)[i], i == 0 ? 1.5 : 0.0, 1e-6) << i;
}

TEST(EngineProcessControlChannel, TheMergerAndTheDownmixStageTakeTheirPlaces)
{
    ASlotFolder inserts;
    inserts.addPluginSlot();
    ZykProcessControlChannel channel("control room", nullptr, &inserts, nullptr, nullptr, nullptr);
    channel.configureArrangement(stereo());
    ZykOpPatcher* in = channel.getInputSplitterPatcher();
    ZykOpPatcher* merger = channel.getMergerPatcher();
    ZykOpPatcher* pre = channel.getPreSplitterPatcher();
    ZykOpPatcher* post = channel.getPostSplitterPatcher();
    ZykOpPatcher* out = channel.getMainOutputPatcher();
    auto chain = [&] {
        std::vector<ZykOpPatcher*> list;
        for (ZykOpPatcher* p = in; p && list.size() < 16; p = p == out ? nullptr : p->getBypassPatcher())
            list.push_back(p);
        return list;
    };
    ASSERT_NE(merger, nullptr);
    EXPECT_EQ(merger->getPatchedNode(), static_cast<ZykOperator*>(channel.getMerger()));
    EXPECT_EQ(chain(), (std::vector<ZykOpPatcher*>{in, merger, pre, post, out}));
    EXPECT_EQ(channel.getInsertChainStart(), merger);
    // The insert follows the merger.
    TestInsert effect;
    static_cast<APluginSlot*>(inserts.getSlot(0))->setEffect(&effect);
    ZykOpPatcher* insert = static_cast<APluginSlot*>(inserts.getSlot(0))->getSlotPatcher();
    EXPECT_EQ(chain(), (std::vector<ZykOpPatcher*>{in, merger, insert, pre, post, out}));

    TestInsert source;
    struct Row {
        int32_t position;
        std::vector<int32_t> order; // indices into {in, merger, insert, pre, post, out, downmix}
        bool startsTheInserts;
    };
    const Row rows[] = {
        {0, {0, 6, 1, 2, 3, 4, 5}, false},
        {1, {0, 1, 6, 2, 3, 4, 5}, true},
        {2, {0, 1, 2, 3, 4, 6, 5}, false},
    };
    for (const Row& row : rows) {
        channel.setDownmixSource(&source, stereo(), row.position);
        ZykOpPatcher* downmix = channel.getDownmixPatcher();
        ASSERT_NE(downmix, nullptr);
        EXPECT_STREQ(downmix->getName(), "downmix patcher");
        ZykOpPatcher* const all[] = {in, merger, insert, pre, post, out, downmix};
        std::vector<ZykOpPatcher*> expected;
        for (int32_t i : row.order)
            expected.push_back(all[i]);
        EXPECT_EQ(chain(), expected) << "position " << row.position;
        EXPECT_EQ(channel.getInsertChainStart() == downmix, row.startsTheInserts);
    }

    // Dropping the target keeps the bracket open until the next target arrives.
    channel.clearDownmixTarget();
    EXPECT_EQ(channel.getDownmixPatcher()->getPatchedNode(), nullptr);
    EXPECT_TRUE(channel.isEditRequested());
    channel.setDownmixTarget(&source);
    EXPECT_EQ(channel.getDownmixPatcher()->getPatchedNode(), &source);
    EXPECT_FALSE(channel.isEditRequested());

    channel.setDownmixSource(nullptr, stereo(), 0);
    EXPECT_EQ(channel.getDownmixPatcher(), nullptr);
    EXPECT_EQ(chain(), (std::vector<ZykOpPatcher*>{in, merger, insert, pre, post, out}));
}

} // namespace engine_processchannel_test
