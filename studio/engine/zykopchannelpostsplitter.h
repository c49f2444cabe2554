#pragma once

#include <atomic>
#include <vector>

#include "studio/engine/zykopchannelsplitter.h"

// The tap after the fader: passes the signal unscaled, feeds the post-fader sends and, with metering
// on, raises a peak per channel (the reader resets the peaks).
class ZykOpChannelPostSplitter : public ZykOpChannelSplitter {
    CM_DECLARE_CLASS(ZykOpChannelPostSplitter, ZykOpChannelSplitter)
public:
    ZykOpChannelPostSplitter() : ZykOpChannelPostSplitter(nullptr, 0) {}
    ZykOpChannelPostSplitter(const char* name, int32_t sendCount) : ZykOpChannelSplitter(name, sendCount) {}
    // The copy's peaks start cleared.
    ZykOpChannelPostSplitter(const ZykOpChannelPostSplitter& other)
        : ZykOpChannelSplitter(other), m_meters(other.m_meters.size(), 0.0f)
    {
        m_metering.store(other.m_metering.load());
    }

    bool configureArrangements(const ASpeakerArrangement& input, const ASpeakerArrangement& output) override;
    bool process() override;

    // Clears the peaks and switches metering.
    void setMetering(bool on);
    bool isMetering() const { return m_metering.load(std::memory_order_acquire); }
    const float* getMeters() const { return m_meters.data(); }

protected:
    std::vector<float> m_meters;
    std::atomic<bool> m_metering{false};
};
