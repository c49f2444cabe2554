#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "studio/kernels/intfloatconverter.h"

namespace intfloatconverter_test {

namespace {

using Kind = IntFloatConverter::Kind;

std::vector<uint8_t> raw(std::initializer_list<int> values)
{
    std::vector<uint8_t> out;
    for (int v : values)
        out.push_back(uint8_t(v));
    return out;
}

} // namespace

TEST(SampleFormatKernels, ReadIntegersAndFloatsAsScaledFloats)
{
    struct Case {
        const char* what;
        Kind kind;
        bool swapped;
        std::vector<uint8_t> in;
        std::vector<float> out;
        float gain;
    };
    const Case cases[] = {
        {"unsigned 8-bit centres on 128",
         Kind::Unsigned8,
         false,
         raw({0x00, 0x80, 0xC0}),
         {-1.0f, 0.0f, 0.5f},
         1.0f},
        {"signed 8-bit", Kind::Signed8, false, raw({0x80, 0x40}), {-1.0f, 0.5f}, 1.0f},
        {"16-bit little-endian", Kind::Int16, false, raw({0x00, 0x40, 0x00, 0x80}), {0.5f, -1.0f}, 1.0f},
        {"16-bit byte-swapped, with gain", Kind::Int16, true, raw({0x40, 0x00}), {0.25f}, 0.5f},
        {"24-bit negative", Kind::Int24, false, raw({0x00, 0x00, 0xC0}), {-0.5f}, 1.0f},
        {"24-bit byte-swapped", Kind::Int24, true, raw({0x40, 0x00, 0x00}), {0.5f}, 1.0f},
        {"32-bit integer", Kind::Int32, false, raw({0x00, 0x00, 0x00, 0xC0}), {-0.5f}, 1.0f},
        {"float byte-swapped", Kind::Float32, true, raw({0x3F, 0x80, 0x00, 0x00}), {2.0f}, 2.0f},
    };
    const auto& kernels = IntFloatConverter::instance();
    for (const auto& c : cases) {
        std::vector<float> out(c.out.size(), 99.0f);
        kernels.toFloat(c.in.data(), out.data(), int32_t(out.size()), c.kind, c.swapped, c.gain);
        EXPECT_EQ(out, c.out) << c.what;
    }
}

TEST(SampleFormatKernels, WriteFloatsClippedAndRounded)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        Kind kind;
        bool swapped;
        std::vector<float> in;
        std::vector<uint8_t> out;
    };
    const Case cases[] = {
        {"16-bit clips both ways", Kind::Int16, false, {2.0f, -2.0f}, raw({0xFF, 0x7F, 0x00, 0x80})},
        {"NaN and infinities",
         Kind::Int16,
         false,
         {nan, inf, -inf},
         raw({0x00, 0x00, 0xFF, 0x7F, 0x00, 0x80})},
        {"16-bit byte-swapped", Kind::Int16, true, {0.5f}, raw({0x40, 0x00})},
        {"unsigned 8-bit", Kind::Unsigned8, false, {-1.0f, 0.0f, 1.0f, nan}, raw({0x00, 0x80, 0xFF, 0x80})},
        {"signed 8-bit", Kind::Signed8, false, {-1.0f, 0.5f}, raw({0x80, 0x40})},
        {"24-bit clips", Kind::Int24, false, {-1.5f, 1.5f}, raw({0x00, 0x00, 0x80, 0xFF, 0xFF, 0x7F})},
        {"32-bit integer clips", Kind::Int32, false, {4.0f, nan}, raw({0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0})},
        {"float passes, swapped", Kind::Float32, true, {1.0f}, raw({0x3F, 0x80, 0x00, 0x00})},
    };
    const auto& kernels = IntFloatConverter::instance();
    for (const auto& c : cases) {
        std::vector<uint8_t> out(c.out.size(), 0xAA);
        kernels.fromFloat(c.in.data(), out.data(), int32_t(c.in.size()), c.kind, c.swapped, 1.0f);
        EXPECT_EQ(out, c.out) << c.what;
    }
}

TEST(SampleFormatKernels, RoundTripIntegersExactly)
{
    std::vector<int16_t> pcm;
    for (int32_t v = -32768; v <= 32767; v += 97)
        pcm.push_back(int16_t(v));
    std::vector<float> floats(pcm.size());
    std::vector<int16_t> back(pcm.size());
    const auto& kernels = IntFloatConverter::instance();
    kernels.toFloat(pcm.data(), floats.data(), int32_t(pcm.size()), Kind::Int16, false, 1.0f);
    kernels.fromFloat(floats.data(), back.data(), int32_t(pcm.size()), Kind::Int16, false, 1.0f);
    EXPECT_EQ(back, pcm);
}

}  // namespace intfloatconverter_test
