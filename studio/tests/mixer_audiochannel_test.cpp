#include "studio/mixer/zykaudiochannel.h"

#include <gtest/gtest.h>

#include <vector>

#include "studio/engine/zykoptrack.h"
#include "studio/engine/zykprocesschannel.h"
#include "studio/engine/zykprocesstimer.h"
#include "studio/mixer/iaudiotracksource.h"
#include "studio/tests/engine_fixtures.h"

namespace mixer_audiochannel_test {

using namespace enginetest;

namespace {

float trackSample(int32_t channel, int64_t position) { return float(channel) * 10000.0f + float(position % 5000); }

// A generated track: every sample tells its channel and position. Renders `shortBy` frames fewer
// than asked when set, or fails with `failWith`.
class GeneratedTrack : public IAudioTrackSource {
public:
    int32_t renderTrack(int64_t from, int64_t to, int32_t channels, float** buffers) override
    {
        ++calls;
        if (failWith != 0)
            return failWith;
        const int32_t frames = int32_t(to - from) - shortBy;
        for (int32_t c = 0; c < channels; ++c)
            for (int32_t i = 0; i < frames; ++i)
                buffers[c][i] = trackSample(c, from + i);
        return frames;
    }
    int32_t calls = 0;
    int32_t shortBy = 0;
    int32_t failWith = 0;
};

Orvantide::IPtr<ZYKAudioChannel> makeChannel()
{
    return Orvantide::IPtr<ZYKAudioChannel>::adopt(new ZYKAudioChannel("Audio 01", "Audio 01"));
}

} // namespace

TEST(MixerAudioChannel, LoadsThroughItsSourceAndPlaysItsTimeBuffer)
{
    auto channel = makeChannel();
    GeneratedTrack track;
    channel->setTrackSource(&track);
    std::vector<float> l(8, -1.0f), r(8, -1.0f), extra(8);
    float* out[] = {l.data(), r.data(), extra.data()};

    // Without a track operator nothing loads.
    EXPECT_EQ(channel->getTrackOperator(), nullptr);
    EXPECT_EQ(channel->loadAudio(0, 8, 2, out), -1);

    channel->createMainOperator(stereo());
    ASSERT_NE(channel->getTrackOperator(), nullptr);
    EXPECT_STREQ(channel->getTrackOperator()->getName(), "Track");
    EXPECT_EQ(channel->getTrackOperator()->getPlaybackStream(), channel.get());
    channel->setBufferSeconds(0.01, 48000.0);   // 480 frames
    ZYKTimeBuffer& buffer = channel->getTimeBuffer();
    EXPECT_EQ(buffer.getChannels(), 2);
    EXPECT_EQ(buffer.getFrames(), 480);
    EXPECT_EQ(channel->loadAudio(0, 8, 1, out), -1) << "channel count differs from the track's";

    ASSERT_TRUE(buffer.fill(1000, 1400));
    ASSERT_TRUE(channel->render(1100, 1108, 2, out));
    for (int32_t i = 0; i < 8; ++i) {
        EXPECT_EQ(l[size_t(i)], trackSample(0, 1100 + i));
        EXPECT_EQ(r[size_t(i)], trackSample(1, 1100 + i));
    }
    // More channels than the buffer holds, a range not held, or the preview mode: no audio.
    EXPECT_FALSE(channel->render(1100, 1108, 3, out));
    EXPECT_FALSE(channel->render(1396, 1404, 2, out));
    channel->setPlaybackMode(ZYKAudioChannel::kPreviewMode);
    EXPECT_EQ(channel->getTrackOperator()->getPlayMode(), ZYKAudioChannel::kPreviewMode);
    EXPECT_FALSE(channel->render(1100, 1108, 2, out));
    channel->setPlaybackMode(0);
    channel->setTrackSource(nullptr);
    EXPECT_FALSE(channel->render(1100, 1108, 2, out)) << "no playback source";
}

TEST(MixerAudioChannel, ShortAndFailedRendersAndStaleReloads)
{
    auto channel = makeChannel();
    GeneratedTrack track;
    channel->setTrackSource(&track);
    channel->createMainOperator(stereo());
    channel->setBufferSeconds(0.01, 48000.0);
    ZYKTimeBuffer& buffer = channel->getTimeBuffer();

    // What the source leaves short is silence, not old ring content.
    ASSERT_TRUE(buffer.fill(0, 100));
    track.shortBy = 10;
    ASSERT_TRUE(buffer.fill(5000, 5100));
    std::vector<float> l(100), r(100);
    float* out[] = {l.data(), r.data()};
    ASSERT_TRUE(channel->render(5000, 5100, 2, out));
    EXPECT_EQ(l[89], trackSample(0, 5089));
    EXPECT_EQ(l[90], 0.0f);
    EXPECT_EQ(r[99], 0.0f);

    track.shortBy = 0;
    track.failWith = -1;
    EXPECT_FALSE(buffer.fill(5100, 5200));
    int64_t start = 0, end = 0;
    buffer.getRange(start, end);
    EXPECT_EQ(start, end) << "a failed render empties the buffer";

    // Nothing stale, nothing reloaded; after markStale exactly one reload.
    track.failWith = 0;
    ASSERT_TRUE(buffer.fill(0, 200));
    const int32_t before = track.calls;
    EXPECT_FALSE(buffer.reloadIfStale(0, 200));
    channel->markStale();
    EXPECT_TRUE(buffer.reloadIfStale(0, 200));
    EXPECT_GT(track.calls, before);
    EXPECT_FALSE(buffer.reloadIfStale(0, 200));

    // Absurd buffer lengths give no storage rather than a wrapped size.
    channel->setBufferSeconds(-1.0, 48000.0);
    EXPECT_EQ(buffer.getFrames(), 0);
    channel->setBufferSeconds(1.0e9, 48000.0);
    EXPECT_EQ(buffer.getFrames(), 0);
}

TEST(MixerAudioChannel, IdentityFlagsAndPositionOffset)
{
    auto channel = makeChannel();
    EXPECT_TRUE(channel->isA("ZYKAudioChannel"));
    EXPECT_TRUE(channel->isA("ZYKChannel"));
    EXPECT_STREQ(channel->getClassName(), "ZYKAudioChannel");
    EXPECT_EQ(channel->getChannelKind(), ZYKChannel::kAudio);

    channel->setChannelFlag(ZYKAudioChannel::kRecording, true);
    channel->setChannelFlag(ZYKAudioChannel::kDropOutPending, true);
    EXPECT_EQ(channel->getChannelFlags(), 0x14u);
    channel->setChannelFlag(ZYKAudioChannel::kRecording, false);
    EXPECT_TRUE(channel->testChannelFlag(ZYKAudioChannel::kDropOutPending));
    EXPECT_FALSE(channel->testChannelFlag(ZYKAudioChannel::kRecording));

    EXPECT_EQ(channel->getPositionOffset(), 0);
    ZykOpTrack* track = channel->createMainOperator(stereo());
    track->setSampleRate(48000.0);
    track->applyTimeOffsets(240);
    EXPECT_EQ(channel->getPositionOffset(), 240);
}

// The track heads the channel's chain and plays what the time buffer holds.
TEST(MixerAudioChannel, TheTrackPlaysTheTimeBufferInTheChannelsUnit)
{
    ZykProcessTimer::getInstance().reset();
    auto channel = makeChannel();
    GeneratedTrack source;
    channel->setTrackSource(&source);
    ZykProcessChannel* unit = channel->createProcessUnit(0);
    ASSERT_NE(unit, nullptr);
    unit->configureArrangement(stereo());
    ZykOpTrack* track = channel->createMainOperator(stereo());
    EXPECT_EQ(unit->getInputOperator(), track);
    channel->setBufferSeconds(0.05, 48000.0);

    ZykProcessRoot root;
    root.addChild(unit);
    unit->setRoot(&root);
    unit->setSampleRate(48000.0);
    unit->setBlockSize(64, 16);
    unit->prepareOperators();
    ASSERT_TRUE(channel->getTimeBuffer().fill(0, 1024));
    ZykProcessTimer::getInstance().setRunning(true, 0);
    ZykProcessTimer::getInstance().setRunningPosition(128, true);
    track->start();
    ASSERT_TRUE(track->process());
    for (int32_t i = 0; i < 64; ++i) {
        ASSERT_EQ(track->outputBuffer(0, 0)[i], trackSample(0, 128 + i));
        ASSERT_EQ(track->outputBuffer(0, 1)[i], trackSample(1, 128 + i));
    }
    // A position the buffer does not hold plays nothing.
    ZykProcessTimer::getInstance().setRunningPosition(5000, true);
    EXPECT_FALSE(track->process());
    ZykProcessTimer::getInstance().reset();
    root.removeChild(unit);
}

} // namespace mixer_audiochannel_test
