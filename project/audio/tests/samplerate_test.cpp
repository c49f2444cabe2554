#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "project/audio/alsamplerateconverter.h"

namespace samplerate_test {

namespace {

constexpr int32_t kLinear = 0;
constexpr int32_t kSinc = 3;

std::vector<float> sine(int32_t frames, int32_t channels, double frequency, double rate,
                        double amplitude = 0.5)
{
    std::vector<float> out(size_t(frames) * size_t(channels));
    for (int32_t i = 0; i < frames; ++i)
        for (int32_t c = 0; c < channels; ++c)
            out[size_t(i) * channels + c] =
                float(amplitude * std::sin(2.0 * M_PI * frequency * i / rate + c));
    return out;
}

// Converts in blocks of the given size (the end flag on the last only), collecting every output.
std::vector<float> convertInBlocks(ALSampleRateConverter& converter, const std::vector<float>& in,
                                   int32_t channels, int32_t block, int32_t capacity)
{
    std::vector<float> result;
    std::vector<float> out(size_t(capacity) * size_t(channels));
    const auto frames = int32_t(in.size() / size_t(channels));
    for (int32_t at = 0; at < frames; at += block) {
        const int32_t n = std::min(block, frames - at);
        const bool last = at + n >= frames;
        int32_t got = converter.processFloat(in.data() + size_t(at) * channels, out.data(), n, channels, last,
                                             capacity);
        result.insert(result.end(), out.begin(), out.begin() + size_t(got) * channels);
        // What did not fit comes out on further calls without input.
        while (converter.hasPending()) {
            got = converter.processFloat(nullptr, out.data(), 0, channels, last, capacity);
            if (got == 0)
                break;
            result.insert(result.end(), out.begin(), out.begin() + size_t(got) * channels);
        }
    }
    return result;
}

// Signal-to-noise ratio in dB of converted output against the analytic sine at the output instants,
// away from both ends (where the sinc filter sees padding).
double snrAgainstSine(const std::vector<float>& out, int32_t channels, double frequency, double sourceRate,
                      double ratio, double firstPosition, int32_t skip)
{
    const auto frames = int32_t(out.size() / size_t(channels));
    double signal = 0.0, noise = 0.0;
    for (int32_t k = skip; k < frames - skip; ++k) {
        const double t = firstPosition + k * ratio;
        for (int32_t c = 0; c < channels; ++c) {
            const double expected = 0.5 * std::sin(2.0 * M_PI * frequency * t / sourceRate + c);
            const double e = out[size_t(k) * channels + c] - expected;
            signal += expected * expected;
            noise += e * e;
        }
    }
    return 10.0 * std::log10(signal / std::max(noise, 1e-30));
}

} // namespace

TEST(SampleRateConversion, LinearOutputsSitAtTheirInputPositions)
{
    const std::vector<float> in = {1.0f, 3.0f, 5.0f, 7.0f, 9.0f, 11.0f};
    float out[16] = {};
    ALSampleRateConverter up(1, 44100.0, 48000.0, kLinear);
    ASSERT_GE(up.processFloat(in.data(), out, 6, 1, false, 16), 2);
    EXPECT_FLOAT_EQ(out[0], 1.0f);
    EXPECT_NEAR(out[1], 1.0f + 2.0f * 0.91875f, 1e-6);
    ALSampleRateConverter down(1, 96000.0, 44100.0, kLinear);
    ASSERT_GE(down.processFloat(in.data(), out, 6, 1, false, 16), 1);
    EXPECT_FLOAT_EQ(out[0], 3.0f) << "above ratio 1 the first output is the second input";
}

TEST(SampleRateConversion, AnySplitIntoBlocksGivesTheOutputOfOneBlock)
{
    for (const int32_t quality : {kLinear, kSinc}) {
        for (const auto& [from, to] :
             {std::pair{44100.0, 48000.0}, std::pair{48000.0, 44100.0}, std::pair{96000.0, 44100.0}}) {
            const auto in = sine(9000, 2, 440.0, from);
            ALSampleRateConverter whole(2, from, to, quality);
            const auto expected = convertInBlocks(whole, in, 2, 9000, 20000);
            for (const int32_t block : {1, 7, 4096}) {
                ALSampleRateConverter split(2, from, to, quality);
                const auto got = convertInBlocks(split, in, 2, block, 20000);
                ASSERT_EQ(got.size(), expected.size())
                    << "quality " << quality << " block " << block << " " << from;
                for (size_t i = 0; i < got.size(); ++i)
                    ASSERT_NEAR(got[i], expected[i], 1e-5)
                        << "quality " << quality << " block " << block << " at " << i;
            }
        }
    }
}

TEST(SampleRateConversion, FollowsAnAnalyticSine)
{
    struct Case {
        int32_t quality;
        double from, to;
        double minimumDb;
    };
    const Case cases[] = {
        {kLinear, 44100.0, 48000.0, 35.0},
        {kLinear, 48000.0, 44100.0, 35.0},
        {kSinc, 44100.0, 48000.0, 80.0},
        {kSinc, 48000.0, 44100.0, 80.0},
    };
    for (const auto& c : cases) {
        const auto in = sine(20000, 2, 1000.0, c.from);
        ALSampleRateConverter converter(2, c.from, c.to, c.quality);
        const auto out = convertInBlocks(converter, in, 2, 1000, 4096);
        const double ratio = c.from / c.to;
        // Linear output starts at input 1 above ratio 1; sinc output is centred on input 0.
        const double first = (c.quality == kLinear && ratio >= 1.0) ? 1.0 : 0.0;
        const double snr = snrAgainstSine(out, 2, 1000.0, c.from, ratio, first, 100);
        std::printf("quality %d, %.0f -> %.0f Hz: SNR %.1f dB\n", c.quality, c.from, c.to, snr);
        EXPECT_GE(snr, c.minimumDb) << "quality " << c.quality << " " << c.from << " -> " << c.to;
    }
}

TEST(SampleRateConversion, SuppressesToneAboveTheTargetNyquist)
{
    const auto in = sine(20000, 1, 23500.0, 48000.0);
    ALSampleRateConverter converter(1, 48000.0, 44100.0, kSinc);
    const auto out = convertInBlocks(converter, in, 1, 2048, 4096);
    double energy = 0.0;
    for (size_t i = 200; i + 200 < out.size(); ++i)
        energy += double(out[i]) * out[i];
    const double rms = std::sqrt(energy / double(out.size() - 400));
    const double db = 20.0 * std::log10(rms / (0.5 / std::sqrt(2.0)));
    std::printf("23.5 kHz tone at 48 -> 44.1 kHz: %.1f dB\n", db);
    EXPECT_LT(db, -40.0);
}

TEST(SampleRateConversion, EndFlushesEveryFrameOnceWithoutOverrun)
{
    for (const int32_t quality : {kLinear, kSinc}) {
        const int32_t frames = 1000;
        const auto in = sine(frames, 2, 300.0, 44100.0);
        ALSampleRateConverter roomy(2, 44100.0, 48000.0, quality);
        const auto all = convertInBlocks(roomy, in, 2, frames, 4096);
        const auto total = int64_t(all.size() / 2);
        EXPECT_LE(total, ALSampleRateConverter::outputBound(frames, 44100.0, 48000.0, quality));
        if (quality == kSinc) {
            EXPECT_EQ(total, int64_t(48000.0 / 44100.0 * frames)) << "the tail comes out at the end";
        }
        // Capacity far below a block's output: exactly-sized buffers, so an overrun is an ASan error.
        for (const int32_t capacity : {1, 3, 50}) {
            ALSampleRateConverter tight(2, 44100.0, 48000.0, quality);
            const auto got = convertInBlocks(tight, in, 2, 333, capacity);
            ASSERT_EQ(got.size(), all.size()) << "quality " << quality << " capacity " << capacity;
            for (size_t i = 0; i < got.size(); ++i)
                ASSERT_NEAR(got[i], all[i], 1e-5)
                    << "quality " << quality << " capacity " << capacity << " at " << i;
        }
    }
}

TEST(SampleRateConversion, SincHoldsBackTheLastTapsUntilTheEnd)
{
    const auto in = sine(100, 1, 500.0, 44100.0);
    std::vector<float> out(200);
    ALSampleRateConverter converter(1, 44100.0, 48000.0, kSinc);
    const int32_t first = converter.processFloat(in.data(), out.data(), 100, 1, false, 200);
    // Outputs at input positions below 36 (k × 0.91875 < 36) have their 64 samples to the right.
    EXPECT_EQ(first, 40);
    const int32_t rest = converter.processFloat(nullptr, out.data(), 0, 1, true, 200);
    EXPECT_EQ(first + rest, int32_t(48000.0 / 44100.0 * 100));
    EXPECT_EQ(converter.processFloat(nullptr, out.data(), 0, 1, true, 200), 0);
}

TEST(SampleRateConversion, SixteenBitSincClipsWhereFloatOvershoots)
{
    std::vector<int16_t> square(4000);
    std::vector<float> squareFloat(4000);
    for (size_t i = 0; i < square.size(); ++i) {
        square[i] = (i / 50) % 2 ? int16_t(-32768) : int16_t(32767);
        squareFloat[i] = (i / 50) % 2 ? -1.0f : 1.0f;
    }
    ALSampleRateConverter sixteen(1, 44100.0, 48000.0, kSinc);
    std::vector<int16_t> out16(5000);
    const int32_t n16 = sixteen.process16(square.data(), out16.data(), 4000, 1, true, 5000);
    ASSERT_GT(n16, 4000);
    EXPECT_EQ(*std::min_element(out16.begin(), out16.begin() + n16), -32768);
    EXPECT_EQ(*std::max_element(out16.begin(), out16.begin() + n16), 32767);
    ALSampleRateConverter floating(1, 44100.0, 48000.0, kSinc);
    std::vector<float> outF(5000);
    const int32_t nF = floating.processFloat(squareFloat.data(), outF.data(), 4000, 1, true, 5000);
    EXPECT_GT(*std::max_element(outF.begin(), outF.begin() + nF), 1.01f);
}

TEST(SampleRateConversion, KeepsItsHistoryWhenNothingReallyChanges)
{
    const auto in = sine(2000, 2, 700.0, 44100.0);
    for (const int32_t quality : {kLinear, kSinc}) {
        ALSampleRateConverter plain(2, 44100.0, 48000.0, quality);
        const auto expected = convertInBlocks(plain, in, 2, 2000, 4096);
        // As the format converter drives it: channel count and rates set before every block.
        ALSampleRateConverter driven(2, 44100.0, 48000.0, quality);
        std::vector<float> got;
        std::vector<float> out(4096 * 2);
        for (int32_t at = 0; at < 2000; at += 500) {
            driven.setChannelCount(2);
            driven.setRates(44100.0, 48000.0);
            driven.setQuality(quality);
            const int32_t n =
                driven.processFloat(in.data() + at * 2, out.data(), 500, 2, at + 500 >= 2000, 4096);
            got.insert(got.end(), out.begin(), out.begin() + n * 2);
        }
        ASSERT_EQ(got.size(), expected.size()) << "quality " << quality;
        for (size_t i = 0; i < got.size(); ++i)
            ASSERT_NEAR(got[i], expected[i], 1e-5) << "quality " << quality << " at " << i;
    }
}

TEST(SampleRateConversion, RefusesBadRatesChannelsAndCounts)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        int32_t channels;
        double from, to;
    };
    const Case cases[] = {
        {"ratio 0.005", 1, 100.0, 20000.0},
        {"ratio 200", 1, 20000.0, 100.0},
        {"rate 0", 1, 0.0, 48000.0},
        {"negative rate", 1, -44100.0, 48000.0},
        {"NaN rate", 1, nan, 48000.0},
        {"infinite rate", 1, 44100.0, inf},
        {"no channels", 0, 44100.0, 48000.0},
        {"negative channels", -2, 44100.0, 48000.0},
        {"absurd channels", 100000, 44100.0, 48000.0},
    };
    std::vector<float> in(64, 0.25f);
    std::vector<float> out(256);
    for (const auto& c : cases) {
        for (const int32_t quality : {kLinear, kSinc}) {
            ALSampleRateConverter converter(c.channels, c.from, c.to, quality);
            EXPECT_EQ(converter.processFloat(in.data(), out.data(), 1, c.channels, true, 64), 0) << c.what;
        }
    }
    ALSampleRateConverter good(1, 44100.0, 48000.0, kSinc);
    EXPECT_EQ(good.processFloat(in.data(), out.data(), -5, 1, false, 64), 0) << "negative frame count";
    EXPECT_EQ(good.processFloat(in.data(), out.data(), 5, 1, false, -1), 0) << "negative capacity";
    EXPECT_EQ(ALSampleRateConverter::outputBound(1000, 44100.0, 48000.0, kLinear), 1099);
    EXPECT_EQ(ALSampleRateConverter::outputBound(1000, 44100.0, 48000.0, kSinc), 1178);
    EXPECT_EQ(ALSampleRateConverter::outputBound(1000, nan, 48000.0, kSinc), 0);
}

}  // namespace samplerate_test
