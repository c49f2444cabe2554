#pragma once

#include <cstdint>

#include "foundation/object/funknown.h"
#include "project/audio/warp/audiowarpstreambase.h"

// A real-time time-stretching stream over another stream. Constructed with four settings, passed in
// this order: a window size, an overlap count, a minimum stretch ratio and a quality level. The
// speed factor plays the source faster or slower; it is kept within 0.2 to 5. The audio player
// makes it over a clip with the clip's grain size, warp precision, overlap and variance.
//
// Declared here in its least form, for the previewer's clips that follow the project's tempo and
// the audio player's pitch-shifted and warped events: it keeps its source and settings and answers
// the source's format. It does not stretch yet; until
// it does, nothing plays through it.
//
// Threads: one at a time.
class AudioWarpStream : public AudioWarpStreamBase {
    CM_DECLARE_CLASS(AudioWarpStream, AudioWarpStreamBase)
public:
    static constexpr double kMinSpeed = 0.2;
    static constexpr double kMaxSpeed = 5.0;

    AudioWarpStream() = default;
    AudioWarpStream(AudioStream* source, int32_t windowSize, int32_t overlaps, double minimumRatio, int32_t quality);
    // With the defaults; the clip's settings follow through the setters below.
    explicit AudioWarpStream(AudioStream* source);
    AudioWarpStream(const AudioWarpStream& other) = default;

    void setSpeedFactor(double factor);
    double getSpeedFactor() const { return m_speed; }
    int32_t getWindowSize() const { return m_windowSize; }
    int32_t getOverlaps() const { return m_overlaps; }
    double getMinimumRatio() const { return m_minimumRatio; }
    int32_t getQuality() const { return m_quality; }

    // The grain settings, from the clip's "Grain Size", "Warp Precision", "Warp Overlap" and "Warp
    // Variance": a grain of 222 to 7500 frames (0: 1740), a precision of 1 to 30 (else 3), the
    // overlap as a fraction of the block of two grains and the variance as one of a grain (out of
    // range: 0.2 of the block, a whole grain).
    void setGrainSize(int32_t size);
    int32_t getGrainSize() const { return m_grainSize; }
    void setPrecision(int32_t precision);
    int32_t getPrecision() const { return m_precision; }
    void setOverlap(double fraction);
    int32_t getOverlap() const { return m_overlap; }
    void setVariance(double fraction);
    int32_t getVariance() const { return m_variance; }

private:
    int32_t m_windowSize = 1740;
    int32_t m_overlaps = 3;
    double m_minimumRatio = 0.2;
    int32_t m_quality = 1;
    double m_speed = 1.0;
    int32_t m_grainSize = 1740;
    int32_t m_precision = 3;
    int32_t m_overlap = 696;
    int32_t m_variance = 1740;
};
