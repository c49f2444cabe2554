#pragma once

#include <cstdint>

// The engine's sample primitives on 32-bit float blocks of `count` samples. One program-wide
// instance: the generic loops below until an optimised module replaces them at start-up.
//
// Pure functions on caller memory: any thread, no allocation, no lock. Sources and destinations may
// be the same buffer where a loop reads each sample before it writes it.
class OptAudioprimitives {
public:
    virtual ~OptAudioprimitives() = default;

    // destination = source * gain; peak rises to the largest magnitude written.
    virtual void copyWithGainAndPeak(int32_t count, const float* source, float* destination,
                                     float& peak, float gain) const;
    // Writes count samples into a ring at writePosition and reads count samples from readPosition;
    // both wrap at ringLength. The block is written before it is read, so a read position that
    // trails the write position by less than count samples still reads whole samples.
    virtual void ringCopy(int32_t count, const float* source, float* destination, float* ring,
                          int32_t ringLength, int32_t writePosition, int32_t readPosition) const;
    // value 0 clears; any other value writes +value and -value alternately.
    virtual void fill(int32_t count, float* buffer, float value) const;
    // destination = source * gain; a plain copy for gain 1.
    virtual void copyWithGain(int32_t count, const float* source, float* destination,
                              float gain) const;
    // Each destination = source * gain; a destination equal to the source is left alone.
    virtual void splitCopy(int32_t count, const float* source, float* const* destinations,
                           int32_t destinationCount, float gain) const;
    // destination = gain * the sum of the sources (a copy for one source, zeros for none).
    virtual void mixDown(int32_t count, const float* const* sources, float* destination,
                         int32_t sourceCount, float gain) const;
    // destination += gain * the sum of the sources.
    virtual void mixDownAdd(int32_t count, const float* const* sources, float* destination,
                            int32_t sourceCount, float gain) const;
    // destination += source * gain.
    virtual void mixWithGain(int32_t count, const float* source, float* destination,
                             float gain) const;
    // True when some sample's magnitude lies above the threshold.
    virtual bool exceedsLevel(int32_t count, const float* buffer, float threshold) const;
    // +value on even samples, -value on odd ones; nothing for 0.
    virtual void addDenormalOffset(int32_t count, float* buffer, float value) const;
    virtual void copyFloats(int32_t count, const float* source, float* destination) const;

    // The program-wide module.
    static const OptAudioprimitives& instance();
    // Installs an optimised module (start-up only, before audio runs); null restores the generic one.
    static void install(const OptAudioprimitives* module);
};
