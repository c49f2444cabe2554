#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "studio/kernels/optaudioprimitives.h"

namespace mixprimitives_test {

// Values whose sums round differently in another order, so that any reordering of the additions
// shows in the bits.
std::vector<std::vector<float>> makeSources(int32_t sourceCount, int32_t count)
{
    std::vector<std::vector<float>> sources(static_cast<size_t>(sourceCount), std::vector<float>(static_cast<size_t>(count)));
    for (int32_t s = 0; s < sourceCount; ++s)
        for (int32_t i = 0; i < count; ++i)
            sources[size_t(s)][size_t(i)] = (s % 3 == 0 ? 1.0e7f : 0.3f) * float((i * 7 + s * 13) % 11 - 5) + 0.1f * float(s);
    return sources;
}

std::vector<const float*> pointersTo(const std::vector<std::vector<float>>& sources)
{
    std::vector<const float*> pointers;
    for (const auto& s : sources)
        pointers.push_back(s.data());
    return pointers;
}

// Sample by sample, sources in order: the sums the engine has always produced.
float orderedSum(const std::vector<std::vector<float>>& sources, int32_t i)
{
    float sum = sources[0][size_t(i)];
    for (size_t s = 1; s < sources.size(); ++s)
        sum += sources[s][size_t(i)];
    return sum;
}

bool sameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

struct MixCase {
    int32_t count;
    int32_t sourceCount;
};

class MixDownSums : public ::testing::TestWithParam<MixCase> {};

TEST_P(MixDownSums, MatchOrderedSumsBitForBit)
{
    const auto [count, sourceCount] = GetParam();
    const OptAudioprimitives& dsp = OptAudioprimitives::instance();
    const auto sources = makeSources(sourceCount, count);
    const auto pointers = pointersTo(sources);
    const float gain = 0.7f;

    std::vector<float> mixed(size_t(count) + 1, -1.0f);
    dsp.mixDown(count, pointers.data(), mixed.data(), sourceCount, gain);
    std::vector<float> added(size_t(count) + 1, 2.5f);
    dsp.mixDownAdd(count, pointers.data(), added.data(), sourceCount, gain);
    for (int32_t i = 0; i < count; ++i) {
        const float sum = orderedSum(sources, i);
        EXPECT_TRUE(sameBits(mixed[size_t(i)], sum * gain)) << "sample " << i;
        EXPECT_TRUE(sameBits(added[size_t(i)], 2.5f + sum * gain)) << "sample " << i;
    }
    // Nothing past the block is touched.
    EXPECT_EQ(mixed[size_t(count)], -1.0f);
    EXPECT_EQ(added[size_t(count)], 2.5f);
}

INSTANTIATE_TEST_SUITE_P(Blocks, MixDownSums,
                         ::testing::Values(MixCase{1, 1}, MixCase{15, 3}, MixCase{16, 2}, MixCase{17, 5},
                                           MixCase{64, 33}, MixCase{100, 4}, MixCase{512, 7}));

TEST(MixDown, DestinationThatIsASourceStaysRight)
{
    const OptAudioprimitives& dsp = OptAudioprimitives::instance();
    const int32_t count = 37;
    auto sources = makeSources(3, count);
    std::vector<float> expected(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
        expected[size_t(i)] = orderedSum(sources, i) * 0.5f;
    const auto pointers = pointersTo(sources);
    dsp.mixDown(count, pointers.data(), sources[1].data(), 3, 0.5f);
    for (int32_t i = 0; i < count; ++i)
        EXPECT_TRUE(sameBits(sources[1][size_t(i)], expected[size_t(i)])) << "sample " << i;
}

TEST(MixDown, NoSourcesClearsAndAddsNothing)
{
    const OptAudioprimitives& dsp = OptAudioprimitives::instance();
    std::vector<float> buffer(20, 3.0f);
    dsp.mixDown(20, nullptr, buffer.data(), 0, 1.0f);
    for (float v : buffer)
        EXPECT_EQ(v, 0.0f);
    std::vector<float> kept(20, 3.0f);
    dsp.mixDownAdd(20, nullptr, kept.data(), 0, 1.0f);
    for (float v : kept)
        EXPECT_EQ(v, 3.0f);
}

} // namespace mixprimitives_test
