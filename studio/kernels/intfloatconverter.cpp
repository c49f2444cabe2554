#include "studio/kernels/intfloatconverter.h"

#include <cmath>
#include <cstring>

namespace {

uint32_t swap32(uint32_t v)
{
    return __builtin_bswap32(v);
}
uint16_t swap16(uint16_t v)
{
    return __builtin_bswap16(v);
}

int32_t load24(const uint8_t* p, bool swapped)
{
    const uint32_t b0 = swapped ? p[2] : p[0];
    const uint32_t b1 = p[1];
    const uint32_t b2 = swapped ? p[0] : p[2];
    // Sign from the top byte by placing it in the top of a 32-bit word.
    return static_cast<int32_t>((b0 << 8) | (b1 << 16) | (b2 << 24)) >> 8;
}

void store24(uint8_t* p, int32_t v, bool swapped)
{
    const auto u = static_cast<uint32_t>(v);
    p[swapped ? 2 : 0] = static_cast<uint8_t>(u);
    p[1] = static_cast<uint8_t>(u >> 8);
    p[swapped ? 0 : 2] = static_cast<uint8_t>(u >> 16);
}

// Rounds a scaled value into [lo, hi]; NaN gives 0 (it compares false everywhere).
int64_t clipRound(double v, double lo, double hi)
{
    if (!(v == v))
        return 0;
    if (v <= lo)
        return static_cast<int64_t>(lo);
    if (v >= hi)
        return static_cast<int64_t>(hi);
    // Rounds to nearest, ties to even, as nearbyint does in the default mode, without a library
    // call per sample: adding and taking away 1.5 * 2^52 leaves no fraction bits (|v| < 2^31 here).
    constexpr double kRound = 6755399441055744.0;
    const double shifted = v + kRound;
    return static_cast<int64_t>(shifted - kRound);
}

} // namespace

int32_t IntFloatConverter::bytesOf(Kind kind)
{
    switch (kind) {
    case Kind::Unsigned8:
    case Kind::Signed8:
        return 1;
    case Kind::Int16:
        return 2;
    case Kind::Int24:
        return 3;
    case Kind::Int32:
    case Kind::Float32:
        return 4;
    }
    return 0;
}

const IntFloatConverter& IntFloatConverter::instance()
{
    static const IntFloatConverterGeneric s_generic;
    return s_generic;
}

void IntFloatConverterGeneric::toFloat(const void* in, float* out, int32_t samples, Kind kind, bool swapped,
                                       float gain) const
{
    const auto* bytes = static_cast<const uint8_t*>(in);
    switch (kind) {
    case Kind::Unsigned8: {
        const float scale = gain / 128.0f;
        for (int32_t i = 0; i < samples; ++i)
            out[i] = static_cast<float>(static_cast<int32_t>(bytes[i]) - 128) * scale;
        break;
    }
    case Kind::Signed8: {
        const float scale = gain / 128.0f;
        for (int32_t i = 0; i < samples; ++i)
            out[i] = static_cast<float>(static_cast<int8_t>(bytes[i])) * scale;
        break;
    }
    case Kind::Int16: {
        const float scale = gain / 32768.0f;
        for (int32_t i = 0; i < samples; ++i) {
            uint16_t u;
            std::memcpy(&u, bytes + 2 * i, 2);
            if (swapped)
                u = swap16(u);
            out[i] = static_cast<float>(static_cast<int16_t>(u)) * scale;
        }
        break;
    }
    case Kind::Int24: {
        const float scale = gain / 8388608.0f;
        for (int32_t i = 0; i < samples; ++i)
            out[i] = static_cast<float>(load24(bytes + 3 * i, swapped)) * scale;
        break;
    }
    case Kind::Int32: {
        const double scale = static_cast<double>(gain) / 2147483648.0;
        for (int32_t i = 0; i < samples; ++i) {
            uint32_t u;
            std::memcpy(&u, bytes + 4 * i, 4);
            if (swapped)
                u = swap32(u);
            out[i] = static_cast<float>(static_cast<double>(static_cast<int32_t>(u)) * scale);
        }
        break;
    }
    case Kind::Float32:
        for (int32_t i = 0; i < samples; ++i) {
            uint32_t u;
            std::memcpy(&u, bytes + 4 * i, 4);
            if (swapped)
                u = swap32(u);
            float f;
            std::memcpy(&f, &u, 4);
            out[i] = f * gain;
        }
        break;
    }
}

void IntFloatConverterGeneric::fromFloat(const float* in, void* out, int32_t samples, Kind kind, bool swapped,
                                         float gain) const
{
    auto* bytes = static_cast<uint8_t*>(out);
    switch (kind) {
    case Kind::Unsigned8:
        for (int32_t i = 0; i < samples; ++i)
            bytes[i] = static_cast<uint8_t>(clipRound(double(in[i]) * gain * 128.0, -128.0, 127.0) + 128);
        break;
    case Kind::Signed8:
        for (int32_t i = 0; i < samples; ++i)
            bytes[i] = static_cast<uint8_t>(
                static_cast<int8_t>(clipRound(double(in[i]) * gain * 128.0, -128.0, 127.0)));
        break;
    case Kind::Int16:
        for (int32_t i = 0; i < samples; ++i) {
            auto u = static_cast<uint16_t>(clipRound(double(in[i]) * gain * 32768.0, -32768.0, 32767.0));
            if (swapped)
                u = swap16(u);
            std::memcpy(bytes + 2 * i, &u, 2);
        }
        break;
    case Kind::Int24:
        for (int32_t i = 0; i < samples; ++i)
            store24(bytes + 3 * i,
                    static_cast<int32_t>(clipRound(double(in[i]) * gain * 8388608.0, -8388608.0, 8388607.0)),
                    swapped);
        break;
    case Kind::Int32:
        for (int32_t i = 0; i < samples; ++i) {
            auto u = static_cast<uint32_t>(static_cast<int32_t>(
                clipRound(double(in[i]) * gain * 2147483648.0, -2147483648.0, 2147483647.0)));
            if (swapped)
                u = swap32(u);
            std::memcpy(bytes + 4 * i, &u, 4);
        }
        break;
    case Kind::Float32:
        for (int32_t i = 0; i < samples; ++i) {
            const float f = in[i] * gain;
            uint32_t u;
            std::memcpy(&u, &f, 4);
            if (swapped)
                u = swap32(u);
            std::memcpy(bytes + 4 * i, &u, 4);
        }
        break;
    }
}
