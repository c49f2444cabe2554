#include "studio/engine/zykopwexiloutputbus.h"

#include "foundation/object/cmclassinfo.h"
#include "studio/engine/abufferpool.h"
#include "studio/engine/zykaudioclick.h"
#include "studio/engine/zykopoutputpatcher.h"
#include "studio/engine/zykprocesschannel.h"
#include "studio/kernels/optaudioprimitives.h"
#include "studio/kernels/optchannelsplitter.h"

CM_REGISTER_CLASS(ZykOpWexilOutputBus, 1)

bool ZykOpWexilOutputBus::prepare(ABufferPool* pool)
{
    (void)wirePins(pool);
    m_fadeBuffers.clear();
    for (int32_t k = 0; k < outputChannelCount(0); ++k) {
        float* buffer = pool ? pool->take() : nullptr;
        m_fadeBuffers.push_back(buffer ? buffer : scratchBuffer());
    }
    if (ZykAudioClick* click = ZykAudioClick::getInstance())
        click->setSampleRate(m_sampleRate);
    return true;
}

ZykProcessChannel* ZykOpWexilOutputBus::getOwningChannel()
{
    ZykOperator* first = getSource(0);
    ZykProcessUnit* unit = first ? first->getProcessUnit() : nullptr;
    return unit && unit->isA(ZykProcessChannel::kClassName) ? static_cast<ZykProcessChannel*>(unit) : nullptr;
}

ZykOpBus* ZykOpWexilOutputBus::channelInput()
{
    ZykProcessChannel* channel = getOwningChannel();
    return channel ? channel->getInputOperator() : nullptr;
}

int32_t ZykOpWexilOutputBus::getChildBusCount()
{
    if (!m_childBusesOnChannel)
        return ZykOpWexilBus::getChildBusCount();
    ZykOpBus* input = channelInput();
    return input ? input->getChildBusCount() : 0;
}

ZykOpBus* ZykOpWexilOutputBus::getChildBus(int32_t index)
{
    if (!m_childBusesOnChannel)
        return ZykOpWexilBus::getChildBus(index);
    ZykOpBus* input = channelInput();
    return input ? input->getChildBus(index) : nullptr;
}

ZykOpBus* ZykOpWexilOutputBus::createChildBus(const char* name, const ASpeakerArrangement& arrangement)
{
    if (!m_childBusesOnChannel)
        return ZykOpWexilBus::createChildBus(name, arrangement);
    ZykOpBus* input = channelInput();
    ZykOpBus* child = input ? input->createChildBus(name, arrangement) : nullptr;
    if (child)
        getOwningChannel()->reprepare();
    return child;
}

void ZykOpWexilOutputBus::removeChildBus(ZykOpBus* bus)
{
    if (!m_childBusesOnChannel) {
        ZykOpWexilBus::removeChildBus(bus);
        return;
    }
    if (ZykOpBus* input = channelInput())
        input->removeChildBus(bus);
}

bool ZykOpWexilOutputBus::process()
{
    const OptAudioprimitives& dsp = OptAudioprimitives::instance();
    const int32_t channels = std::min(outputChannelCount(0), static_cast<int32_t>(m_fadeBuffers.size()));
    const bool fading = m_fadeInPending || m_fadeOutPending;
    if (fading)
        for (int32_t k = 0; k < channels; ++k)
            dsp.fill(m_blockSize, m_fadeBuffers[static_cast<size_t>(k)], 0.0f);

    bool taken = false;
    ZykOpOutputPatcher* source = m_sourcePatchers.empty() ? nullptr : m_sourcePatchers.front();
    if (source && source->selectBlock(getBlockPosition())) {
        float** table = source->outputTableOfSet(source->getSelectedSet(), 0);
        const uint8_t* carries = source->outputWantedFlags(0);
        const int32_t usable = table && carries ? std::min(channels, source->outputChannelCount(0)) : 0;
        for (int32_t k = 0; k < usable; ++k) {
            if (!outputWanted(0, k) || !carries[k])
                continue;
            if (fading)
                dsp.copyFloats(m_blockSize, table[k], m_fadeBuffers[static_cast<size_t>(k)]);
            else
                dsp.mixWithGain(m_blockSize, table[k], outputBuffer(0, k), 1.0f);
        }
        source->consumeBlock();
        taken = true;
    }

    if (m_clickEnabled.load(std::memory_order_acquire) && channels > 0) {
        if (ZykAudioClick* click = ZykAudioClick::getInstance()) {
            float* left = fading ? m_fadeBuffers[0] : outputBuffer(0, 0);
            float* right = channels < 2 ? nullptr : (fading ? m_fadeBuffers[1] : outputBuffer(0, 1));
            click->renderFor(*this, left, right, m_clickGainLeft.load(std::memory_order_acquire),
                             m_clickGainRight.load(std::memory_order_acquire));
        }
    }

    if (fading) {
        const OptChannelSplitter& ramp = OptChannelSplitter::instance();
        const float step = m_sliceSize > 0 ? float(1.0 / m_sliceSize) : 1.0f;
        const float start = m_fadeOutPending ? 1.0f : 0.0f;
        const float signedStep = m_fadeOutPending ? -step : step;
        const int32_t rampLength = m_sliceSize > 0 ? m_sliceSize : 1;
        for (int32_t k = 0; k < channels; ++k) {
            if (!outputWanted(0, k))
                continue;
            float* fade = m_fadeBuffers[static_cast<size_t>(k)];
            ramp.rampCopy(m_blockSize, rampLength, fade, fade, start, signedStep);
            dsp.mixWithGain(m_blockSize, fade, outputBuffer(0, k), 1.0f);
        }
        if (m_fadeOutPending)
            m_fadeOutPending = false;
        else
            m_fadeInPending = false;
    }
    return taken;
}
