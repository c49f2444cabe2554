#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <vector>

#include "project/audio/audiomemorystream.h"
#include "project/audio/paudiosegmentplaylist.h"
#include "studio/engine/zykoutputrenderer.h"
#include "studio/engine/zykrendererstream.h"
#include "studio/mixer/iaudiotracksource.h"
#include "studio/mixer/zykaudiochannel.h"

namespace engine_renderers_test {

namespace {

// A float stream whose sample (frame, channel) is frame + channel * 0.5 + 1.
Orvantide::IPtr<AudioMemoryStream> rampStream(int16_t channels, int32_t frames)
{
    auto memory = Orvantide::IPtr<AudioMemoryStream>::adopt(new AudioMemoryStream(48000.0f, 32, 2, channels));
    std::vector<float> data(size_t(frames) * size_t(channels));
    for (int32_t i = 0; i < frames; ++i)
        for (int32_t c = 0; c < channels; ++c)
            data[size_t(i) * size_t(channels) + size_t(c)] = float(i) + float(c) * 0.5f + 1.0f;
    EXPECT_EQ(memory->write(frames, data.data()), frames);
    (void)memory->seek(0);
    return memory;
}

struct Block {
    std::vector<float> left, right;
    float* buffers[2];
    explicit Block(int32_t n) : left(size_t(n), -7.0f), right(size_t(n), -7.0f), buffers{left.data(), right.data()} {}
};

// A track whose sample (frame, channel) is frame + channel * 0.5 + 1, up to its end.
class RampTrack : public IAudioTrackSource {
public:
    int32_t renderTrack(int64_t from, int64_t to, int32_t channels, float** buffers) override
    {
        const int64_t stop = std::min(to, end);
        for (int32_t c = 0; c < channels; ++c)
            for (int64_t i = from; i < stop; ++i)
                buffers[c][i - from] = float(i) + float(c) * 0.5f + 1.0f;
        return int32_t(std::max<int64_t>(stop - from, 0));
    }
    int64_t end = INT64_MAX;
};

float rampAt(int64_t frame, int32_t channel)
{
    return float(frame) + float(channel) * 0.5f + 1.0f;
}

} // namespace

TEST(EngineRenderer, AnOutputRendererPlaysItsPlaylistThroughTheChannel)
{
    RampTrack track;
    auto channel = Orvantide::IPtr<ZYKAudioChannel>::adopt(new ZYKAudioChannel("Audio 01", "Audio 01"));
    ASSERT_NE(channel->createMainOperator(ASpeakerArrangement(ASpeakerArrangement::kStereo)), nullptr);
    channel->setTrackSource(&track);
    // 0.01 s at 48 kHz: 480 frames.
    auto playlist = Orvantide::IPtr<PAudioSegmentPlaylist>::adopt(new PAudioSegmentPlaylist(0.01, channel.get()));
    {
        ZYKOutputRenderer renderer(playlist.get(), 100, 0, nullptr, 48000.0);
        EXPECT_EQ(renderer.getLength(), 480);
        Block b(256);
        EXPECT_FALSE(renderer.render(0, 256, 2, b.buffers)) << "no channel yet";
        renderer.attachChannel(channel.get());
        EXPECT_EQ(channel->getPlaylist(), playlist.get()) << "the channel plays the playlist";
        EXPECT_EQ(renderer.getArrangement().getSpeakerCount(), 2);
        ASpeakerArrangement speakers(-1);
        ASSERT_TRUE(renderer.getSpeakerArrangement(speakers)) << "the owner is an engine audio channel";
        EXPECT_EQ(speakers.getSpeakerCount(), 2);
        EXPECT_FALSE(renderer.render(0, 256, 1, b.buffers)) << "a channel count the arrangement lacks";

        ASSERT_TRUE(renderer.render(0, 256, 2, b.buffers));
        EXPECT_EQ(b.left[0], rampAt(100, 0));
        EXPECT_EQ(b.right[255], rampAt(355, 1));
        ASSERT_TRUE(renderer.render(0, 256, 2, b.buffers));
        EXPECT_EQ(b.left[223], rampAt(579, 0)) << "the range ends at 100 + 480";
        EXPECT_EQ(b.left[224], 0.0f);
        EXPECT_EQ(b.right[255], 0.0f);
        EXPECT_TRUE(renderer.hasFlag(ZYKRenderer::kEnded));
    }
    EXPECT_EQ(channel->getPlaylist(), nullptr) << "a renderer that goes takes the playlist along";

    // Looping wraps to the start within a block.
    ZYKOutputRenderer loop(playlist.get(), 0, 300, nullptr, 48000.0);
    loop.setFlag(ZYKRenderer::kLoop, true);
    loop.attachChannel(channel.get());
    Block b(256);
    ASSERT_TRUE(loop.render(0, 256, 2, b.buffers));
    ASSERT_TRUE(loop.render(0, 256, 2, b.buffers));
    EXPECT_EQ(b.left[43], rampAt(299, 0));
    EXPECT_EQ(b.left[44], rampAt(0, 0));
    EXPECT_EQ(b.right[255], rampAt(211, 1));
    EXPECT_FALSE(loop.hasFlag(ZYKRenderer::kEnded));

    // Following the timeline: the request's range is the track's; nothing rendered answers false.
    ZYKOutputRenderer follow(playlist.get(), 0, 0, nullptr, 48000.0);
    follow.setFlag(ZYKRenderer::kFollowTimeline, true);
    follow.attachChannel(channel.get());
    ASSERT_TRUE(follow.render(1000, 1256, 2, b.buffers));
    EXPECT_EQ(b.left[5], rampAt(1005, 0));
    track.end = 500;
    EXPECT_FALSE(follow.render(1000, 1256, 2, b.buffers));

    // A failing channel stops the block: the rest is silence.
    ZYKOutputRenderer cut(playlist.get(), 400, 300, nullptr, 48000.0);
    cut.attachChannel(channel.get());
    ASSERT_TRUE(cut.render(0, 256, 2, b.buffers));
    EXPECT_EQ(b.left[99], rampAt(499, 0));
    EXPECT_EQ(b.left[100], 0.0f);
}

TEST(EngineRenderer, AnOutputRendererKnowsNoLayoutOfAPlaylistWithoutEngineChannel)
{
    auto playlist = Orvantide::IPtr<PAudioSegmentPlaylist>::adopt(new PAudioSegmentPlaylist(0.0, nullptr));
    ZYKOutputRenderer renderer(playlist.get(), 0, 0, nullptr, 48000.0);
    EXPECT_EQ(renderer.getLength(), 0) << "no timing: no length";
    ASpeakerArrangement speakers(-1);
    EXPECT_FALSE(renderer.getSpeakerArrangement(speakers));
    ZYKOutputRenderer none(nullptr, 0, 10, nullptr, 48000.0);
    EXPECT_FALSE(none.getSpeakerArrangement(speakers));
}

TEST(EngineRenderer, AStreamRendererPlaysItsRangeAndEnds)
{
    auto stream = rampStream(2, 1000);
    AStreamRenderer renderer(stream.get(), 0, 300, nullptr);
    ASSERT_TRUE(renderer.isOpen());
    renderer.setArrangement(ASpeakerArrangement(ASpeakerArrangement::kStereo));
    Block b(256);
    ASSERT_TRUE(renderer.render(0, 256, 2, b.buffers));
    for (int32_t i = 0; i < 256; ++i) {
        ASSERT_EQ(b.left[size_t(i)], float(i) + 1.0f);
        ASSERT_EQ(b.right[size_t(i)], float(i) + 1.5f);
    }
    ASSERT_TRUE(renderer.render(256, 512, 2, b.buffers));
    for (int32_t i = 0; i < 256; ++i)
        ASSERT_EQ(b.left[size_t(i)], 256 + i < 300 ? float(256 + i) + 1.0f : 0.0f) << i;
    EXPECT_TRUE(renderer.hasFlag(ZYKRenderer::kEnded));
}

TEST(EngineRenderer, ALoopWrapsToTheStartWithinABlock)
{
    auto stream = rampStream(2, 1000);
    AStreamRenderer renderer(stream.get(), 0, 100, nullptr);
    renderer.setArrangement(ASpeakerArrangement(ASpeakerArrangement::kStereo));
    renderer.setFlag(ZYKRenderer::kLoop, true);
    Block b(256);
    ASSERT_TRUE(renderer.render(0, 256, 2, b.buffers));
    for (int32_t i = 0; i < 256; ++i)
        ASSERT_EQ(b.left[size_t(i)], float(i % 100) + 1.0f) << i;
    EXPECT_FALSE(renderer.hasFlag(ZYKRenderer::kEnded));
    EXPECT_EQ(renderer.getPosition(), 56);
}

TEST(EngineRenderer, AMonoStreamFeedsBothChannels)
{
    auto stream = rampStream(1, 500);
    AStreamRenderer renderer(stream.get(), 0, 0, nullptr);   // 0: to the stream's end
    EXPECT_EQ(renderer.getLength(), 500);
    renderer.setArrangement(ASpeakerArrangement(ASpeakerArrangement::kStereo));
    Block b(128);
    ASSERT_TRUE(renderer.render(0, 128, 2, b.buffers));
    EXPECT_EQ(b.left, b.right);
    EXPECT_EQ(b.left[5], 6.0f);
}

TEST(EngineRenderer, EmptyRangesEndAtOnceAndMissingSourcesAreRefused)
{
    auto stream = rampStream(2, 10);
    AStreamRenderer empty(stream.get(), 10, 0, nullptr);   // nothing after the start
    Block b(64);
    ASSERT_TRUE(empty.render(0, 64, 2, b.buffers));
    EXPECT_TRUE(empty.hasFlag(ZYKRenderer::kEnded));
    for (float v : b.left)
        ASSERT_EQ(v, 0.0f);

    AStreamRenderer none(nullptr, 0, 100, nullptr);
    EXPECT_FALSE(none.render(0, 64, 2, b.buffers));
    AStreamRenderer ok(stream.get(), 0, 10, nullptr);
    EXPECT_FALSE(ok.render(0, 64, 0, b.buffers));      // no channels asked
    EXPECT_FALSE(ok.render(64, 0, 2, b.buffers));      // a range backwards
}

TEST(EngineRenderer, PositioningBeforeTheStartWidensTheRange)
{
    auto stream = rampStream(2, 1000);
    AStreamRenderer renderer(stream.get(), 200, 100, nullptr);
    renderer.setPosition(150);
    EXPECT_EQ(renderer.getStart(), 150);
    EXPECT_EQ(renderer.getLength(), 150);   // the end stays at 300
    renderer.setPosition(400);               // beyond the range: ignored
    EXPECT_EQ(renderer.getPosition(), 150);
}

} // namespace engine_renderers_test
