#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "studio/engine/zykprocesscontext.h"
#include "transport/time/tfixedsignaturetrack.h"
#include "transport/time/tlocaltempotrack.h"

namespace engine_context_test {

TEST(BlockContext, AdvancingMovesTheBarStartByOneBarOfItsSignature)
{
    struct Case {
        const char* what;
        int32_t numerator, denominator;
        double musical, barStart, seconds;
        double wantMusical, wantBarStart;
    };
    const Case cases[] = {
        {"half a second at 120", 4, 4, 10.0, 8.0, 0.5, 11.0, 8.0},
        {"3/4 forward", 3, 4, 12.0, 12.0, 1.75, 15.5, 15.0},
        {"3/4 backward", 3, 4, 12.0, 12.0, -0.5, 11.0, 9.0},
        {"6/8 is three quarters", 6, 8, 6.0, 6.0, 1.75, 9.5, 9.0},
        {"6/8 backward", 6, 8, 6.0, 6.0, -0.25, 5.5, 3.0},
    };
    for (const Case& c : cases) {
        ZykProcessContext context;
        context.state = ZykProcessContext::kPlaying;
        context.tempo = 120.0;
        context.sampleRate = 48000.0;
        context.numerator = c.numerator;
        context.denominator = c.denominator;
        context.musicalPosition = c.musical;
        context.barStart = c.barStart;
        context.advance(c.seconds);
        EXPECT_DOUBLE_EQ(context.musicalPosition, c.wantMusical) << c.what;
        EXPECT_DOUBLE_EQ(context.barStart, c.wantBarStart) << c.what;
        EXPECT_EQ(context.projectTime, static_cast<int64_t>(c.seconds * 48000.0)) << c.what;
    }
}

class ContextProvider : public ::testing::Test {
protected:
    void SetUp() override
    {
        tempo = Orvantide::IPtr<TLocalTempoTrack>::adopt(new TLocalTempoTrack);
        tempo->setDefaultTempo(120.0f);
        signature = Orvantide::IPtr<TFixedSignatureTrack>::adopt(new TFixedSignatureTrack(6, 8));
        inputs.tempo = Orvantide::IPtr<Orvantide::ITempoTrack>(tempo);
        inputs.signature = Orvantide::IPtr<Orvantide::ISignatureTrack>(signature);
        inputs.sampleRate = 48000.0;
        inputs.playing = true;
        inputs.cycleActive = true;
        inputs.cycleStartSeconds = 2.0;
        inputs.cycleEndSeconds = 4.0;
    }
    Orvantide::IPtr<TLocalTempoTrack> tempo;
    Orvantide::IPtr<TFixedSignatureTrack> signature;
    ZykContextInputs inputs;
    ZykContextProvider provider;
};

TEST_F(ContextProvider, WithoutATempoTrackTheRecordIsKept)
{
    EXPECT_FALSE(provider.updateContext(48000, 1, true));
    provider.publish(inputs);
    ASSERT_TRUE(provider.updateContext(48000, 1, true));
    const ZykProcessContext kept = provider.getContext();
    ZykContextInputs none = inputs;
    none.tempo = nullptr;
    provider.publish(none);
    EXPECT_FALSE(provider.updateContext(96000, 2, true));
    EXPECT_EQ(provider.getContext().projectTime, kept.projectTime);
    EXPECT_EQ(provider.getContext().systemTime, kept.systemTime);
}

TEST_F(ContextProvider, TheBlockRecordFromTempoSignatureAndCycle)
{
    provider.publish(inputs);
    // 3.7 s at 120: 7.4 quarter notes, in the third bar of 6/8 (bars of three quarters).
    const int64_t frames = 177600;
    ASSERT_TRUE(provider.updateContext(frames, 77, false));
    const ZykProcessContext& c = provider.getContext();
    EXPECT_NEAR(c.musicalPosition, 7.4, 1e-9);
    EXPECT_DOUBLE_EQ(c.barStart, 6.0);
    EXPECT_EQ(c.numerator, 6);
    EXPECT_EQ(c.denominator, 8);
    EXPECT_NEAR(c.tempo, 120.0, 1e-6);
    EXPECT_NEAR(c.cycleStart, 4.0, 1e-9);
    EXPECT_NEAR(c.cycleEnd, 8.0, 1e-9);
    EXPECT_EQ(c.state & 0xFF0E, 0x2 | 0x4 | 0xFF00u);
    // MIDI clock every 20 ticks: 7.4 quarters = 3552 ticks, the clock before it at 3540 ticks is
    // 12 ticks = 12/960 s = 600 frames back.
    EXPECT_EQ(c.samplesToNextClock, -600);
    EXPECT_EQ(c.framesPerSecond, 25u);
}

TEST_F(ContextProvider, FrameRateFlagsAndStoppedCopies)
{
    inputs.framesPerSecond = 29.97;
    inputs.dropFrame = true;
    inputs.pullDown = true;
    inputs.playing = false;
    provider.publish(inputs);
    ASSERT_TRUE(provider.updateContext(0, 0, false));
    ZykProcessContext c = provider.getContext();
    EXPECT_EQ(c.frameRateFlags, 3u);
    EXPECT_EQ(c.framesPerSecond, 30u);
    EXPECT_EQ(c.state & ZykProcessContext::kPlaying, 0u);
    const ZykProcessContext before = c;
    c.advance(0.5);
    EXPECT_EQ(c.musicalPosition, before.musicalPosition);
    EXPECT_EQ(c.projectTime, before.projectTime);
}

} // namespace engine_context_test
