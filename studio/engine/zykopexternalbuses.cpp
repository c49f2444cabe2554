#include "studio/engine/zykopexternalbuses.h"

#include "foundation/object/cmclassinfo.h"
#include "studio/kernels/optaudioprimitives.h"

CM_REGISTER_CLASS(ZykOpDispatcherBus, 1)
CM_REGISTER_CLASS(ZykOpReceiverBus, 1)

ZykOpDispatcherBus::ZykOpDispatcherBus(const char* name, const ASpeakerArrangement& arrangement)
    : ZykOpWexilOutputBus(name, true)
{
    configureArrangements(arrangement, arrangement);
    setExclusivePorts(true);
}

bool ZykOpDispatcherBus::prepare(ABufferPool* pool)
{
    const bool wired = ZykOperator::prepare(pool);
    (void)wirePins(pool);
    return wired;
}

bool ZykOpDispatcherBus::process()
{
    const OptAudioprimitives& dsp = OptAudioprimitives::instance();
    const int32_t channels = std::min(m_mainInputChannels, m_mainOutputChannels);
    for (int32_t i = 0; i < channels; ++i)
        if (outputWanted(0, i) && inputLive(0, i))
            dsp.copyWithGain(m_blockSize, inputBuffer(0, i), outputBuffer(0, i), 1.0f);
    return true;
}

ZykOpReceiverBus::ZykOpReceiverBus(const char* name, const ASpeakerArrangement& arrangement)
    : ZykOpWexilInputBus(name)
{
    configureArrangements(arrangement, arrangement);
    setExclusivePorts(true);
}

bool ZykOpReceiverBus::prepare(ABufferPool* pool)
{
    (void)pool;
    // No pool: the outputs are the capture buffers themselves.
    m_liveInput = wirePins(nullptr);
    for (int32_t j = 0; j < outputChannelCount(0); ++j) {
        float* buffer = j < inputChannelCount(0) ? inputBuffer(0, j) : silentBuffer();
        bool wanted = false;
        if (ZykSpeakerConnection* c = getOutputPin(0)->connectionAt(j); c && c->isConnected()) {
            wanted = c->getPeer()->isInputWanted(c->getPeerPin(), c->getPeerSpeaker());
            if (float* offered = c->getPeer()->offerInputBuffer(c->getPeerPin(), c->getPeerSpeaker()))
                buffer = offered;
        }
        setOutputEntry(0, j, buffer, wanted);
    }
    return true;
}

bool ZykOpReceiverBus::process()
{
    return m_liveInput;
}
