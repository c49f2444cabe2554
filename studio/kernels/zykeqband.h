#pragma once

#include <cstdint>

#include "studio/kernels/zykbiquad.h"

// One band of a channel EQ: its settings and the biquad coefficients designed from them (the
// audio-EQ cookbook forms). Types: kPeak (8), kHighShelf (9), kLowShelf (12), kHighPass (13),
// kLowPass (14); any other type passes the signal unchanged. Gains are held inside the band's gain
// range; frequencies inside (0, rate / 2); a Q below kMinQ is raised to it, so no setting ever gives
// a filter that is not finite.
//
// Threads: set and recompute while the engine does not read the band (the EQ's configuration);
// the coefficients are plain values the block reads.
class ZykEQBand {
public:
    enum Type : int32_t {
        kPeak = 8,
        kHighShelf = 9,
        kLowShelf = 12,
        kHighPass = 13,
        kLowPass = 14,
    };
    static constexpr float kMinQ = 0.01f;

    void setType(int32_t type) { m_type = type; }
    void setGain(float dB) { m_gain = dB; }
    void setFrequency(float hertz) { m_frequency = hertz; }
    void setQ(float q) { m_q = q; }
    void setOn(bool on) { m_on = on; }
    void setSampleRate(double rate) { m_sampleRate = rate; }
    // The fixed settings the EQ gives every band: a slope, a frequency limit in semitones and the
    // gain range in dB.
    void setFixedSettings(float slope, float range, float minGain, float maxGain);
    // Designs the coefficients from the settings and the rate (a rate of 0 or below passes the signal).
    void recompute();

    int32_t getType() const { return m_type; }
    float getGain() const { return m_gain; }
    float getFrequency() const { return m_frequency; }
    float getQ() const { return m_q; }
    bool isOn() const { return m_on; }
    double getSampleRate() const { return m_sampleRate; }
    float getMinGain() const { return m_minGain; }
    float getMaxGain() const { return m_maxGain; }
    const ZykBiquadCoefficients& coefficients() const { return m_coefficients; }

private:
    int32_t m_type = kPeak;
    float m_gain = 0.0f;
    float m_frequency = 1000.0f;
    float m_q = 1.0f;
    bool m_on = false;
    double m_sampleRate = 0.0;
    float m_slope = 0.33f;
    float m_range = 36.0f;
    float m_minGain = -24.0f;
    float m_maxGain = 24.0f;
    ZykBiquadCoefficients m_coefficients;
};
