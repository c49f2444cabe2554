#include "studio/engine/zykopgainvu.h"

#include "foundation/object/cmclassinfo.h"
#include "studio/engine/zykspeakerlists.h"
#include "studio/kernels/optaudioprimitives.h"

CM_REGISTER_CLASS(ZykOpGainVu, 1)

bool ZykOpGainVu::configureArrangements(const ASpeakerArrangement& input, const ASpeakerArrangement& output)
{
    ASpeakerArrangement both(-1);
    ZykSpeakerLists::unionOf(input, output, both);
    if (ZykSpeakerLists::sameOrder(both, *getInputArrangement(0)))
        return true;
    setInputArrangement(0, both);
    setOutputArrangement(0, both);
    m_peaks.assign(static_cast<size_t>(both.getSpeakerCount()), 0.0f);
    return true;
}

bool ZykOpGainVu::process()
{
    const OptAudioprimitives& dsp = OptAudioprimitives::instance();
    const int32_t channels = std::min(m_mainInputChannels, m_mainOutputChannels);
    for (int32_t i = 0; i < channels; ++i) {
        if (!outputWanted(0, i))
            continue;
        float* in = inputBuffer(0, i);
        float* out = outputBuffer(0, i);
        const bool live = inputLive(0, i);
        if (m_metering && i < getPeakCount()) {
            if (live)
                dsp.copyWithGainAndPeak(m_blockSize, in, out, m_peaks[static_cast<size_t>(i)], m_gain);
            else if (in != out)
                dsp.fill(m_blockSize, out, 0.0f);
        } else if (m_gain != 1.0f) {
            if (live)
                dsp.copyWithGain(m_blockSize, in, out, m_gain);
            else if (in != out)
                dsp.fill(m_blockSize, out, 0.0f);
        } else if (in != out) {
            if (live)
                dsp.copyWithGain(m_blockSize, in, out, 1.0f);
            else
                dsp.fill(m_blockSize, out, 0.0f);
        }
    }
    return true;
}
