#pragma once

#include <atomic>
#include <vector>

#include "studio/engine/zykopwexilbus.h"

// Adds the block of its one source (the output channel's main patcher) into the driver's output
// buffers, which the driver layer clears before each block. The first block after processing starts
// fades in over one slice, the last one fades out, so starting and stopping never click. When the
// owning channel switches it on, the metronome click is added too, faded with the block.
class ZykOpWexilOutputBus : public ZykOpWexilBus {
    CM_DECLARE_CLASS(ZykOpWexilOutputBus, ZykOpWexilBus)
public:
    explicit ZykOpWexilOutputBus(const char* name = nullptr, bool childBusesOnChannel = false)
        : ZykOpWexilBus(name, kDriverOutput), m_childBusesOnChannel(childBusesOnChannel)
    {
    }
    // Fades start afresh: a copy has played no block.
    ZykOpWexilOutputBus(const ZykOpWexilOutputBus& other)
        : ZykOpWexilBus(other), m_childBusesOnChannel(other.m_childBusesOnChannel)
    {
        m_clickGainLeft.store(other.m_clickGainLeft.load());
        m_clickGainRight.store(other.m_clickGainRight.load());
        m_clickEnabled.store(other.m_clickEnabled.load());
    }

    bool prepare(ABufferPool* pool) override;
    bool process() override;
    void firstBlock() override { m_fadeInPending = true; }
    void lastBlock() override { m_fadeOutPending = true; }
    ZykProcessChannel* getOwningChannel() override;
    // With child buses on the channel, these act on the input operator of the owning channel.
    int32_t getChildBusCount() override;
    ZykOpBus* getChildBus(int32_t index) override;
    ZykOpBus* createChildBus(const char* name, const ASpeakerArrangement& arrangement) override;
    void removeChildBus(ZykOpBus* bus) override;

    void setClick(bool enabled, float gainLeft, float gainRight)
    {
        // Any thread: the next block reads them.
        m_clickGainLeft.store(gainLeft, std::memory_order_release);
        m_clickGainRight.store(gainRight, std::memory_order_release);
        m_clickEnabled.store(enabled, std::memory_order_release);
    }
    bool isFadeInPending() const { return m_fadeInPending; }
    bool isFadeOutPending() const { return m_fadeOutPending; }

private:
    // The owning channel's input operator; null without one.
    ZykOpBus* channelInput();

    std::vector<float*> m_fadeBuffers;
    std::atomic<float> m_clickGainLeft{1.0f};
    std::atomic<float> m_clickGainRight{1.0f};
    std::atomic<bool> m_clickEnabled{false};
    bool m_childBusesOnChannel = false;
    bool m_fadeInPending = false;
    bool m_fadeOutPending = false;
};
