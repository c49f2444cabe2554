#include <gtest/gtest.h>

#include <vector>

#include "studio/engine/zykoprewire.h"
#include "studio/mixer/rewire/zykrewiredevice.h"
#include "studio/tests/engine_fixtures.h"

namespace engine_rewire_test {

using namespace enginetest;

namespace {

constexpr int32_t kBlock = 32;

// An application that writes channel * 100 + frame into every requested channel, and counts the
// calls that reach it.
class FakeApplication : public ZYKReWireDevice {
public:
    using ZYKReWireDevice::ZYKReWireDevice;
    void setRewireSampleRate(double rate) override
    {
        ++rateCalls;
        ZYKReWireDevice::setRewireSampleRate(rate);
    }
    void resizeBuffers(int32_t blockSize) override
    {
        ++resizeCalls;
        ZYKReWireDevice::resizeBuffers(blockSize);
    }
    int32_t rateCalls = 0;
    int32_t resizeCalls = 0;
    int32_t renders = 0;

protected:
    void renderApplication(float* const* channels, const uint8_t* requested, int32_t count, int32_t frames,
                           int64_t, bool) override
    {
        ++renders;
        for (int32_t c = 0; c < count; ++c)
            if (requested[c])
                for (int32_t i = 0; i < frames; ++i)
                    channels[c][i] = float(c * 100 + i);
    }
};

} // namespace

TEST(EngineRewire, LinkedPairsBecomeStereoPinsAndTheRestMono)
{
    FakeApplication app("Synth Rack", 4);
    app.setPairLinked(0, true);
    ZykOpRewire& op = *app.getOperator();
    op.configurePins();
    ASSERT_EQ(op.getOutputPinCount(), 3);
    EXPECT_EQ(op.outputChannelCount(0), 2);
    EXPECT_EQ(op.outputChannelCount(1), 1);
    EXPECT_EQ(op.outputChannelCount(2), 1);
    EXPECT_EQ(op.getOutputArrangement(0)->getArrangementType(), ASpeakerArrangement::kStereo);
    EXPECT_EQ(op.getOutputArrangement(1)->getArrangementType(), ASpeakerArrangement::kMono);
    EXPECT_STREQ(op.getName(), "Synth Rack");

    // An odd channel count with the last pair linked: the lone last channel stays mono.
    FakeApplication odd("Odd", 3);
    odd.setPairLinked(1, true);
    odd.getOperator()->configurePins();
    EXPECT_EQ(odd.getOperator()->getOutputPinCount(), 3);
}

TEST(EngineRewire, OnlyWantedChannelsAreRequestedAndRendered)
{
    FakeApplication app("Synth Rack", 4);
    app.setPairLinked(0, true);
    ZykOpRewire& op = *app.getOperator();
    op.configurePins();
    Sink stereoSink("stereo", stereo());
    Sink monoSink("mono", mono());
    ZykProcessUnit unit("rewire");
    unit.addChild(&op);
    unit.addChild(&stereoSink);
    unit.addChild(&monoSink);
    for (int32_t t : stereo().types())
        stereoSink.connectInput(&op, 0, t, 0, t);
    monoSink.connectInput(&op, 2, 0, 0, 0);   // channel 3; channel 2 (pin 1) feeds nobody
    unit.setSampleRate(48000.0);
    unit.setBlockSize(kBlock, kBlock);
    unit.prepareOperators();
    EXPECT_TRUE(app.isRequested(0));
    EXPECT_TRUE(app.isRequested(1));
    EXPECT_FALSE(app.isRequested(2));
    EXPECT_TRUE(app.isRequested(3));
    EXPECT_EQ(app.channelBuffer(0), op.outputBuffer(0, 0));
    EXPECT_EQ(app.channelBuffer(3), op.outputBuffer(2, 0));

    unit.process();
    EXPECT_EQ(app.renders, 1);
    for (int32_t i = 0; i < kBlock; ++i) {
        ASSERT_EQ(stereoSink.inputBuffer(0, 1)[i], float(100 + i));
        ASSERT_EQ(monoSink.inputBuffer(0, 0)[i], float(300 + i));
    }
}

TEST(EngineRewire, UnchangedRatesAndSizesDoNotReachTheApplication)
{
    FakeApplication app("Synth Rack", 2);
    ZykOpRewire& op = *app.getOperator();
    op.setSampleRate(44100.0);
    op.setSampleRate(44100.0);
    EXPECT_EQ(app.rateCalls, 1);
    EXPECT_EQ(app.getSampleRate(), 44100.0);
    op.setBlockSize(256, 220);
    op.setBlockSize(256, 220);
    EXPECT_EQ(app.resizeCalls, 1);
    EXPECT_EQ(app.getBlockSize(), 256);

    // A device with no channels gives no pins, and a hostile count is held to the maximum.
    FakeApplication none("None", -3);
    none.getOperator()->configurePins();
    EXPECT_EQ(none.getOperator()->getOutputPinCount(), 0);
    FakeApplication many("Many", 100000);
    EXPECT_EQ(many.getRewireChannelCount(), ZYKReWireDevice::kMaxChannels);
}

} // namespace engine_rewire_test
