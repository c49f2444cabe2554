#include "studio/engine/zykopwexilinputbus.h"

#include "foundation/object/cmclassinfo.h"
#include "studio/engine/zykopoutputsplitterpatcher.h"
#include "studio/engine/zykprocesschannel.h"
#include "studio/engine/zykwexilbuspin.h"
#include "studio/kernels/optaudioprimitives.h"

CM_REGISTER_CLASS(ZykOpWexilInputBus, 1)

bool ZykOpWexilInputBus::prepare(ABufferPool* pool)
{
    m_hasLiveInput = wirePins(pool);
    return true;
}

bool ZykOpWexilInputBus::process()
{
    if (!m_enabled)
        return false;
    const OptAudioprimitives& dsp = OptAudioprimitives::instance();
    const int32_t channels = std::min(m_mainInputChannels, m_mainOutputChannels);
    for (int32_t i = 0; i < channels; ++i)
        if (inputLive(0, i) && outputWanted(0, i))
            dsp.copyWithGain(m_blockSize, inputBuffer(0, i), outputBuffer(0, i), 1.0f);
    return m_hasLiveInput;
}

bool ZykOpWexilInputBus::isOutputLive(int32_t pin, int32_t speaker)
{
    (void)pin;
    ZykWexilBusPin* p = findPinBySpeaker(speaker);
    return p && p->getConnectionCount() > 0;
}

ZykProcessChannel* ZykOpWexilInputBus::getOwningChannel()
{
    ZykProcessUnit* unit = getProcessUnit();
    return unit && unit->isA(ZykProcessChannel::kClassName) ? static_cast<ZykProcessChannel*>(unit) : nullptr;
}

ZykOpBus* ZykOpWexilInputBus::targetBus()
{
    ZykProcessChannel* channel = getOwningChannel();
    return channel ? channel->getOutputBus() : nullptr;
}

int32_t ZykOpWexilInputBus::getChildBusCount()
{
    ZykOpBus* target = targetBus();
    return target ? target->getChildBusCount() : 0;
}

ZykOpBus* ZykOpWexilInputBus::getChildBus(int32_t index)
{
    ZykOpBus* target = targetBus();
    return target ? target->getChildBus(index) : nullptr;
}

ZykOpBus* ZykOpWexilInputBus::createChildBus(const char* name, const ASpeakerArrangement& arrangement)
{
    ZykOpBus* target = targetBus();
    if (!target || !target->isA("ZykOpRecorder"))
        return nullptr;
    ZykOpBus* child = target->createChildBus(name, arrangement);
    if (child)
        getOwningChannel()->reprepare();
    return child;
}

void ZykOpWexilInputBus::removeChildBus(ZykOpBus* bus)
{
    if (ZykOpBus* target = targetBus())
        target->removeChildBus(bus);
}
