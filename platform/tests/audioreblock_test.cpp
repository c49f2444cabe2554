#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <vector>

#include "platform/audioreblock.h"

namespace audioreblock_test {

using platform::audio::BlockRings;

namespace {

// Each block: output = input + 1000 * channel, and the block's size was right by construction;
// counts the blocks.
struct Echo {
    std::vector<std::vector<float>> ports; // inputs first, then outputs
    int32_t inputs = 0;
    int32_t block = 0;
    int32_t blocks = 0;

    static void run(void* context)
    {
        auto* self = static_cast<Echo*>(context);
        ++self->blocks;
        for (int32_t c = 0; c < self->inputs; ++c)
            for (int32_t i = 0; i < self->block; ++i)
                self->ports[size_t(self->inputs + c)][size_t(i)] = self->ports[size_t(c)][size_t(i)] + 1000.0f * float(c);
    }
};

} // namespace

TEST(AudioBlockRings, EveryPeriodAgainstEveryBlockComesOutDelayedByTheLeastLatency)
{
    struct Case {
        int32_t block;
        int32_t period;
    };
    const Case cases[] = {{256, 256}, {100, 256}, {64, 48}, {512, 128}, {128, 512}, {33, 4096}, {4096, 32}, {1, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "block " << c.block << " period " << c.period);
        Echo echo;
        echo.inputs = 2;
        echo.block = c.block;
        echo.ports.assign(4, std::vector<float>(size_t(c.block)));
        BlockRings rings;
        ASSERT_TRUE(rings.reset({echo.ports[0].data(), echo.ports[1].data()},
                                {echo.ports[2].data(), echo.ports[3].data()}, c.block, c.period));
        const int32_t latency = rings.addedLatency();
        EXPECT_EQ(latency, c.block - std::gcd(c.block, c.period));
        const int32_t periods = std::max(8, 4 * c.block / c.period + 4);
        std::vector<float> in(size_t(c.period) * 2), out(size_t(c.period) * 2);
        int64_t frame = 0;
        for (int32_t p = 0; p < periods; ++p) {
            for (int32_t i = 0; i < c.period; ++i) {
                in[size_t(i)] = float(frame + i + 1);
                in[size_t(c.period + i)] = -float(frame + i + 1);
            }
            ASSERT_TRUE(rings.carry(in.data(), out.data(), c.period, &Echo::run, &echo));
            for (int32_t i = 0; i < c.period; ++i) {
                const int64_t source = frame + i - latency;
                const float left = source < 0 ? 0.0f : float(source + 1);
                const float right = source < 0 ? 0.0f : -float(source + 1) + 1000.0f;
                ASSERT_EQ(out[size_t(i)], left) << "frame " << frame + i;
                ASSERT_EQ(out[size_t(c.period + i)], right) << "frame " << frame + i;
            }
            frame += c.period;
        }
        EXPECT_EQ(echo.blocks, int32_t(frame / c.block));
    }
}

TEST(AudioBlockRings, OutputOnlyAndOddPeriodsAreSafe)
{
    Echo echo;
    echo.block = 64;
    echo.ports.assign(1, std::vector<float>(64));
    BlockRings rings;
    ASSERT_TRUE(rings.reset({}, {echo.ports[0].data()}, 64, 64));
    std::vector<float> out(256, 5.0f);
    // No inputs: the period still counts toward blocks.
    EXPECT_TRUE(rings.carry(nullptr, out.data(), 64, &Echo::run, &echo));
    EXPECT_EQ(echo.blocks, 1);
    // Longer than the period it was made for: silence, nothing run, the rings as they were.
    EXPECT_FALSE(rings.carry(nullptr, out.data(), 65, &Echo::run, &echo));
    EXPECT_EQ(echo.blocks, 1);
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(out[64], 0.0f);
    EXPECT_FALSE(rings.carry(nullptr, out.data(), 0, &Echo::run, &echo));
    EXPECT_TRUE(rings.carry(nullptr, out.data(), 32, &Echo::run, &echo)) << "a shorter one is carried";

    EXPECT_FALSE(rings.reset({}, {echo.ports[0].data()}, 0, 64));
    EXPECT_FALSE(rings.reset({}, {echo.ports[0].data()}, 64, 0));
    EXPECT_FALSE(rings.carry(nullptr, out.data(), 64, &Echo::run, &echo)) << "nothing usable after a refusal";
}

TEST(AudioBlockRings, XrunLossComesFromTheClock)
{
    struct Case {
        int64_t gapNs;
        int32_t period;
        double rate;
        int64_t lost;
    };
    const Case cases[] = {
        {int64_t(256 * 1e9 / 48000) + 1000000000, 256, 48000.0, 48000}, // a second late
        {int64_t(256 * 1e9 / 48000), 256, 48000.0, 256},                 // no gap: one period
        {0, 256, 48000.0, 256},
        {-5, 128, 44100.0, 128},
        {int64_t(64 * 1e9 / 44100) * 3, 64, 44100.0, 128},
        {INT64_MAX, 64, 1e6, int64_t(1e15)}, // held to a sane jump
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::audio::framesLostInXrun(c.gapNs, c.period, c.rate), c.lost) << c.gapNs;
}

} // namespace audioreblock_test
