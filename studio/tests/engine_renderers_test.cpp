#include <gtest/gtest.h>

#include <vector>

#include "project/audio/audiomemorystream.h"
#include "studio/engine/zykrendererstream.h"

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

} // namespace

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
