#pragma once

#include <cstdint>

// The channel splitter's kernels: one pass over a block writes a main destination and any number of
// taps, each with its own gain. A gain moves by its step before each of the first rampLength
// samples and holds its last value for the rest of the block; a step of 0 holds the start gain.
// One program-wide instance, the generic loops until an optimised module replaces them.
//
// Pure functions on caller memory: any thread, no allocation, no lock. The main destination may be
// the source itself; taps must be other buffers.
class OptChannelSplitter {
public:
    virtual ~OptChannelSplitter() = default;

    // A null main destination writes only the taps.
    virtual void split(int32_t count, int32_t rampLength, const float* source, float* mainDestination,
                       float* const* tapDestinations, const float* tapStartGains,
                       const float* tapGainSteps, int32_t tapCount, float mainStartGain,
                       float mainGainStep) const;
    virtual void splitInPlace(int32_t count, int32_t rampLength, const float* buffer,
                              float* const* tapDestinations, const float* tapStartGains,
                              const float* tapGainSteps, int32_t tapCount) const;
    // The main destination takes the source unscaled; peak rises to the source's largest magnitude.
    virtual void splitWithPeak(int32_t count, int32_t rampLength, const float* source,
                               float* mainDestination, float* const* tapDestinations,
                               const float* tapStartGains, const float* tapGainSteps,
                               int32_t tapCount, float& peak) const;

    // The split with no taps: a gain ramp from source to destination (in place when they are equal).
    void rampCopy(int32_t count, int32_t rampLength, const float* source, float* destination,
                  float startGain, float gainStep) const
    {
        split(count, rampLength, source, destination, nullptr, nullptr, nullptr, 0, startGain,
              gainStep);
    }

    static const OptChannelSplitter& instance();
    // Start-up only; null restores the generic module.
    static void install(const OptChannelSplitter* module);
};
