#pragma once

#include <vector>

#include "studio/engine/zykoperator.h"

// Scales every channel by one gain and, with metering on, raises a peak per channel. In place a
// gain of exactly 1 costs nothing. Whoever reads the peaks resets them; the operator never lowers one.
// Configuration while suspended; gain and metering are set between blocks by the owner.
class ZykOpGainVu : public ZykOperator {
    CM_DECLARE_CLASS(ZykOpGainVu, ZykOperator)
public:
    explicit ZykOpGainVu(const char* name = nullptr) : ZykOperator(name) {}

    bool configureArrangements(const ASpeakerArrangement& input, const ASpeakerArrangement& output) override;
    bool isInputWanted(int32_t pin, int32_t speaker) override { return isOutputWanted(pin, speaker); }
    bool isOutputLive(int32_t pin, int32_t speaker) override { return isInputLive(pin, speaker); }
    bool process() override;

    void setGain(float gain) { m_gain = gain; }
    float getGain() const { return m_gain; }
    void setMetering(bool on) { m_metering = on; }
    bool isMetering() const { return m_metering; }
    float* getPeaks() { return m_peaks.data(); }
    int32_t getPeakCount() const { return static_cast<int32_t>(m_peaks.size()); }

private:
    float m_gain = 1.0f;
    std::vector<float> m_peaks;
    bool m_metering = false;
};
