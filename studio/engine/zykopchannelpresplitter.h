#pragma once

#include <atomic>

#include "studio/engine/zykopchannelsplitter.h"

// The tap before the fader, with the channel's mute: muting fades the main output (and, with
// sendsFollowMute, every running send) to silence within one slice; unmuting fades it back in.
class ZykOpChannelPreSplitter : public ZykOpChannelSplitter {
    CM_DECLARE_CLASS(ZykOpChannelPreSplitter, ZykOpChannelSplitter)
public:
    ZykOpChannelPreSplitter() : ZykOpChannelPreSplitter(nullptr, 0) {}
    ZykOpChannelPreSplitter(const char* name, int32_t sendCount) : ZykOpChannelSplitter(name, sendCount) {}
    ZykOpChannelPreSplitter(const ZykOpChannelPreSplitter& other)
        : ZykOpChannelSplitter(other), m_currentMainGain(other.m_currentMainGain)
    {
        m_targetMainGain.store(other.m_targetMainGain.load());
        m_muted.store(other.m_muted.load());
        m_sendsFollowMute.store(other.m_sendsFollowMute.load());
    }

    void resume() override;
    void start() override;
    bool process() override;

    // Any thread.
    void setTargetMainGain(float gain) { m_targetMainGain.store(gain, std::memory_order_release); }
    void setMuted(bool muted) { m_muted.store(muted, std::memory_order_release); }
    void setSendsFollowMute(bool follow) { m_sendsFollowMute.store(follow, std::memory_order_release); }
    float getCurrentMainGain() const { return m_currentMainGain; }

private:
    float m_currentMainGain = 1.0f;
    std::atomic<float> m_targetMainGain{1.0f};
    std::atomic<bool> m_muted{false};
    std::atomic<bool> m_sendsFollowMute{true};
};
