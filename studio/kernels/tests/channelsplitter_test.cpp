#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "studio/kernels/optchannelsplitter.h"

namespace channelsplitter_test {

namespace {

struct PeakCase {
    int32_t count;
    float startPeak;
    int32_t nanAt;   // -1: none
};

// The peak a single running value finds: a NaN never raises it.
float runningPeak(const std::vector<float>& samples, float start)
{
    float top = start;
    for (const float s : samples)
        if (std::fabs(s) > top)
            top = std::fabs(s);
    return top;
}

class SplitWithPeak : public ::testing::TestWithParam<PeakCase> {};

} // namespace

TEST_P(SplitWithPeak, FindsTheRunningPeakAndCopiesTheBlock)
{
    const PeakCase c = GetParam();
    std::vector<float> source(static_cast<size_t>(c.count));
    for (int32_t i = 0; i < c.count; ++i)
        source[static_cast<size_t>(i)] = static_cast<float>((i * 37) % 23 - 11) * 0.125f;
    // The loudest sample sits in the last, partial group of eight where there is one.
    if (c.count > 0)
        source[static_cast<size_t>(c.count - 1)] = -3.5f;
    if (c.nanAt >= 0)
        source[static_cast<size_t>(c.nanAt)] = std::numeric_limits<float>::quiet_NaN();
    std::vector<float> main(source.size(), 0.0f);
    std::vector<float> tap(source.size(), 0.0f);
    float* taps[] = {tap.data()};
    const float starts[] = {0.5f};
    const float steps[] = {0.0f};
    float peak = c.startPeak;

    OptChannelSplitter::instance().splitWithPeak(c.count, 16, source.data(), main.data(), taps, starts, steps, 1,
                                                 peak);

    const float expected = runningPeak(source, c.startPeak);
    EXPECT_EQ(std::memcmp(&peak, &expected, sizeof peak), 0) << peak << " vs " << expected;
    EXPECT_EQ(std::memcmp(main.data(), source.data(), source.size() * sizeof(float)), 0);
    for (int32_t i = 0; i < c.count; ++i) {
        if (i != c.nanAt) {
            ASSERT_EQ(tap[static_cast<size_t>(i)], source[static_cast<size_t>(i)] * 0.5f) << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Blocks, SplitWithPeak,
                         ::testing::Values(PeakCase{1, 0.0f, -1}, PeakCase{7, 0.0f, -1}, PeakCase{8, 0.0f, 3},
                                           PeakCase{64, 0.0f, 10}, PeakCase{67, 0.0f, 65},
                                           PeakCase{67, 9.0f, -1}, PeakCase{64, 9.0f, 0}));

TEST(SplitWithPeakStart, ANaNPeakStaysNaN)
{
    std::vector<float> source(24, 2.0f);
    float peak = std::numeric_limits<float>::quiet_NaN();
    OptChannelSplitter::instance().splitWithPeak(24, 16, source.data(), nullptr, nullptr, nullptr, nullptr, 0, peak);
    EXPECT_TRUE(std::isnan(peak));
}

} // namespace channelsplitter_test
