#pragma once

#include <cstdint>

// Sample-format kernels: integer and float samples to 32-bit float with a gain, and back with
// clipping. Samples are counted, not frames, so any channel count and interleaving passes through.
// "swapped" means the integer or float data are in the other byte order than the machine's.
//
// Pure functions on caller memory: any thread, no allocation, no lock.
class IntFloatConverter {
public:
    enum class Kind : int32_t { Unsigned8, Signed8, Int16, Int24, Int32, Float32 };

    virtual ~IntFloatConverter() = default;

    // Full scale of each integer kind maps to [-1, 1).
    virtual void toFloat(const void* in, float* out, int32_t samples, Kind kind, bool swapped,
                         float gain) const = 0;
    // Clipped to the kind's range; NaN becomes 0. Float targets are only scaled.
    virtual void fromFloat(const float* in, void* out, int32_t samples, Kind kind, bool swapped,
                           float gain) const = 0;

    // Bytes of one sample of a kind.
    static int32_t bytesOf(Kind kind);
    // The program-wide kernels (the generic ones until an optimised set is installed).
    static const IntFloatConverter& instance();
};

// The portable kernels, plain loops that the compiler may vectorise.
class IntFloatConverterGeneric : public IntFloatConverter {
public:
    void toFloat(const void* in, float* out, int32_t samples, Kind kind, bool swapped,
                 float gain) const override;
    void fromFloat(const float* in, void* out, int32_t samples, Kind kind, bool swapped,
                   float gain) const override;
};
