#include "studio/engine/zykopchannelinputsplitter.h"

#include "foundation/object/cmclassinfo.h"
#include "studio/kernels/optaudioprimitives.h"
#include "studio/kernels/optchannelsplitter.h"

CM_REGISTER_CLASS(ZykOpChannelInputSplitter, 1)

void ZykOpChannelInputSplitter::resume()
{
    ZykOpChannelPostSplitter::resume();
    m_currentGain = m_targetGain.load(std::memory_order_acquire);
}

void ZykOpChannelInputSplitter::start()
{
    if (!m_enabled)
        return;
    ZykOpChannelPostSplitter::start();
    m_currentGain = m_targetGain.load(std::memory_order_acquire);
}

bool ZykOpChannelInputSplitter::process()
{
    const bool changing = beginBlock();
    const bool metering = m_metering.load(std::memory_order_acquire);
    const float target = m_targetGain.load(std::memory_order_acquire);
    const float step = (target - m_currentGain) * static_cast<float>(m_inverseSliceSize);
    const bool scaled = m_currentGain != 1.0f || step != 0.0f;
    // At unity gain, with no send running and nothing to meter, a block whose outputs are all in
    // place writes nothing; once one such block has seen that, the next skip the channel loop.
    bool inPlace = !changing && !metering && !scaled;
    if (inPlace && m_mainInPlace) {
        m_currentGain = target;
        return true;
    }
    const OptChannelSplitter& splitter = OptChannelSplitter::instance();
    const OptAudioprimitives& dsp = OptAudioprimitives::instance();
    for (int32_t i = 0; i < m_mainInputChannels; ++i) {
        const int32_t taps = selectTaps(i, changing, false);
        float* in = inputBuffer(0, i);
        float* out = outputBuffer(0, i);
        const bool wanted = outputWanted(0, i);
        if (wanted && out != in)
            inPlace = false;
        if (!inputLive(0, i)) {
            clearChannel(i, taps);
            continue;
        }
        if (metering && i < static_cast<int32_t>(m_meters.size()))
            dsp.copyWithGainAndPeak(m_blockSize, in, in, m_meters[static_cast<size_t>(i)], 1.0f);
        if (scaled || taps > 0 || (wanted && out != in))
            splitter.split(m_blockSize, m_sliceSize, in, wanted ? out : nullptr, m_selectedBuffers,
                           m_selectedStarts, m_selectedSteps, taps, m_currentGain, step);
    }
    m_mainInPlace = inPlace;
    m_currentGain = target;
    closeBlock(changing, false);
    return true;
}
