#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "project/audio/audioconverter.h"

namespace converter_test {

namespace {

using Format = AudioConverter::Format;

Format pcm(int16_t bits, int32_t sampleFormat, int16_t channels, int16_t swap = 0, int32_t frameFormat = 0,
           float rate = 44100.0f)
{
    return {rate, int16_t(channels * (bits / 8)), bits, sampleFormat, swap, channels, frameFormat};
}

std::vector<uint8_t> bytes(std::initializer_list<int> values)
{
    std::vector<uint8_t> out;
    for (int v : values)
        out.push_back(uint8_t(v));
    return out;
}

template <class T> std::vector<uint8_t> asBytes(std::initializer_list<T> values)
{
    std::vector<uint8_t> out(values.size() * sizeof(T));
    std::memcpy(out.data(), std::data(values), out.size());
    return out;
}

} // namespace

TEST(AudioConverters, ConvertSampleFormatsChannelsAndLayouts)
{
    struct Case {
        const char* what;
        Format from, to;
        int32_t frames;
        std::vector<uint8_t> in, out;
        float gain = 1.0f;
    };
    const Case cases[] = {
        {"24-bit byte-swapped to 16-bit keeps the top two bytes", pcm(24, 1, 1, 1), pcm(16, 1, 1), 2,
         bytes({0x12, 0x34, 0x56, 0xFF, 0xEE, 0xDD}), bytes({0x34, 0x12, 0xEE, 0xFF})},
        {"8-bit unsigned to signed toggles the top bit", pcm(8, 0, 1), pcm(8, 1, 1), 3,
         bytes({0x00, 0x80, 0xFF}), bytes({0x80, 0x00, 0x7F})},
        {"8-bit unsigned to 16-bit fills the top byte", pcm(8, 0, 1), pcm(16, 1, 1), 2, bytes({0x00, 0xFF}),
         asBytes<int16_t>({-32768, 0x7F00})},
        {"16-bit to 8-bit unsigned", pcm(16, 1, 1), pcm(8, 0, 1), 2, asBytes<int16_t>({-32768, 32767}),
         bytes({0x00, 0xFF})},
        {"32-bit integer to 24-bit keeps the top three bytes", pcm(32, 1, 1), pcm(24, 1, 1), 1,
         asBytes<int32_t>({0x12345678}), bytes({0x56, 0x34, 0x12})},
        {"mono to stereo duplicates", pcm(16, 1, 1), pcm(16, 1, 2), 2, asBytes<int16_t>({100, -7}),
         asBytes<int16_t>({100, 100, -7, -7})},
        {"stereo to mono averages, truncated toward zero", pcm(16, 1, 2), pcm(16, 1, 1), 2,
         asBytes<int16_t>({100, 201, -3, -4}), asBytes<int16_t>({150, -3})},
        {"six channels to four keep the first four", pcm(16, 1, 6), pcm(16, 1, 4), 1,
         asBytes<int16_t>({1, 2, 3, 4, 5, 6}), asBytes<int16_t>({1, 2, 3, 4})},
        {"three channels to five repeat the third", pcm(16, 1, 3), pcm(16, 1, 5), 1,
         asBytes<int16_t>({1, 2, 3}), asBytes<int16_t>({1, 2, 3, 3, 3})},
        {"24-bit stereo to mono averages and rounds", pcm(24, 1, 2), pcm(24, 1, 1), 1,
         bytes({0x01, 0x00, 0x00, 0x02, 0x00, 0x00}), bytes({0x02, 0x00, 0x00})},
        {"16-bit to big-endian 16-bit", pcm(16, 1, 1), pcm(16, 1, 1, 1), 1, asBytes<int16_t>({0x1234}),
         bytes({0x12, 0x34})},
        {"stereo interleaved to channel blocks", pcm(16, 1, 2), pcm(16, 1, 2, 0, 1), 2,
         asBytes<int16_t>({1, 2, 3, 4}), asBytes<int16_t>({1, 3, 2, 4})},
        {"16-bit to float, stereo split into blocks", pcm(16, 1, 2), pcm(32, 2, 2, 0, 1), 1,
         asBytes<int16_t>({16384, -32768}), asBytes<float>({0.5f, -1.0f})},
        {"float to 16-bit clips and turns NaN into 0", pcm(32, 2, 1), pcm(16, 1, 1), 3,
         asBytes<float>({2.0f, -2.0f, std::numeric_limits<float>::quiet_NaN()}),
         asBytes<int16_t>({32767, -32768, 0})},
        {"integer gain clips instead of wrapping", pcm(16, 1, 1), pcm(16, 1, 1), 2,
         asBytes<int16_t>({30000, -30000}), asBytes<int16_t>({32767, -32768}), 2.0f},
        {"a gain of 1 touches nothing", pcm(24, 1, 1), pcm(24, 1, 1), 1, bytes({0x01, 0x02, 0x83}),
         bytes({0x01, 0x02, 0x83})},
    };
    for (const auto& c : cases) {
        AudioConverter converter;
        converter.setSource(c.from);
        converter.setTarget(c.to);
        converter.setGain(c.gain);
        const std::vector<uint8_t> original = c.in;
        std::vector<uint8_t> in = c.in;
        std::vector<uint8_t> out(c.out.size(), 0xAA);
        int32_t frames = c.frames;
        ASSERT_TRUE(converter.convert(out.data(), in.data(), frames, c.frames)) << c.what;
        EXPECT_EQ(frames, c.frames) << c.what;
        EXPECT_EQ(out, c.out) << c.what;
        EXPECT_EQ(in, original) << c.what << ": the caller's data stay as they were";
    }
}

TEST(AudioConverters, RefusesPairsWithoutARule)
{
    struct Case {
        const char* what;
        Format from, to;
    };
    const Case cases[] = {
        {"32-bit integers at another rate", pcm(32, 1, 1, 0, 0, 44100.0f), pcm(32, 1, 1, 0, 0, 48000.0f)},
        {"8-bit integers widened to 32 bits", pcm(8, 1, 1), pcm(32, 1, 1)},
        {"16-bit unsigned source", pcm(16, 0, 1), pcm(24, 1, 1)},
        {"sample size 12", pcm(12, 1, 1), pcm(16, 1, 1)},
        {"no channels", pcm(16, 1, 0), pcm(16, 1, 1)},
        {"absurd channel count", pcm(16, 1, 1), pcm(16, 1, 30000)},
        {"NaN rate", pcm(16, 1, 1), pcm(16, 1, 1, 0, 0, std::nanf(""))},
        {"rate ratio beyond 100", pcm(16, 1, 1, 0, 0, 96000.0f), pcm(16, 1, 1, 0, 0, 900.0f)},
    };
    for (const auto& c : cases) {
        AudioConverter converter;
        converter.setSource(c.from);
        converter.setTarget(c.to);
        std::vector<uint8_t> in(64, 1), out(4096);
        int32_t frames = 4;
        EXPECT_FALSE(converter.convert(out.data(), in.data(), frames, 1000)) << c.what;
    }
    AudioConverter converter;
    converter.setSource(pcm(16, 1, 1));
    converter.setTarget(pcm(16, 1, 1));
    std::vector<uint8_t> in(64, 1), out(64);
    int32_t negative = -1;
    EXPECT_FALSE(converter.convert(out.data(), in.data(), negative, 10));
}

TEST(AudioConverters, DownsamplesFirstAndUpsamplesLast)
{
    // Up: the format changes before the rate, so the rate converter sees float; down: it sees 16 bits.
    std::vector<int16_t> in(4000);
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = int16_t(10000.0 * std::sin(0.05 * double(i)));
    for (const auto& [from, to] : {std::pair{44100.0f, 48000.0f}, std::pair{48000.0f, 44100.0f}}) {
        AudioConverter converter(true);
        converter.setSource(pcm(16, 1, 1, 0, 0, from));
        converter.setTarget(pcm(32, 2, 1, 0, 0, to));
        std::vector<float> out(5000);
        int32_t frames = 4000;
        ASSERT_TRUE(converter.convert(out.data(), in.data(), frames, 5000, true));
        EXPECT_EQ(frames, int32_t(double(to) / double(from) * 4000));
        EXPECT_NEAR(out[1000], 10000.0 / 32768.0 * std::sin(0.05 * 1000.0 * from / to), 2e-3);
        EXPECT_LE(int64_t(frames), converter.outputFrameCount(4000));
    }
}

}  // namespace converter_test
