#include "studio/engine/zykopchannelpostsplitter.h"

#include "foundation/object/cmclassinfo.h"
#include "studio/kernels/optaudioprimitives.h"
#include "studio/kernels/optchannelsplitter.h"

CM_REGISTER_CLASS(ZykOpChannelPostSplitter, 1)

bool ZykOpChannelPostSplitter::configureArrangements(const ASpeakerArrangement& input, const ASpeakerArrangement& output)
{
    const int32_t before = m_mainInputChannels;
    ZykOpChannelSplitter::configureArrangements(input, output);
    if (before != m_mainInputChannels || m_meters.size() != static_cast<size_t>(m_mainInputChannels))
        m_meters.assign(static_cast<size_t>(m_mainInputChannels), 0.0f);
    return true;
}

void ZykOpChannelPostSplitter::setMetering(bool on)
{
    std::fill(m_meters.begin(), m_meters.end(), 0.0f);
    m_metering.store(on, std::memory_order_release);
}

bool ZykOpChannelPostSplitter::process()
{
    const bool changing = beginBlock();
    const bool metering = m_metering.load(std::memory_order_acquire);
    const OptChannelSplitter& splitter = OptChannelSplitter::instance();
    const OptAudioprimitives& dsp = OptAudioprimitives::instance();
    for (int32_t i = 0; i < m_mainInputChannels; ++i) {
        const int32_t taps = selectTaps(i, changing, false);
        if (!inputLive(0, i)) {
            clearChannel(i, taps);
            continue;
        }
        float* in = inputBuffer(0, i);
        float* out = outputBuffer(0, i);
        const bool wanted = outputWanted(0, i);
        if (metering && i < static_cast<int32_t>(m_meters.size())) {
            splitter.splitWithPeak(m_blockSize, m_sliceSize, in, wanted ? out : nullptr, m_selectedBuffers,
                                   m_selectedStarts, m_selectedSteps, taps,
                                   m_meters[static_cast<size_t>(i)]);
        } else if (taps > 0) {
            if (out == in || !wanted)
                splitter.splitInPlace(m_blockSize, m_sliceSize, in, m_selectedBuffers, m_selectedStarts,
                                      m_selectedSteps, taps);
            else
                splitter.split(m_blockSize, m_sliceSize, in, out, m_selectedBuffers, m_selectedStarts,
                               m_selectedSteps, taps, 1.0f, 0.0f);
        } else if (wanted && out != in) {
            dsp.copyWithGain(m_blockSize, in, out, 1.0f);
        }
    }
    closeBlock(changing, false);
    return true;
}
