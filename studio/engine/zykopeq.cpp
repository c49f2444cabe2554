#include "studio/engine/zykopeq.h"

#include "foundation/object/cmclassinfo.h"
#include "studio/engine/zykspeakerlists.h"
#include "studio/kernels/optaudioprimitives.h"

CM_REGISTER_CLASS(ZykOpEQ, 1)

ZykOpEQ::ZykOpEQ(const char* name) : ZykOperator(name)
{
    resetBands();
}

void ZykOpEQ::resetBands()
{
    struct Default {
        int32_t type;
        float frequency;
        float q;
    };
    static constexpr Default kDefaults[kBands] = {
        {ZykEQBand::kLowShelf, 100.0f, 0.5871503f},
        {ZykEQBand::kPeak, 800.0f, 0.018783292f},
        {ZykEQBand::kPeak, 2000.0f, 0.018783292f},
        {ZykEQBand::kHighShelf, 12000.0f, 0.5871503f},
    };
    for (int32_t i = 0; i < kBands; ++i) {
        ZykEQBand& band = m_bands[static_cast<size_t>(i)];
        band.setType(kDefaults[i].type);
        band.setFrequency(kDefaults[i].frequency);
        band.setQ(kDefaults[i].q);
        band.setGain(0.0f);
        band.setOn(false);
        band.setFixedSettings(0.33f, 36.0f, -24.0f, 24.0f);
        band.setSampleRate(m_sampleRate);
        band.recompute();
    }
    m_bypassed = false;
}

bool ZykOpEQ::configureArrangements(const ASpeakerArrangement& input, const ASpeakerArrangement& output)
{
    ASpeakerArrangement both(-1);
    ZykSpeakerLists::unionOf(input, output, both);
    const ASpeakerArrangement* current = getInputArrangement(0);
    if (!current || current->differsFrom(both) || getOutputArrangement(0)->differsFrom(both)) {
        setInputArrangement(0, both);
        setOutputArrangement(0, both);
        m_channelStates.assign(static_cast<size_t>(both.getSpeakerCount()), ChannelState{});
    }
    return true;
}

const ZykOpEQ::ChannelState* ZykOpEQ::getChannelState(int32_t channel) const
{
    return channel >= 0 && channel < static_cast<int32_t>(m_channelStates.size())
               ? &m_channelStates[static_cast<size_t>(channel)]
               : nullptr;
}

void ZykOpEQ::clearBandMemory(int32_t band)
{
    for (ChannelState& state : m_channelStates)
        state[static_cast<size_t>(band)].clear();
}

void ZykOpEQ::clearMemory()
{
    for (ChannelState& state : m_channelStates)
        for (ZykBiquadState& s : state)
            s.clear();
}

bool ZykOpEQ::anyBandOn() const
{
    for (const ZykEQBand& band : m_bands)
        if (band.isOn())
            return true;
    return false;
}

void ZykOpEQ::setParameter(float value, int32_t tag)
{
    if (tag == kTagLevel) {
        m_level = value;
        return;
    }
    if (tag == kTagBypass) {
        const bool on = value > 0.0f;
        if (on && !m_bypassed)
            clearMemory();
        m_bypassed = on;
        return;
    }
    if (tag < kTagBandOn || tag >= kTagBandQ + kBands)
        return;
    const int32_t group = (tag - kTagBandOn) / kBands;
    const int32_t index = (tag - kTagBandOn) % kBands;
    ZykEQBand& band = m_bands[static_cast<size_t>(index)];
    switch (group) {
    case 0: {
        const bool on = value > 0.0f;
        if (on != band.isOn())
            clearBandMemory(index);
        band.setOn(on);
        break;
    }
    case 1:
        band.setType(static_cast<int32_t>(value));
        clearBandMemory(index);
        break;
    case 2:
        band.setGain(value);
        break;
    case 3:
        band.setFrequency(value);
        break;
    default:
        band.setQ(value);
        break;
    }
    band.recompute();
}

bool ZykOpEQ::setBand(int32_t index, int32_t type, bool on, float gain, float frequency, float q)
{
    if (index < 0 || index >= kBands)
        return false;
    clearBandMemory(index);
    ZykEQBand& band = m_bands[static_cast<size_t>(index)];
    band.setType(type);
    band.setOn(on);
    band.setGain(gain);
    band.setFrequency(frequency);
    band.setQ(q);
    return true;
}

void ZykOpEQ::updateBand(int32_t index)
{
    for (int32_t i = 0; i < kBands; ++i)
        if (index == -1 || index == i) {
            m_bands[static_cast<size_t>(i)].setSampleRate(m_sampleRate);
            m_bands[static_cast<size_t>(i)].recompute();
        }
}

void ZykOpEQ::start()
{
    if (m_enabled)
        clearMemory();
    ZykOperator::start();
}

void ZykOpEQ::resume()
{
    ZykOperator::resume();
    updateBand(-1);
}

void ZykOpEQ::markChanged(int32_t bit)
{
    (void)bit;
    m_changed = true;
}

bool ZykOpEQ::takeChanged(int32_t bit)
{
    (void)bit;
    const bool changed = m_changed;
    m_changed = false;
    return changed;
}

bool ZykOpEQ::isInputWanted(int32_t pin, int32_t speaker)
{
    (void)pin;
    ZykSpeakerConnection* c = outputConnection(0, speaker);
    return c && c->isConnected() && c->getPeer()->isInputWanted(c->getPeerPin(), c->getPeerSpeaker());
}

bool ZykOpEQ::isOutputLive(int32_t pin, int32_t speaker)
{
    (void)pin;
    ZykSpeakerConnection* c = inputConnection(0, speaker);
    return c && c->isConnected() && c->getPeer()->isOutputLive(c->getPeerPin(), c->getPeerSpeaker());
}

bool ZykOpEQ::process()
{
    const OptAudioprimitives& dsp = OptAudioprimitives::instance();
    const int32_t channels = std::min(m_mainInputChannels, m_mainOutputChannels);
    if (m_bypassed || !anyBandOn()) {
        for (int32_t c = 0; c < m_mainOutputChannels; ++c) {
            float* out = outputBuffer(0, c);
            const float* in = c < m_mainInputChannels ? inputBuffer(0, c) : silentBuffer();
            if (in == out || !outputWanted(0, c))
                continue;
            if (c < m_mainInputChannels && inputLive(0, c))
                dsp.copyFloats(m_blockSize, in, out);
            else
                dsp.fill(m_blockSize, out, 0.0f);
        }
        return true;
    }
    const int32_t states = std::min(channels, static_cast<int32_t>(m_channelStates.size()));
    for (int32_t c = 0; c < states; ++c) {
        if (!outputWanted(0, c))
            continue;
        float* out = outputBuffer(0, c);
        if (!inputLive(0, c)) {
            dsp.fill(m_blockSize, out, 0.0f);
            continue;
        }
        ChannelState& state = m_channelStates[static_cast<size_t>(c)];
        const float* source = inputBuffer(0, c);
        bool finite = true;
        for (int32_t b = 0; b < kBands; ++b) {
            const ZykEQBand& band = m_bands[static_cast<size_t>(b)];
            if (!band.isOn())
                continue;
            zykBiquad(m_blockSize, source, out, band.coefficients(), state[static_cast<size_t>(b)]);
            finite = finite && state[static_cast<size_t>(b)].isFinite();
            source = out;
        }
        if (!finite) {
            for (ZykBiquadState& s : state)
                s.clear();
            dsp.fill(m_blockSize, out, 0.0f);
        }
    }
    return true;
}
