#include "studio/engine/zykprocesscontrolchannel.h"

#include <algorithm>

#include "foundation/object/cmclassinfo.h"
#include "foundation/thread/fthread.h"
#include "studio/engine/zykopchannelmerger.h"
#include "studio/engine/zykopchannelpresplitter.h"
#include "studio/engine/zykopdownmixpatcher.h"
#include "studio/engine/zykoppatcher.h"

CM_REGISTER_CLASS(ZykProcessControlChannel, 1)

ZykProcessControlChannel::ZykProcessControlChannel(const char* name, IZykMixerChannel* mixerChannel,
                                                   IZykSlotList* inserts, ZykOperator* outputTarget,
                                                   IZykSlotList* outputs, IZykSlotList* foldbacks)
    : ZykProcessChannel(name, mixerChannel, inserts, nullptr, nullptr, outputTarget, false, false, outputs, foldbacks),
      m_merger(std::make_unique<ZykOpChannelMerger>("listen/talkback merger")),
      m_mergerPatcher(std::make_unique<ZykOpPatcher>("merger patcher"))
{
    addChild(m_mergerPatcher.get());
    ZykOpPatcher* head = m_inputPatcher.get();
    linkBetween(m_mergerPatcher.get(), head, nextInChain(head));
    m_mergerPatcher->setPatchedNode(m_merger.get(), false, true);
    relinkAfter(m_mergerPatcher.get());
    orderChildren();
}

ZykProcessControlChannel::~ZykProcessControlChannel()
{
    for (ZykOpPatcher* stage : {static_cast<ZykOpPatcher*>(m_downmix.get()), m_mergerPatcher.get()})
        if (stage) {
            unlink(stage);
            removeChild(stage);
        }
}

void ZykProcessControlChannel::relinkAfter(ZykOpPatcher* stage)
{
    if (ZykOpPatcher* next = nextInChain(stage)) {
        const ASpeakerArrangement none(-1);
        next->applyDefaultRoutes(none, none, true);
        next->rebuild();
    }
}

ZykOpPatcher* ZykProcessControlChannel::getInsertChainStart() const
{
    if (m_downmix && m_downmixPosition == 1 && m_downmix->getLinkedOutputPatcher())
        return m_downmix.get();
    return m_mergerPatcher ? m_mergerPatcher.get() : ZykProcessChannel::getInsertChainStart();
}

void ZykProcessControlChannel::setClick(bool enabled, float gainLeft, float gainRight)
{
    m_merger->setClick(enabled, gainLeft, gainRight);
}

void ZykProcessControlChannel::setDownmixSource(ZykOperator* source, const ASpeakerArrangement& arrangement,
                                                int32_t position)
{
    const int32_t before = getLatency();
    if (source) {
        if (!m_downmix) {
            m_downmix = std::make_unique<ZykOpDownmixPatcher>("downmix patcher");
            addChild(m_downmix.get());
        } else {
            unlink(m_downmix.get());
        }
        m_downmixPosition = std::clamp(position, 0, 2);
        ZykOpPatcher* anchor = m_downmixPosition == 0   ? m_inputPatcher.get()
                               : m_downmixPosition == 1 ? m_mergerPatcher.get()
                                                        : m_postPatcher.get();
        linkBetween(m_downmix.get(), anchor, nextInChain(anchor));
        m_downmix->setPins(arrangement, arrangement);
        m_downmix->setPatchedNode(source, false, true);
        relinkAfter(m_downmix.get());
    } else if (m_downmix) {
        unlink(m_downmix.get());
        m_downmix->setPatchedNode(nullptr, false, true);
        removeChild(m_downmix.get());
        m_downmix.reset();
    }
    orderChildren();
    reprepare();
    rebuildIfLatencyChanged(before);
}

void ZykProcessControlChannel::clearDownmixTarget()
{
    if (!m_downmix)
        return;
    m_preSplitter->setMuted(true);
    // One block for the mute to reach the output.
    const int32_t wait = m_sampleRate > 0.0 && m_blockSize > 0
                             ? static_cast<int32_t>(double(m_blockSize) / m_sampleRate * 1000.0) + 1
                             : 50;
    Orvantide::threadSleep(wait);
    if (!beginEdit())
        return;
    m_editLatency = getLatency();
    m_downmix->setPatchedNode(nullptr, false, true);
    m_targetEditOpen = true;
}

void ZykProcessControlChannel::setDownmixTarget(ZykOperator* target)
{
    if (!m_downmix)
        return;
    if (target) {
        const ASpeakerArrangement none(-1);
        const ASpeakerArrangement* in = target->getInputArrangement(0);
        const ASpeakerArrangement* out = target->getOutputArrangement(0);
        m_downmix->setPins(in ? *in : none, out ? *out : none);
    }
    m_downmix->setPatchedNode(target, false, true);
    relinkAfter(m_downmix.get());
    reprepare();
    if (m_targetEditOpen) {
        m_targetEditOpen = false;
        endEdit();
    }
    rebuildIfLatencyChanged(m_editLatency);
    m_preSplitter->setMuted(m_muted);
}
