#include "studio/engine/zykoperator.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <cmath>
#include <limits>
#include <set>

#include "foundation/archive/fobjectarchive.h"
#include "foundation/stream/fmemorystream.h"
#include "platform/clock.h"
#include "studio/devices/pdevicenode.h"
#include "studio/engine/abufferpool.h"
#include "studio/engine/zykconnectionarrangement.h"
#include "studio/engine/zykprocessload.h"
#include "studio/engine/zykprocessroot.h"
#include "studio/engine/zykprocessunit.h"
#include "studio/tests/engine_fixtures.h"

namespace engine_wiring_test {

using namespace enginetest;

namespace {

// A unit with a block size and the operators of one test, prepared as the root would.
struct WiringUnit {
    ZykProcessUnit unit{"unit"};
    WiringUnit() { unit.setBlockSize(64, 64); }
    void prepare() { unit.prepareOperators(); }
};

// Records which of the calls that a disabled node holds back reached it.
class CallCounter : public ZykProcessNode {
public:
    void start() override { ++starts; }
    void stop() override { ++stops; }
    void firstBlock() override { ++firsts; }
    void lastBlock() override { ++lasts; }
    void suspend() override { ++suspends; }
    void resume() override { ++resumes; }
    int starts = 0, stops = 0, firsts = 0, lasts = 0, suspends = 0, resumes = 0;
};

} // namespace

TEST(EngineWiring, TwoInFourOutSharesInputsAndTakesTheRestFromThePool)
{
    WiringUnit u;
    SignalSource source("source", stereo());
    PlainOperator op("2in4out", stereo(), speakers({1, 2, 3, 4}));
    Sink sink("sink", speakers({1, 2, 3, 4}));
    u.unit.addChild(&source);
    u.unit.addChild(&op);
    u.unit.addChild(&sink);
    wire(source, op);
    wire(op, sink);
    u.prepare();

    EXPECT_EQ(op.outputBuffer(0, 0), op.inputBuffer(0, 0));
    EXPECT_EQ(op.outputBuffer(0, 1), op.inputBuffer(0, 1));
    EXPECT_EQ(op.inputBuffer(0, 0), source.outputBuffer(0, 0));
    std::set<float*> distinct{op.outputBuffer(0, 0), op.outputBuffer(0, 1), op.outputBuffer(0, 2),
                              op.outputBuffer(0, 3)};
    EXPECT_EQ(distinct.size(), 4u);
    EXPECT_EQ(distinct.count(ZykProcessRoot::silentBuffer()), 0u);
    EXPECT_EQ(distinct.count(ZykProcessRoot::scratchBuffer()), 0u);
    for (int32_t c = 0; c < 4; ++c) {
        EXPECT_TRUE(op.outputWanted(0, c)) << c;
        EXPECT_EQ(sink.inputBuffer(0, c), op.outputBuffer(0, c)) << c;
    }

    // Without a pool every fresh output shares the scratch buffer; in-place ones stay in place.
    op.prepare(nullptr);
    EXPECT_EQ(op.outputBuffer(0, 0), source.outputBuffer(0, 0));
    EXPECT_EQ(op.outputBuffer(0, 2), ZykProcessRoot::scratchBuffer());
    EXPECT_EQ(op.outputBuffer(0, 3), ZykProcessRoot::scratchBuffer());
}

TEST(EngineWiring, UnconnectedInputsReadSilenceAndAreNotLive)
{
    WiringUnit u;
    SignalSource source("source", mono());
    PlainOperator op("op", stereo(), stereo());
    u.unit.addChild(&source);
    u.unit.addChild(&op);
    ASSERT_TRUE(op.connectInput(&source, 0, 0, 0, 1));
    u.prepare();

    EXPECT_TRUE(op.inputLive(0, 0));
    EXPECT_FALSE(op.inputLive(0, 1));
    EXPECT_EQ(op.inputBuffer(0, 1), ZykProcessRoot::silentBuffer());
    EXPECT_FALSE(op.isInputLive(0, 2));
    // The unconnected channel's output must not write over the shared silence.
    EXPECT_NE(op.outputBuffer(0, 1), ZykProcessRoot::silentBuffer());
    EXPECT_EQ(op.getOutputBuffer(0, 7), ZykProcessRoot::silentBuffer());
    EXPECT_EQ(op.getOutputBuffer(3, 1), ZykProcessRoot::silentBuffer());
}

TEST(EngineWiring, ConnectionsKeepBothEndsConsistent)
{
    SignalSource a("a", stereo());
    SignalSource c("c", stereo());
    PlainOperator b("b", stereo(), stereo());

    ASSERT_TRUE(b.connectInput(&a, 0, 1, 0, 1));
    ZykSpeakerConnection* aEnd = a.outputConnection(0, 1);
    ASSERT_NE(aEnd, nullptr);
    EXPECT_EQ(aEnd->getPeer(), &b);

    // The same source, pin and speaker type (0 equals 1) changes nothing.
    ASSERT_TRUE(b.connectInput(&a, 0, 0, 0, 1));
    EXPECT_EQ(a.outputConnection(0, 1)->getPeer(), &b);

    // Elsewhere: the old source's end is released first.
    ASSERT_TRUE(b.connectInput(&c, 0, 1, 0, 1));
    EXPECT_FALSE(a.outputConnection(0, 1)->isConnected());
    EXPECT_EQ(c.outputConnection(0, 1)->getPeer(), &b);
    EXPECT_EQ(b.inputConnection(0, 1)->getPeer(), &c);

    // Speakers either side lacks refuse and change nothing.
    EXPECT_FALSE(b.connectInput(&c, 0, 3, 0, 2));
    EXPECT_FALSE(b.connectInput(&c, 0, 2, 0, 5));
    EXPECT_FALSE(b.inputConnection(0, 2)->isConnected());

    // Destroying an operator drops the far ends of its wires.
    {
        PlainOperator d("d", stereo(), stereo());
        ASSERT_TRUE(d.connectInput(&a, 0, 2, 0, 2));
        EXPECT_TRUE(a.outputConnection(0, 2)->isConnected());
    }
    EXPECT_FALSE(a.outputConnection(0, 2)->isConnected());
}

TEST(EngineWiring, AddingASpeakerKeepsTheConnections)
{
    SignalSource a("a", stereo());
    PlainOperator b("b", stereo(), stereo());
    wire(a, b);
    const int32_t added = b.addInputSpeaker(0);
    EXPECT_EQ(added, 3);
    EXPECT_EQ(b.getMainInputChannels(), 3);
    EXPECT_EQ(b.inputConnection(0, 1)->getPeer(), &a);
    EXPECT_EQ(b.inputConnection(0, 2)->getPeer(), &a);
    EXPECT_EQ(a.outputConnection(0, 2)->getPeer(), &b);
    EXPECT_FALSE(b.inputConnection(0, 3)->isConnected());

    // The output side likewise.
    Sink s("s", stereo());
    wire(b, s);
    EXPECT_EQ(b.addOutputSpeaker(0), 3);
    EXPECT_EQ(b.outputConnection(0, 1)->getPeer(), &s);
    EXPECT_EQ(s.inputConnection(0, 2)->getPeer(), &b);
}

TEST(EngineWiring, NodeConfiguration)
{
    ZykOperator op("op");
    op.setSampleRate(44100.0);
    op.setTimeOffset(441.0);
    EXPECT_DOUBLE_EQ(op.getTimeOffset(), 0.01);
    op.setSampleRate(88200.0);
    EXPECT_DOUBLE_EQ(op.getTimeOffset() * 88200.0, 441.0);
    op.setSampleRate(0.0);
    EXPECT_EQ(op.getTimeOffset(), 0.0);
    op.setTimeOffset(100.0);
    EXPECT_EQ(op.getTimeOffset(), 0.0);

    op.setBlockSize(512, 220);
    EXPECT_EQ(op.getSliceSize(), 220);
    EXPECT_DOUBLE_EQ(op.getInverseSliceSize(), 1.0 / 220.0);
    op.setBlockSize(512, 0);
    EXPECT_EQ(op.getInverseSliceSize(), 0.0);

    // Children take the parent's sizes and rate when added.
    ZykProcessNode parent("parent");
    parent.setBlockSize(256, 240);
    parent.setSampleRate(48000.0);
    ZykOperator child("child");
    parent.addChild(&child);
    parent.addChild(&child);
    parent.addChild(nullptr);
    EXPECT_EQ(parent.getChildCount(), 1);
    EXPECT_EQ(child.getBlockSize(), 256);
    EXPECT_EQ(child.getSliceSize(), 240);
    EXPECT_EQ(child.getSampleRate(), 48000.0);
}

TEST(EngineWiring, DisabledNodesHoldBackStartStopAndBlockEdges)
{
    ZykProcessNode parent("parent");
    CallCounter child;
    parent.addChild(&child);
    parent.setEnabled(false);
    parent.start();
    parent.stop();
    parent.firstBlock();
    parent.lastBlock();
    parent.suspend();
    parent.resume();
    parent.setBlockSize(128, 128);
    EXPECT_EQ(child.starts + child.stops + child.firsts + child.lasts, 0);
    EXPECT_EQ(child.suspends, 1);
    EXPECT_EQ(child.resumes, 1);
    EXPECT_EQ(child.getBlockSize(), 128);
    parent.setEnabled(true);
    parent.start();
    parent.firstBlock();
    EXPECT_EQ(child.starts, 1);
    EXPECT_EQ(child.firsts, 1);
}

TEST(EngineWiring, PinsHoldOneConnectionPerSpeaker)
{
    ZykConnectionArrangement pin;
    pin.setArrangement(speakers({1, 2, 3, 4, 5}));
    ASSERT_EQ(pin.getSpeakerCount(), 5);
    for (int32_t i = 0; i < 5; ++i) {
        EXPECT_FALSE(pin.connectionAt(i)->isConnected());
        EXPECT_EQ(pin.connectionAt(i)->getPeerSpeaker(), INT32_MAX);
    }
    EXPECT_EQ(pin.connectionAt(5), nullptr);
    EXPECT_EQ(pin.connectionFor(9), nullptr);
    ZykOperator peer("peer");
    EXPECT_TRUE(pin.setConnection(0, &peer, 0, 2));   // type 0 finds the speaker stored as 1
    EXPECT_EQ(pin.connectionAt(0)->getPeer(), &peer);
    EXPECT_FALSE(pin.setConnection(8, &peer, 0, 2));
}

TEST(EngineRoot, ResumeChecksTheDriverFormatAndSetsTheSlice)
{
    struct Case { double rate; int32_t block; bool resumes; int32_t slice; };
    const Case cases[] = {
        {48000.0, 256, true, 240},
        {44100.0, 512, true, 220},
        {44100.0, 64, true, 64},
        {96000.0, 30, true, 28},
        {48000.0, 0, false, 0},
        {48000.0, -64, false, 0},
        {0.0, 256, false, 0},
        {std::nan(""), 256, false, 0},
        {-48000.0, 256, false, 0},
        {INFINITY, 256, false, 0},
    };
    for (const auto& c : cases) {
        ZykProcessRoot root;
        root.setDriverFormat(c.rate, c.block);
        root.suspendEngine();
        root.suspendEngine();
        EXPECT_TRUE(root.requestResume());   // an inner resume resumes nothing yet
        EXPECT_FALSE(root.isResumed());
        EXPECT_EQ(root.requestResume(), c.resumes) << c.rate << " " << c.block;
        EXPECT_EQ(root.isResumed(), c.resumes);
        EXPECT_EQ(root.driverCallback(), c.resumes);
        if (c.resumes) {
            EXPECT_EQ(root.getSliceSize(), c.slice) << c.rate << " " << c.block;
            EXPECT_EQ(root.getSampleCounter(), c.block);
            EXPECT_TRUE(allZero(ZykProcessRoot::silentBuffer(), c.block));
        }
    }
}

TEST(EngineWiring, OperatorsReadAndDropOneDeviceNodeRecord)
{
    // An old operator record: a device node's record, then whatever follows it in the file.
    FMemoryStream bytes;
    {
        PDeviceNode node("Delay", "Delay", nullptr);
        FObjectArchive out(&bytes, true);
        ASSERT_TRUE(node.writeObject(out));
        ASSERT_TRUE(bytes.writeInt32(0x5EED));
    }
    const int64_t record = bytes.getSize() - 4;
    auto readFrom = [&bytes](int64_t size, int32_t* after) {
        FMemoryStream in;
        EXPECT_TRUE(in.setSize(size));
        if (size > 0)
            std::memcpy(in.getData(), bytes.getData(), static_cast<size_t>(size));
        in.rewind();
        FObjectArchive archive(&in, false);
        PlainOperator op("op", stereo(), stereo());
        const bool read = op.readObject(archive);
        if (after && !in.readInt32(*after))
            *after = -1;
        return read && op.getMainOutputChannels() == 2;
    };
    int32_t after = 0;
    ASSERT_TRUE(readFrom(bytes.getSize(), &after));
    EXPECT_EQ(after, 0x5EED) << "exactly one record is taken";
    for (int64_t cut = 0; cut < record; ++cut)
        EXPECT_FALSE(readFrom(cut, nullptr)) << "cut at " << cut;
}

// Spends a set time of a manual clock per block.
class BusyUnit : public ZykProcessUnit {
public:
    explicit BusyUnit(platform::ManualClock& clock) : ZykProcessUnit("busy"), m_clock(clock) {}
    bool process() override
    {
        m_clock.advance(nanoseconds);
        return true;
    }
    int64_t nanoseconds = 0;

private:
    platform::ManualClock& m_clock;
};

TEST(EngineRoot, MaterialFollowsThePreloadWhenItMovesOrTheProjectChanges)
{
    ZykProcessRoot root;
    struct Step {
        double seconds;
        bool projectChanged;
        bool prepares;
        double start;   // the window after the step
    };
    const Step steps[] = {
        {10.0, false, true, 7.0},    // the first position always prepares
        {11.5, false, false, 7.0},   // 1.5 s is not more than 1.5 s
        {8.4, false, true, 5.4},     // back by 1.6 s
        {8.4, true, true, 5.4},      // same place, changed project
        {8.4, false, false, 5.4},    // the change was taken
        {std::numeric_limits<double>::quiet_NaN(), true, false, 5.4},
        {std::numeric_limits<double>::infinity(), false, false, 5.4},
        {8.5, false, true, 5.5},     // the change waited for a finite position
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.seconds);
        if (step.projectChanged)
            root.markProjectChanged();
        EXPECT_EQ(root.notePreloadPosition(step.seconds), step.prepares);
        EXPECT_DOUBLE_EQ(root.getMaterialStart(), step.start);
        EXPECT_DOUBLE_EQ(root.getMaterialEnd(), step.start + 2 * ZykProcessRoot::kMaterialWindowSeconds);
    }
}

TEST(EngineRoot, LoadMeterAveragesEightBlocksAndClamps)
{
    platform::ManualClock clock;
    BusyUnit unit(clock);
    ZykProcessRoot root;
    root.setLoadClock(&clock);
    ZykProcessLoad& load = ZykProcessLoad::instance();
    load.reset();
    startEngine(root, {&unit}, 480);   // 10 ms at 48 kHz
    struct Case { int64_t busy; int32_t blocks; float load; };
    const Case cases[] = {
        {5000000, 1, 0.0625f},   // one half-busy block among seven empty ones
        {5000000, 7, 0.5f},
        {20000000, 8, ZykProcessLoad::kMaxLoad},   // overloaded: clamped
        {20000000, 1, ZykProcessLoad::kMaxLoad},
        {0, 8, 0.0f},
    };
    for (const auto& c : cases) {
        unit.nanoseconds = c.busy;
        for (int32_t b = 0; b < c.blocks; ++b)
            ASSERT_TRUE(root.driverCallback());
        EXPECT_FLOAT_EQ(load.getLoad(), c.load) << c.busy << " ns for " << c.blocks << " blocks";
    }
    root.setProcessing(false);
    load.reset();
}

TEST(EngineRoot, ContextAdvancesIntoTheBlockAndTimeMapsThroughTheCycle)
{
    struct Case {
        const char* what;
        bool playing;
        double tempo;
        int32_t numerator;
        double musical, barStart, seconds;
        double wantMusical, wantBarStart;
        int64_t wantProjectTime;
    };
    const Case cases[] = {
        {"half a second at 120", true, 120.0, 4, 10.0, 8.0, 0.5, 11.0, 8.0, 1000 + 24000},
        {"past the bar in 3/4", true, 60.0, 3, 12.0, 12.0, 3.5, 15.5, 15.0, 1000 + 168000},
        {"back before the bar in 3/4", true, 60.0, 3, 12.0, 12.0, -1.0, 11.0, 9.0, 1000 - 48000},
        {"stopped", false, 120.0, 4, 10.0, 8.0, 0.5, 10.0, 8.0, 1000},
        {"no offset", true, 120.0, 4, 10.0, 8.0, 0.0, 10.0, 8.0, 1000},
    };
    ZykProcessRoot root;
    for (const auto& c : cases) {
        ZykProcessContext block;
        block.state = c.playing ? uint32_t(ZykProcessContext::kPlaying) : 0u;
        block.sampleRate = 48000.0;
        block.projectTime = 1000;
        block.tempo = c.tempo;
        block.numerator = c.numerator;
        block.musicalPosition = c.musical;
        block.barStart = c.barStart;
        root.setBlockContext(block);
        ZykProcessContext out;
        root.contextAt(out, c.seconds);
        EXPECT_DOUBLE_EQ(out.musicalPosition, c.wantMusical) << c.what;
        EXPECT_DOUBLE_EQ(out.barStart, c.wantBarStart) << c.what;
        EXPECT_EQ(out.projectTime, c.wantProjectTime) << c.what;
        EXPECT_EQ(out.tempo, c.tempo) << c.what;
    }

    EXPECT_EQ(root.mapPlayTime(5.0), 5.0) << "no map yet";
    // A four-second cycle played twice: the second pass maps back onto the first.
    ASSERT_TRUE(root.getCycleMaps().publish({{0.0, 4.0, 0.0}, {0.0, 4.0, 4.0}}));
    struct Mapping { double engine, project; };
    const Mapping mappings[] = {{2.0, 2.0}, {5.0, 1.0}, {8.0, 4.0}, {9.5, 9.5}};
    for (const auto& m : mappings)
        EXPECT_DOUBLE_EQ(root.mapPlayTime(m.engine), m.project) << m.engine;
    for (int32_t i = 0; i < 2 * ZykCycleMaps::kMaps; ++i)
        ASSERT_TRUE(root.getCycleMaps().publish({{0.0, 1.0, double(i)}}));
    EXPECT_DOUBLE_EQ(root.mapPlayTime(9.5), 0.5) << "the last map published is the one in force";
}

}  // namespace engine_wiring_test
