#include "studio/engine/zykoperator.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <set>

#include "studio/engine/abufferpool.h"
#include "studio/engine/zykconnectionarrangement.h"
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

}  // namespace engine_wiring_test
