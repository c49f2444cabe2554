#include "studio/engine/zykopchannelpresplitter.h"

#include "foundation/object/cmclassinfo.h"
#include "studio/kernels/optchannelsplitter.h"

CM_REGISTER_CLASS(ZykOpChannelPreSplitter, 1)

void ZykOpChannelPreSplitter::resume()
{
    ZykOpChannelSplitter::resume();
    m_currentMainGain = m_targetMainGain.load(std::memory_order_acquire);
}

void ZykOpChannelPreSplitter::start()
{
    if (!m_enabled)
        return;
    ZykOpChannelSplitter::start();
    m_currentMainGain = m_targetMainGain.load(std::memory_order_acquire);
    if (m_muted.load(std::memory_order_acquire)) {
        m_currentMainGain = 0.0f;
        if (m_sendsFollowMute.load(std::memory_order_acquire))
            for (float& gain : m_currentGains)
                gain = 0.0f;
    }
}

bool ZykOpChannelPreSplitter::process()
{
    const bool changing = beginBlock();
    const bool muted = m_muted.load(std::memory_order_acquire);
    const bool followMute = muted && m_sendsFollowMute.load(std::memory_order_acquire);
    const float target = muted ? 0.0f : m_targetMainGain.load(std::memory_order_acquire);
    const float d = static_cast<float>(m_inverseSliceSize);
    const float step = (target - m_currentMainGain) * d;
    const OptChannelSplitter& splitter = OptChannelSplitter::instance();
    for (int32_t i = 0; i < m_mainInputChannels; ++i) {
        const int32_t taps = selectTaps(i, changing, followMute);
        if (!inputLive(0, i)) {
            clearChannel(i, taps);
            continue;
        }
        const bool wanted = outputWanted(0, i);
        if (!wanted && taps == 0)
            continue;
        float* out = wanted ? outputBuffer(0, i) : nullptr;
        // A main output that is not wanted must not be written: it may be the input itself.
        splitter.split(m_blockSize, m_sliceSize, inputBuffer(0, i), out, m_selectedBuffers,
                       m_selectedStarts, m_selectedSteps, taps, m_currentMainGain, step);
    }
    m_currentMainGain = target;
    closeBlock(changing, followMute);
    return true;
}
