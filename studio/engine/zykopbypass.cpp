#include "studio/engine/zykopbypass.h"

#include <algorithm>

#include "foundation/object/cmclassinfo.h"
#include "studio/engine/abufferpool.h"
#include "studio/engine/zykopdelay.h"
#include "studio/engine/zykspeakerlists.h"
#include "studio/kernels/optaudioprimitives.h"

CM_REGISTER_CLASS(ZykOpBypass, 1)

ZykOpBypass::ZykOpBypass(const char* name, ZykOperator* plugin) : ZykOperator(name), m_plugin(plugin)
{
    if (!plugin)
        return;
    setInputPinCount(plugin->getInputPinCount());
    setOutputPinCount(plugin->getOutputPinCount());
    ASpeakerArrangement in(-1);
    ASpeakerArrangement out(-1);
    if (const ASpeakerArrangement* a = plugin->getInputArrangement(0))
        in.assign(*a);
    if (const ASpeakerArrangement* a = plugin->getOutputArrangement(0))
        out.assign(*a);
    // Common speakers first and in the same order on both sides, so channel i means one speaker.
    ASpeakerArrangement common(-1);
    ZykSpeakerLists::intersectionOf(in, out, common);
    m_commonChannels = common.getSpeakerCount();
    ASpeakerArrangement inOrdered(-1);
    ASpeakerArrangement outOrdered(-1);
    ZykSpeakerLists::unionOf(common, in, inOrdered);
    ZykSpeakerLists::unionOf(common, out, outOrdered);
    if (getInputPinCount() > 0)
        setInputArrangement(0, inOrdered);
    if (getOutputPinCount() > 0)
        setOutputArrangement(0, outOrdered);
    for (int32_t pin = 1; pin < getInputPinCount(); ++pin)
        setInputArrangement(pin, *plugin->getInputArrangement(pin));
    for (int32_t pin = 1; pin < getOutputPinCount(); ++pin)
        setOutputArrangement(pin, *plugin->getOutputArrangement(pin));
    m_blockSize = plugin->getBlockSize();
    setBypassDelay(plugin->getLatency());
}

ZykOpBypass::~ZykOpBypass()
{
    if (m_bypassDelay)
        removeChild(m_bypassDelay.get());
}

void ZykOpBypass::setBypassDelay(int32_t samples)
{
    if (samples <= 0) {
        if (m_bypassDelay) {
            removeChild(m_bypassDelay.get());
            m_bypassDelay.reset();
        }
        return;
    }
    if (m_bypassDelay) {
        m_bypassDelay->setDelay(samples);
        return;
    }
    ASpeakerArrangement common(-1);
    ZykSpeakerLists::intersectionOf(*getInputArrangement(0), *getOutputArrangement(0), common);
    if (common.getSpeakerCount() == 0)
        return;
    m_bypassDelay = std::make_unique<ZykOpDelay>("bypass delay", common, samples, m_blockSize);
    addChild(m_bypassDelay.get());
}

void ZykOpBypass::resume()
{
    ZykOperator::resume();
    if (!m_plugin)
        return;
    const int32_t current = m_bypassDelay ? m_bypassDelay->getDelay() : 0;
    const int32_t latency = m_plugin->getLatency();
    if (current != latency)
        setBypassDelay(latency);
}

bool ZykOpBypass::prepare(ABufferPool* pool)
{
    if (!m_plugin)
        return ZykOperator::prepare(pool);
    for (int32_t pin = 0; pin < getInputPinCount(); ++pin) {
        const ZykConnectionArrangement* own = getInputPin(pin);
        const ZykConnectionArrangement* theirs = m_plugin->getInputPin(pin);
        for (int32_t j = 0; j < own->getSpeakerCount(); ++j) {
            const int32_t k = theirs ? theirs->indexOf(own->speakerTypeAt(j)) : -1;
            if (k >= 0)
                setInputEntry(pin, j, m_plugin->inputBuffer(pin, k), m_plugin->inputLive(pin, k));
            else
                setInputEntry(pin, j, silentBuffer(), false);
        }
    }
    for (int32_t pin = 0; pin < getOutputPinCount(); ++pin) {
        const ZykConnectionArrangement* own = getOutputPin(pin);
        const ZykConnectionArrangement* theirs = m_plugin->getOutputPin(pin);
        for (int32_t j = 0; j < own->getSpeakerCount(); ++j) {
            const int32_t k = theirs ? theirs->indexOf(own->speakerTypeAt(j)) : -1;
            if (k >= 0)
                setOutputEntry(pin, j, m_plugin->outputBuffer(pin, k), m_plugin->outputWanted(pin, k));
            else
                setOutputEntry(pin, j, scratchBuffer(), false);
        }
    }
    m_copiedChannels = 0;
    for (int32_t i = 0; i < m_commonChannels; ++i)
        if (inputBuffer(0, i) != outputBuffer(0, i))
            ++m_copiedChannels;
    m_workBuffers.clear();
    for (int32_t i = 0; i < m_copiedChannels; ++i) {
        float* buffer = pool ? pool->take() : nullptr;
        m_workBuffers.push_back(buffer ? buffer : scratchBuffer());
    }
    if (m_bypassDelay) {
        const ZykConnectionArrangement* in = getInputPin(0);
        for (int32_t i = 0; i < m_commonChannels; ++i) {
            const int32_t type = in->speakerTypeAt(i);
            if (m_bypassDelay->getInputPin(0)->indexOf(type) < 0)
                continue;
            m_bypassDelay->setInputChannel(type, inputBuffer(0, i), inputLive(0, i));
            m_bypassDelay->setOutputChannel(type, inputBuffer(0, i), inputLive(0, i));
        }
    }
    return true;
}

bool ZykOpBypass::process()
{
    if (m_bypassDelay)
        m_bypassDelay->process();
    const OptAudioprimitives& dsp = OptAudioprimitives::instance();
    const int32_t common = std::min({m_commonChannels, m_mainInputChannels, m_mainOutputChannels});
    if (m_copiedChannels > 0) {
        // Every input is read before any output is written: an output may be another channel's input.
        int32_t next = 0;
        for (int32_t i = 0; i < common && next < m_copiedChannels; ++i) {
            if (inputBuffer(0, i) != outputBuffer(0, i) && outputWanted(0, i) && inputLive(0, i))
                dsp.copyFloats(m_blockSize, inputBuffer(0, i), m_workBuffers[static_cast<size_t>(next)]);
            if (inputBuffer(0, i) != outputBuffer(0, i) && outputWanted(0, i) && inputLive(0, i))
                ++next;
        }
        next = 0;
        for (int32_t i = 0; i < common; ++i) {
            if (inputBuffer(0, i) == outputBuffer(0, i) || !outputWanted(0, i))
                continue;
            if (inputLive(0, i) && next < m_copiedChannels)
                dsp.copyFloats(m_blockSize, m_workBuffers[static_cast<size_t>(next++)], outputBuffer(0, i));
            else
                dsp.fill(m_blockSize, outputBuffer(0, i), 0.0f);
        }
    }
    for (int32_t j = common; j < m_mainOutputChannels; ++j)
        if (outputWanted(0, j))
            dsp.fill(m_blockSize, outputBuffer(0, j), 0.0f);
    for (int32_t pin = 1; pin < getOutputPinCount(); ++pin)
        for (int32_t j = 0; j < outputChannelCount(pin); ++j)
            if (outputWanted(pin, j))
                dsp.fill(m_blockSize, outputBuffer(pin, j), 0.0f);
    return true;
}
