#pragma once

#include <atomic>

#include "studio/engine/zykopchannelpostsplitter.h"

// The tap right after a channel's input, with the input gain and the input meter.
class ZykOpChannelInputSplitter : public ZykOpChannelPostSplitter {
    CM_DECLARE_CLASS(ZykOpChannelInputSplitter, ZykOpChannelPostSplitter)
public:
    ZykOpChannelInputSplitter() : ZykOpChannelInputSplitter(nullptr, 0) {}
    ZykOpChannelInputSplitter(const char* name, int32_t sendCount) : ZykOpChannelPostSplitter(name, sendCount) {}
    ZykOpChannelInputSplitter(const ZykOpChannelInputSplitter& other)
        : ZykOpChannelPostSplitter(other), m_currentGain(other.m_currentGain)
    {
        m_targetGain.store(other.m_targetGain.load());
    }

    void resume() override;
    void start() override;
    bool process() override;

    // Any thread.
    void setTargetGain(float gain) { m_targetGain.store(gain, std::memory_order_release); }
    float getCurrentGain() const { return m_currentGain; }

private:
    float m_currentGain = 1.0f;
    std::atomic<float> m_targetGain{1.0f};
};
