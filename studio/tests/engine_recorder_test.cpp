#include "studio/engine/zykoprecorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "studio/engine/zykprocessroot.h"
#include "studio/engine/zykprocessunit.h"
#include "studio/tests/engine_fixtures.h"

namespace engine_recorder_test {

using namespace enginetest;

namespace {

// A recorder on its own unit, fed by one signal source, on a root at 48 kHz.
struct RecordRig {
    ZykProcessRoot root;
    ZykOpRecorder recorder{"recorder bus", ZykOpBus::kRecorder};
    bool configured;   // the recorder's speakers are set before its source attaches
    Feeder feeder;
    ZykProcessUnit unit{"recorder unit"};
    explicit RecordRig(int32_t block, const ASpeakerArrangement& arrangement = stereo())
        : configured(recorder.configureArrangements(arrangement, arrangement)),
          feeder("input", arrangement, 1.0f, &recorder)
    {
        unit.addChild(&recorder);
        startEngine(root, {&feeder.unit, &unit}, block);
    }
    void blocks(int32_t count)
    {
        for (int32_t i = 0; i < count; ++i)
            ASSERT_TRUE(root.driverCallback());
    }
};

// Keeps the program-wide pre-record time as the test found it.
class EngineRecorder : public ::testing::Test {
protected:
    void SetUp() override { m_saved = ZykOpRecorder::getPreRecordSeconds(); }
    void TearDown() override { (void)ZykOpRecorder::setPreRecordSeconds(m_saved); }
    double m_saved = 0.0;
};

} // namespace

TEST_F(EngineRecorder, RingLengthsFollowThePreRecordTimeWithinFourToSixtySeconds)
{
    struct Row {
        double seconds, rate;
        int32_t block, frames;
    } rows[] = {
        {0.0, 44100.0, 512, static_cast<int32_t>(4.5 * 44100) + 1024},
        {100.0, 44100.0, 512, static_cast<int32_t>(60.5 * 44100) + 1024},
        {10.0, 48000.0, 64, 504000 + 128},
        {4.3, 44100.0, 32, static_cast<int32_t>(4.8 * 44100) + 64},
        {5.0, 0.0, 256, 512},
    };
    for (const Row& r : rows)
        EXPECT_EQ(ZykOpRecorder::ringFramesFor(r.seconds, r.rate, r.block), r.frames) << r.seconds;

    // The rig's ring: stereo, one allocation of channels x frames floats.
    ASSERT_TRUE(ZykOpRecorder::setPreRecordSeconds(0.0));
    RecordRig rig(512);
    EXPECT_EQ(rig.recorder.getRingFrames(), static_cast<int32_t>(4.5 * 48000) + 1024);
    EXPECT_EQ(rig.recorder.getRingChannels(), 2);
    EXPECT_EQ(rig.recorder.getRingBytes(), int64_t(2) * rig.recorder.getRingFrames() * 4);
}

TEST_F(EngineRecorder, PreRecordTimesOutsideTheOfferedRangeAreRefused)
{
    ASSERT_TRUE(ZykOpRecorder::setPreRecordSeconds(12.0));
    for (double bad : {-0.5, 60.5, 1000.0, std::numeric_limits<double>::quiet_NaN(),
                       std::numeric_limits<double>::infinity()}) {
        EXPECT_FALSE(ZykOpRecorder::setPreRecordSeconds(bad)) << bad;
        EXPECT_EQ(ZykOpRecorder::getPreRecordSeconds(), 12.0);
    }
    EXPECT_TRUE(ZykOpRecorder::setPreRecordSeconds(0.0));
    EXPECT_TRUE(ZykOpRecorder::setPreRecordSeconds(60.0));
}

TEST_F(EngineRecorder, BlocksWrapAtTheRingEndAndReadBackThroughTheWindow)
{
    ASSERT_TRUE(ZykOpRecorder::setPreRecordSeconds(0.0));
    const int32_t block = 4096;
    RecordRig rig(block);
    const int32_t ringFrames = rig.recorder.getRingFrames();   // 224192: 54 whole blocks and a piece
    const int32_t blocksToWrap = ringFrames / block + 1;
    rig.blocks(blocksToWrap);
    EXPECT_EQ(rig.recorder.getWriteOffset(), blocksToWrap * block - ringFrames);

    const int64_t clockEnd = rig.root.getSampleCounter();
    ASSERT_EQ(clockEnd, int64_t(blocksToWrap) * block);
    int64_t start = 0;
    int32_t frames = 0;
    ASSERT_TRUE(rig.recorder.getRingWindow(start, frames));
    EXPECT_EQ(start, clockEnd + 2 * block - ringFrames);
    EXPECT_EQ(frames, ringFrames - 2 * block);

    // The newest frames straddle the ring end: read across it, and the oldest the window allows.
    for (int64_t from : {clockEnd - 3 * block, start}) {
        std::vector<float> out(static_cast<size_t>(2 * 3 * block));
        ASSERT_TRUE(rig.recorder.readRing(from, 3 * block, out.data()));
        for (int32_t k = 0; k < 3 * block; ++k)
            for (int32_t c = 0; c < 2; ++c)
                ASSERT_EQ(out[static_cast<size_t>(2 * k + c)], rig.feeder.source.value(c, from + k)) << from << " " << k;
    }
    // A position more than a ring length away is refused.
    std::vector<float> out(2);
    EXPECT_FALSE(rig.recorder.readRing(clockEnd + ringFrames, 1, out.data()));
    EXPECT_FALSE(rig.recorder.readRing(clockEnd - 2 * int64_t(ringFrames) - 1, 1, out.data()));
}

TEST_F(EngineRecorder, PositionsPastTwoToTheThirtyFirstSamplesReadTheRightFrames)
{
    ASSERT_TRUE(ZykOpRecorder::setPreRecordSeconds(0.0));
    const int32_t block = 4096;
    RecordRig rig(block);
    // The whole chain follows the prefetch clock, which we place 12.5 h into a run.
    for (ZykOperator* op : {static_cast<ZykOperator*>(&rig.feeder.source),
                            static_cast<ZykOperator*>(&rig.feeder.patcher), static_cast<ZykOperator*>(&rig.recorder)})
        op->setUseRootOffset(true);
    const int64_t base = (int64_t(1) << 31) + 123 * int64_t(block);
    rig.feeder.source.m_position = base;
    const int32_t count = 60;
    for (int32_t i = 0; i < count; ++i) {
        rig.root.setPrefetchBlockPosition(base + int64_t(i) * block);
        ASSERT_TRUE(rig.root.driverCallback());
    }
    int64_t start = 0;
    int32_t frames = 0;
    ASSERT_TRUE(rig.recorder.getRingWindow(start, frames));
    EXPECT_EQ(start, base + int64_t(count) * block + 2 * block - rig.recorder.getRingFrames());
    const int64_t from = base + int64_t(count - 2) * block - 17;
    std::vector<float> out(static_cast<size_t>(2 * 1000));
    ASSERT_TRUE(rig.recorder.readRing(from, 1000, out.data()));
    for (int32_t k = 0; k < 1000; ++k)
        ASSERT_EQ(out[static_cast<size_t>(2 * k + 1)], rig.feeder.source.value(1, from + k)) << k;
    ASSERT_TRUE(rig.recorder.readRing(start, 1, out.data()));
    EXPECT_EQ(out[0], rig.feeder.source.value(0, start));
}

TEST_F(EngineRecorder, TransportOffsetIsTheClockMinusTheTransportAtTheBlockStart)
{
    RecordRig rig(512);
    int64_t offset = -1;
    rig.blocks(1);
    EXPECT_FALSE(rig.recorder.getTransportOffset(offset)) << "not playing";

    // Offline the root plays on its own clock; this recorder runs 4000 samples behind it.
    rig.root.setOffline(true);
    rig.recorder.setTimeOffset(-4000.0);
    for (int32_t i = 0; i < 10; ++i)
        ASSERT_TRUE(rig.root.processOneBlock());
    ASSERT_TRUE(rig.recorder.getTransportOffset(offset));
    EXPECT_EQ(offset, 4000);
    rig.root.setOffline(false);
}

TEST_F(EngineRecorder, DisablingFreesTheRingAndEnablingAllocatesAClearedOne)
{
    RecordRig rig(256);
    rig.blocks(4);
    std::vector<float> out(2 * 256);
    ASSERT_TRUE(rig.recorder.readRing(256, 256, out.data()));
    EXPECT_NE(out[0], 0.0f);

    rig.recorder.setEnabled(false);
    EXPECT_FALSE(rig.recorder.hasRing());
    EXPECT_EQ(rig.recorder.getRingBytes(), 0);
    EXPECT_FALSE(rig.recorder.readRing(0, 1, out.data()));

    rig.recorder.setEnabled(true);
    ASSERT_TRUE(rig.recorder.hasRing());
    EXPECT_EQ(rig.recorder.getRingBytes(), int64_t(2) * rig.recorder.getRingFrames() * 4);
    EXPECT_EQ(rig.recorder.getWriteOffset(), 0);
    ASSERT_TRUE(rig.recorder.readRing(0, 256, out.data()));
    EXPECT_TRUE(allZero(out.data(), 2 * 256));
}

TEST_F(EngineRecorder, AMonoChildReadsOnlyItsSpeakerOfTheParentRing)
{
    ZykProcessRoot root;
    ZykOpRecorder recorder("recorder bus", ZykOpBus::kRecorder);
    recorder.configureArrangements(stereo(), stereo());
    ZykOpBus* child = recorder.createChildBus("right", speakers({2}));
    ASSERT_NE(child, nullptr);
    EXPECT_TRUE(child->isA("ZykOpRecorderChild"));
    EXPECT_TRUE(child->isA("ZykOpRecorder"));
    EXPECT_EQ(child->getBusType(), ZykOpBus::kRecorder);
    auto* childRecorder = static_cast<ZykOpRecorder*>(child);
    EXPECT_FALSE(childRecorder->hasRing());

    Feeder feeder("input", stereo(), 1.0f, &recorder);
    ZykProcessUnit unit("recorder unit");
    unit.addChild(&recorder);
    startEngine(root, {&feeder.unit, &unit}, 128);
    for (int32_t i = 0; i < 3; ++i)
        ASSERT_TRUE(root.driverCallback());
    EXPECT_EQ(child->outputBuffer(0, 0), recorder.outputBuffer(0, 1));

    std::vector<float> out(200, -1.0f);
    ASSERT_TRUE(childRecorder->readRing(50, 200, out.data()));
    for (int32_t k = 0; k < 200; ++k)
        ASSERT_EQ(out[static_cast<size_t>(k)], feeder.source.value(1, 50 + k));
    int64_t start = 0, parentStart = 1;
    int32_t frames = 0, parentFrames = 1;
    ASSERT_TRUE(childRecorder->getRingWindow(start, frames));
    ASSERT_TRUE(recorder.getRingWindow(parentStart, parentFrames));
    EXPECT_EQ(start, parentStart);
    EXPECT_EQ(frames, parentFrames);

    // Without a recorder above it a child delivers nothing.
    ZykOpRecorderChild orphan("orphan", ZykOpBus::kRecorder);
    int64_t offset = 0;
    EXPECT_FALSE(orphan.readRing(0, 1, out.data()));
    EXPECT_FALSE(orphan.getRingWindow(start, frames));
    EXPECT_FALSE(orphan.getTransportOffset(offset));
}

TEST_F(EngineRecorder, ACloneOwnsARingOfItsOwnWithTheSameFrames)
{
    RecordRig rig(256);
    rig.blocks(3);
    auto copy = Orvantide::IPtr<CmObject>::adopt(rig.recorder.clone());
    ASSERT_TRUE(copy && copy->isA(ZykOpRecorder::kClassName));
    auto* clone = static_cast<ZykOpRecorder*>(copy.get());
    ASSERT_TRUE(clone->hasRing());
    EXPECT_EQ(clone->getRingFrames(), rig.recorder.getRingFrames());
    EXPECT_EQ(clone->getWriteOffset(), rig.recorder.getWriteOffset());
    std::vector<float> a(2 * 300), b(2 * 300);
    ASSERT_TRUE(rig.recorder.readRing(100, 300, a.data()));
    ASSERT_TRUE(clone->readRing(100, 300, b.data()));
    EXPECT_EQ(a, b);
    rig.blocks(2);   // the original moves on; the clone keeps what it copied
    ASSERT_TRUE(clone->readRing(100, 300, b.data()));
    EXPECT_EQ(a, b);
}

} // namespace engine_recorder_test
