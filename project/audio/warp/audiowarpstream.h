#pragma once

#include <cstdint>

#include "foundation/object/funknown.h"
#include "studio/devices/audiostream.h"

// A real-time time-stretching stream over another stream. Constructed with four settings, passed in
// this order: a window size, an overlap count, a minimum stretch ratio and a quality level. The
// speed factor plays the source faster or slower; it is kept within 0.2 to 5.
//
// Declared here in its least form, for the previewer's clips that follow the project's tempo: it
// keeps its source and settings and answers the source's format. It does not stretch yet; until
// it does, nothing plays through it.
//
// Threads: one at a time.
class AudioWarpStream : public AudioStream {
    CM_DECLARE_CLASS(AudioWarpStream, AudioStream)
public:
    static constexpr double kMinSpeed = 0.2;
    static constexpr double kMaxSpeed = 5.0;

    AudioWarpStream() = default;
    AudioWarpStream(AudioStream* source, int32_t windowSize, int32_t overlaps, double minimumRatio, int32_t quality);
    AudioWarpStream(const AudioWarpStream& other) = default;

    void setSpeedFactor(double factor);
    double getSpeedFactor() const { return m_speed; }
    AudioStream* getSource() const { return m_source.get(); }
    int32_t getWindowSize() const { return m_windowSize; }
    int32_t getOverlaps() const { return m_overlaps; }
    double getMinimumRatio() const { return m_minimumRatio; }
    int32_t getQuality() const { return m_quality; }

    // Not playable until it stretches.
    bool isAvailable() override { return false; }
    int32_t getChannelCount() override;
    double getSampleRate() override;

private:
    Orvantide::IPtr<AudioStream> m_source;
    int32_t m_windowSize = 1740;
    int32_t m_overlaps = 3;
    double m_minimumRatio = 0.2;
    int32_t m_quality = 1;
    double m_speed = 1.0;
};
