#pragma once

#include <vector>

#include "studio/engine/zykopwexilbus.h"

// Adds the block of its one source (the output channel's main patcher) into the driver's output
// buffers, which the driver layer clears before each block. The first block after processing starts
// fades in over one slice, the last one fades out, so starting and stopping never click.
class ZykOpWexilOutputBus : public ZykOpWexilBus {
    CM_DECLARE_CLASS(ZykOpWexilOutputBus, ZykOpWexilBus)
public:
    explicit ZykOpWexilOutputBus(const char* name = nullptr, bool childBusesOnChannel = false)
        : ZykOpWexilBus(name, kDriverOutput), m_childBusesOnChannel(childBusesOnChannel)
    {
    }

    bool prepare(ABufferPool* pool) override;
    bool process() override;
    void firstBlock() override { m_fadeInPending = true; }
    void lastBlock() override { m_fadeOutPending = true; }
    ZykProcessUnit* getOwningChannel() override;

    void setClick(bool enabled, float gainLeft, float gainRight)
    {
        m_clickEnabled = enabled;
        m_clickGainLeft = gainLeft;
        m_clickGainRight = gainRight;
    }
    bool isFadeInPending() const { return m_fadeInPending; }
    bool isFadeOutPending() const { return m_fadeOutPending; }

private:
    std::vector<float*> m_fadeBuffers;
    float m_clickGainLeft = 1.0f;
    float m_clickGainRight = 1.0f;
    bool m_clickEnabled = false;
    bool m_childBusesOnChannel = false;
    bool m_fadeInPending = false;
    bool m_fadeOutPending = false;
};
