#include "studio/engine/zykprocesschannel.h"

#include <algorithm>
#include <climits>
#include <iterator>

#include "foundation/object/cmclassinfo.h"
#include "studio/engine/izykchannelslot.h"
#include "studio/engine/zykenginestartup.h"
#include "studio/engine/zykopbus.h"
#include "studio/engine/zykopchannelinputsplitter.h"
#include "studio/engine/zykopchannelpostsplitter.h"
#include "studio/engine/zykopchannelpresplitter.h"
#include "studio/engine/zykopeffect.h"
#include "studio/engine/zykopoutputsplitterpatcher.h"
#include "studio/engine/zykoppatcher.h"
#include "studio/engine/zykopwexiloutputbus.h"
#include "studio/engine/zykprocessroot.h"

CM_REGISTER_CLASS(ZykProcessChannel, 1)

ZykProcessChannel::ZykProcessChannel(const char* name, IZykMixerChannel* mixerChannel, int32_t sendCount)
    : ZykProcessChannel(name, mixerChannel, sendCount, 0)
{
}

ZykProcessChannel::ZykProcessChannel(const char* name, IZykMixerChannel* mixerChannel, int32_t sendCount,
                                     int32_t inputTaps)
    : ZykProcessUnit(name), m_mixerChannel(mixerChannel), m_sendCount(sendCount < 0 ? 0 : sendCount),
      m_inputSplitter(std::make_unique<ZykOpChannelInputSplitter>("input splitter", m_sendCount + inputTaps)),
      m_preSplitter(std::make_unique<ZykOpChannelPreSplitter>("pre splitter", m_sendCount)),
      m_postSplitter(std::make_unique<ZykOpChannelPostSplitter>("post splitter", m_sendCount)),
      m_inputPatcher(std::make_unique<ZykOpPatcher>("input splitter patcher")),
      m_prePatcher(std::make_unique<ZykOpPatcher>("pre splitter patcher")),
      m_postPatcher(std::make_unique<ZykOpPatcher>("post splitter patcher")),
      m_mainOutput(std::make_unique<ZykOpOutputSplitterPatcher>("main output patcher"))
{
    m_sendPatchers.resize(static_cast<size_t>(m_sendCount));
    // The unit runs its children in order; each patcher runs the splitter patched into it.
    addChild(m_inputSplitter.get());
    addChild(m_inputPatcher.get());
    addChild(m_prePatcher.get());
    addChild(m_postPatcher.get());
    addChild(m_mainOutput.get());
    ZykOpPatcher* chain[] = {m_inputPatcher.get(), m_prePatcher.get(), m_postPatcher.get(), m_mainOutput.get()};
    for (size_t i = 1; i < std::size(chain); ++i) {
        chain[i - 1]->setBypassPatcher(chain[i]);
        chain[i]->setLinkedOutputPatcher(chain[i - 1]);
    }
    m_prePatcher->setPatchedNode(m_preSplitter.get(), false, true);
    m_postPatcher->setPatchedNode(m_postSplitter.get(), false, true);
}

ZykProcessChannel::~ZykProcessChannel()
{
    detachSlots();
    for (int32_t i = 0; i < m_sendCount; ++i)
        setSend(i, nullptr, false);
    // Downstream first: resetting a patcher releases the splitters its upstream partner made for it.
    m_mainOutput->resetPatch();
    m_postPatcher->resetPatch();
    m_prePatcher->resetPatch();
    m_inputPatcher->resetPatch();
    if (m_inputOperator)
        removeChild(m_inputOperator);
    m_inputOperator = nullptr;
}

void ZykProcessChannel::childRemoved(ZykProcessNode* node)
{
    if (node == m_inputOperator) {
        m_inputOperator = nullptr;
        m_timeOffsetValid = false;
    }
}

int64_t ZykProcessChannel::getTimeOffset(ZykOperator* source)
{
    (void)source;
    // A routing loop would ask this channel again while it collects: that path adds nothing.
    if (m_collectingTimeOffset)
        return 0;
    if (!m_timeOffsetValid) {
        m_collectingTimeOffset = true;
        m_timeOffset = m_inputOperator ? m_inputOperator->collectTimeOffset() : 0;
        // What the chain's own patched nodes hold back is already on this path.
        for (ZykOpPatcher* p : {m_inputPatcher.get(), m_prePatcher.get(), m_postPatcher.get(),
                                static_cast<ZykOpPatcher*>(m_mainOutput.get())})
            m_timeOffset += p->getLatency();
        m_collectingTimeOffset = false;
        m_timeOffsetValid = true;
    }
    return m_timeOffset;
}

void ZykProcessChannel::resume()
{
    m_timeOffsetValid = false;
    ZykProcessUnit::resume();
}

ZykOpChannelSplitter* ZykProcessChannel::splitter(int32_t which) const
{
    switch (which) {
    case 0:
        return m_inputSplitter.get();
    case 1:
        return m_preSplitter.get();
    case 2:
        return m_postSplitter.get();
    default:
        return nullptr;
    }
}

const ASpeakerArrangement* ZykProcessChannel::getArrangement() const
{
    return m_inputSplitter->getInputArrangement(0);
}

void ZykProcessChannel::configureArrangement(const ASpeakerArrangement& arrangement)
{
    m_inputSplitter->configureArrangements(arrangement, arrangement);
    for (ZykOpPatcher* p = m_inputPatcher.get(); p && p != m_mainOutput.get(); p = nextInChain(p))
        p->setPatchArrangement(arrangement, false);
    // Patching again configures each patched node with its neighbours' speakers and returns the
    // routes around it to the defaults.
    for (ZykOpPatcher* p = nextInChain(m_inputPatcher.get()); p && p != m_mainOutput.get(); p = nextInChain(p))
        p->setPatchedNode(p->getPatchedNode(), false, true);
    dropFreezeBypass();
    m_timeOffsetValid = false;
    wireChain();
    // A tap connected before the channel had speakers made its routes from none: they are made
    // again from the splitter's speakers now.
    const ASpeakerArrangement none(-1);
    for (ZykOpChannelSplitter* s : {static_cast<ZykOpChannelSplitter*>(m_inputSplitter.get()),
                                    static_cast<ZykOpChannelSplitter*>(m_preSplitter.get()),
                                    static_cast<ZykOpChannelSplitter*>(m_postSplitter.get()),
                                    static_cast<ZykOpChannelSplitter*>(m_outputSplitter.get())})
        for (int32_t i = 0; s && i < s->getSendCount(); ++i)
            if (ZykOpOutputPatcher* p = s->getSendPatcher(i)) {
                p->applyDefaultRoutes(none, none, true);
                p->rebuild();
            }
}

void ZykProcessChannel::wireChain()
{
    const ASpeakerArrangement& chain = *getArrangement();
    m_inputSplitter->disconnectInputPin(0);
    if (m_inputOperator)
        for (int32_t t : chain.types())
            if (m_inputOperator->getOutputArrangement(0)->hasSpeaker(t))
                m_inputSplitter->connectInput(m_inputOperator, 0, t, 0, t);
    // The first patcher has no partner upstream: its routes name the input splitter itself.
    for (int32_t t : m_inputPatcher->getInputArrangement(0)->types())
        if (auto* routes = m_inputPatcher->getInputRoutes(t))
            routes->clear();
    for (int32_t t : chain.types())
        m_inputPatcher->addInputRoute(t, m_inputSplitter.get(), 0, t);
    for (ZykOpPatcher* p = m_inputPatcher.get(); p && p != m_mainOutput.get(); p = nextInChain(p))
        p->rebuild();
    // The main output patcher takes the output bus's speakers; the chain feeds those it has.
    const ASpeakerArrangement none(-1);
    m_mainOutput->applyDefaultRoutes(none, none, true);
    m_mainOutput->rebuild();
}

void ZykProcessChannel::setInputOperator(ZykOpBus* bus)
{
    if (bus == m_inputOperator)
        return;
    if (m_inputOperator)
        removeChild(m_inputOperator);
    m_inputOperator = bus;
    if (bus) {
        // The input bus sums its sources before the chain reads it: it runs first.
        addChild(bus);
        m_children.erase(std::find(m_children.begin(), m_children.end(), bus));
        m_children.insert(m_children.begin(), bus);
    }
    m_timeOffsetValid = false;
    wireChain();
    orderChildren();
    requestGraphRebuild();
}

void ZykProcessChannel::setOutputBus(ZykOpBus* bus)
{
    if (bus == m_mainOutput->getAttachedBus())
        return;
    if (ZykOpBus* former = m_mainOutput->getAttachedBus();
        former && former->isA(ZykOpWexilOutputBus::kClassName))
        static_cast<ZykOpWexilOutputBus*>(former)->setClick(false, 1.0f, 1.0f);
    m_mainOutput->attachBus(bus);
    if (bus && bus->isA(ZykOpWexilOutputBus::kClassName))
        static_cast<ZykOpWexilOutputBus*>(bus)->setClick(m_clickEnabled, m_clickGainLeft, m_clickGainRight);
    wireChain();
    rebuildOutputPatchers();
    requestGraphRebuild();
}

ZykOpBus* ZykProcessChannel::getOutputBus() const
{
    return m_mainOutput->getAttachedBus();
}

ZykOpChannelSplitter* ZykProcessChannel::findSendSplitter(int32_t index) const
{
    if (index < 0 || index >= m_sendCount)
        return nullptr;
    for (int32_t i = 0; i < 3; ++i)
        if (splitter(i)->getSendPatcher(index))
            return splitter(i);
    return nullptr;
}

ZykOpBus* ZykProcessChannel::getFoldbackBus(int32_t index) const
{
    return index < 0 ? nullptr : getSendBus((m_sends ? m_sends->getSlotCount() : 0) + index);
}

ZykOpBus* ZykProcessChannel::getSendBus(int32_t index) const
{
    ZykOpChannelSplitter* holder = findSendSplitter(index);
    return holder ? holder->getSendBus(index) : nullptr;
}

bool ZykProcessChannel::setSend(int32_t index, ZykOpBus* bus, bool preFader)
{
    if (index < 0 || index >= m_sendCount)
        return false;
    auto& patcher = m_sendPatchers[static_cast<size_t>(index)];
    ZykOpChannelSplitter* holder = findSendSplitter(index);
    if (!bus) {
        if (holder)
            holder->setSendTarget(index, nullptr, nullptr);
        patcher.reset();
        return true;
    }
    ZykOpChannelSplitter* wanted = preFader ? static_cast<ZykOpChannelSplitter*>(m_preSplitter.get())
                                            : static_cast<ZykOpChannelSplitter*>(m_postSplitter.get());
    if (holder && holder != wanted)
        holder->moveSend(index, wanted);
    if (!patcher)
        patcher = std::make_unique<ZykOpOutputPatcher>("send patcher");
    wanted->setSendTarget(index, patcher.get(), bus);
    return true;
}

ZykOpOutputPatcher* ZykProcessChannel::getSendPatcher(int32_t index) const
{
    return index >= 0 && index < m_sendCount ? m_sendPatchers[static_cast<size_t>(index)].get() : nullptr;
}

bool ZykProcessChannel::moveSend(int32_t index, bool preFader)
{
    ZykOpChannelSplitter* holder = findSendSplitter(index);
    if (!holder)
        return false;
    ZykOpChannelSplitter* wanted = preFader ? static_cast<ZykOpChannelSplitter*>(m_preSplitter.get())
                                            : static_cast<ZykOpChannelSplitter*>(m_postSplitter.get());
    if (holder != wanted)
        holder->moveSend(index, wanted);
    return true;
}

void ZykProcessChannel::setSendActive(int32_t index, bool on)
{
    if (ZykOpChannelSplitter* holder = findSendSplitter(index))
        holder->setSendActive(index, on);
}

void ZykProcessChannel::setSendLevel(int32_t index, float gain)
{
    // Every tap keeps the level, so that a send moved between taps keeps it too.
    for (int32_t i = 0; i < 3; ++i)
        splitter(i)->setTargetGain(index, gain);
}

void ZykProcessChannel::setMuted(bool muted)
{
    m_muted = muted;
    m_preSplitter->setMuted(muted);
}

void ZykProcessChannel::setMainGain(float gain)
{
    m_preSplitter->setTargetMainGain(gain);
}

void ZykProcessChannel::setInputGain(float gain)
{
    m_inputSplitter->setTargetGain(gain);
}

void ZykProcessChannel::setMetering(bool on)
{
    m_inputSplitter->setMetering(on);
    m_postSplitter->setMetering(on);
}

void ZykProcessChannel::setClick(bool enabled, float gainLeft, float gainRight)
{
    m_clickEnabled = enabled;
    m_clickGainLeft = gainLeft;
    m_clickGainRight = gainRight;
    ZykOpBus* out = getOutputBus();
    if (out && out->isA(ZykOpWexilOutputBus::kClassName))
        static_cast<ZykOpWexilOutputBus*>(out)->setClick(enabled, gainLeft, gainRight);
}

void ZykProcessChannel::reprepare()
{
    // The root's last resume prepares every unit; without a root the unit prepares itself.
    if (ZykProcessRoot* root = getProcessRoot()) {
        root->suspendEngine();
        (void)root->requestResume();
        return;
    }
    prepareOperators();
}

// ---------------------------------------------------------------------------------------------
// The channel with its slots

ZykProcessChannel::ZykProcessChannel(const char* name, IZykMixerChannel* mixerChannel, IZykSlotList* inserts,
                                     IZykSlotList* sends, ZykOperator* eq, ZykOperator* outputTarget,
                                     bool listenEnabled, bool recordTap, IZykSlotList* outputs,
                                     IZykSlotList* foldbacks)
    : ZykProcessChannel(name, mixerChannel,
                        (sends ? sends->getSlotCount() : 0) + (foldbacks ? foldbacks->getSlotCount() : 0),
                        listenEnabled ? 1 : 0)
{
    m_inserts = inserts;
    m_sends = sends;
    m_outputs = outputs;
    m_foldbacks = foldbacks;
    m_listenEnabled = listenEnabled;
    m_recordTap = recordTap;
    m_outputSlotCount = outputs ? std::max(outputs->getSlotCount(), 0) : 0;
    int32_t taps = m_outputSlotCount;
    // The record tap has an output of its own, so that switching it never touches an output slot's.
    if (recordTap) {
        m_recordTapIndex = taps++;
        m_recordTapPatcher = std::make_unique<ZykOpOutputPatcher>("record tap patcher");
    }
    if (listenEnabled) {
        m_listenTapIndex = taps++;
        m_inputListenIndex = m_sendCount;
        m_preListen = std::make_unique<ZykOpOutputPatcher>("pre listen patcher");
        m_postListen = std::make_unique<ZykOpOutputPatcher>("post listen patcher");
    }
    m_outputSplitter = std::make_unique<ZykOpChannelPostSplitter>("output splitter", taps);
    m_mainOutput->setSplitterNode(m_outputSplitter.get());
    if (outputTarget) {
        m_mainOutput->setPatchedNode(outputTarget, false, true);
        outputTarget->setEnabled(true);
    }
    setMeterTap(3);
    m_insertSlotCount = inserts ? std::clamp(inserts->getPreFaderSlotCount(), 0, inserts->getSlotCount()) : 0;
    m_eqPosition = m_insertSlotCount;
    m_freezePosition = m_insertSlotCount - 1;
    if (inserts)
        for (int32_t i = 0; i < inserts->getSlotCount(); ++i)
            if (IZykChannelSlot* slot = inserts->getChannelSlot(i)) {
                slot->setSlotUnit(this);
                if (slot->getSlotEffect())
                    insertChanged(slot, false);
            }
    for (IZykSlotList* list : {sends, foldbacks, outputs}) {
        if (!list)
            continue;
        for (int32_t i = 0; i < list->getSlotCount(); ++i)
            if (IZykChannelSlot* slot = list->getChannelSlot(i)) {
                slot->setSlotUnit(this);
                if (slot->getSlotDestination()) {
                    if (list == outputs)
                        reconnectOutput(slot);
                    else
                        reconnectSend(slot);
                }
            }
    }
    setEQ(eq);
    rebuildOutputPatchers();
    rebuildOutputEffects();
    setEnabled(true);
}

void ZykProcessChannel::detachSlots()
{
    for (IZykSlotList* list : {m_inserts, m_sends, m_foldbacks, m_outputs}) {
        if (!list)
            continue;
        for (int32_t i = 0; i < list->getSlotCount(); ++i)
            if (IZykChannelSlot* slot = list->getChannelSlot(i)) {
                if (list == m_inserts)
                    if (ZykOpPatcher* p = slot->getSlotPatcher()) {
                        unlink(p);
                        p->setPatchedNode(nullptr, false, true);
                        removeChild(p);
                    }
                slot->setSlotUnit(nullptr);
            }
    }
    if (m_outputSplitter)
        for (int32_t i = 0; i < m_outputSplitter->getSendCount(); ++i)
            if (m_outputSplitter->getSendPatcher(i))
                m_outputSplitter->setSendTarget(i, nullptr, nullptr);
    if (m_inputListenIndex >= 0 && m_inputSplitter->getSendPatcher(m_inputListenIndex))
        m_inputSplitter->setSendTarget(m_inputListenIndex, nullptr, nullptr);
    for (auto* staged : {&m_eqPatcher, &m_freezePatcher})
        if (*staged) {
            unlink(staged->get());
            removeChild(staged->get());
        }
    m_outputPatchers.clear();
    m_outputEffects.clear();
}

ZykOpPatcher* ZykProcessChannel::nextInChain(ZykOpPatcher* p) const
{
    return p && p != m_mainOutput.get() ? p->getBypassPatcher() : nullptr;
}

void ZykProcessChannel::linkBetween(ZykOpPatcher* x, ZykOpPatcher* a, ZykOpPatcher* b)
{
    if (!x || !a || x == a || x == b || a->getBypassPatcher() == x)
        return;
    if (x->getLinkedOutputPatcher())
        unlink(x);
    if (b == x)
        return;
    x->setLinkedOutputPatcher(a);
    a->setBypassPatcher(x);
    x->setBypassPatcher(b);
    if (b)
        b->setLinkedOutputPatcher(x);
    x->setPatchArrangement(*a->getOutputArrangement(0), false);
    x->setPatchedNode(x->getPatchedNode(), false, true);
    if (b) {
        const ASpeakerArrangement none(-1);
        b->applyDefaultRoutes(none, none, true);
        b->rebuild();
    }
}

void ZykProcessChannel::unlink(ZykOpPatcher* x)
{
    ZykOpPatcher* a = x ? x->getLinkedOutputPatcher() : nullptr;
    if (!a)
        return;
    ZykOpPatcher* b = x->getBypassPatcher();
    a->setBypassPatcher(b);
    if (b)
        b->setLinkedOutputPatcher(a);
    x->setLinkedOutputPatcher(nullptr);
    x->setBypassPatcher(nullptr);
    x->rebuild();
    if (b) {
        const ASpeakerArrangement none(-1);
        b->applyDefaultRoutes(none, none, true);
        b->rebuild();
    }
}

void ZykProcessChannel::orderChildren()
{
    std::vector<ZykProcessNode*> ordered;
    ordered.reserve(m_children.size());
    auto take = [&](ZykProcessNode* node) {
        auto it = std::find(m_children.begin(), m_children.end(), node);
        if (node && it != m_children.end()) {
            ordered.push_back(node);
            m_children.erase(it);
        }
    };
    take(m_inputOperator);
    take(m_inputSplitter.get());
    for (ZykOpPatcher* p = m_inputPatcher.get(); p; p = nextInChain(p))
        take(p);
    ordered.insert(ordered.end(), m_children.begin(), m_children.end());
    m_children = std::move(ordered);
}

void ZykProcessChannel::dropFreezeBypass()
{
    ZykOpPatcher* f = m_frozen ? m_freezePatcher.get() : nullptr;
    ZykOpPatcher* o = f ? f->getLinkedOutputPatcher() : nullptr;
    if (!o)
        return;
    for (int32_t t : f->getInputArrangement(0)->types())
        if (auto* routes = f->getInputRoutes(t))
            routes->erase(std::remove_if(routes->begin(), routes->end(),
                                         [o](const ZykOpPatcher::Route& r) { return r.peer == o; }),
                          routes->end());
    for (int32_t t : o->getOutputArrangement(0)->types())
        if (auto* routes = o->getOutputRoutes(t))
            routes->erase(std::remove_if(routes->begin(), routes->end(),
                                         [f](const ZykOpPatcher::Route& r) { return r.peer == f; }),
                          routes->end());
    f->rebuild();
}

ZykOpPatcher* ZykProcessChannel::getInsertChainStart() const
{
    if (m_eqPatcher && m_eqPosition == 0 && m_eqPatcher->getLinkedOutputPatcher())
        return m_eqPatcher.get();
    return m_inputPatcher.get();
}

ZykOpPatcher* ZykProcessChannel::findInsertAnchor(int32_t position) const
{
    ZykOpPatcher* anchor;
    int32_t first;
    if (position < m_insertSlotCount) {
        anchor = getInsertChainStart();
        first = 0;
    } else {
        anchor = m_prePatcher.get();
        first = m_insertSlotCount;
    }
    // Only stages that are in the chain can anchor another.
    auto linked = [](ZykOpPatcher* p) { return p && p->getLinkedOutputPatcher() != nullptr; };
    for (int32_t j = first; j < position; ++j) {
        IZykChannelSlot* slot = m_inserts ? m_inserts->getChannelSlot(j) : nullptr;
        if (slot && slot->getSlotEffect() && linked(slot->getSlotPatcher()))
            anchor = slot->getSlotPatcher();
        if (j == m_freezePosition && linked(m_freezePatcher.get()))
            anchor = m_freezePatcher.get();
        if (j + 1 == m_eqPosition && linked(m_eqPatcher.get()))
            anchor = m_eqPatcher.get();
    }
    return anchor;
}

void ZykProcessChannel::countActiveInserts()
{
    int32_t active = 0;
    if (m_inserts)
        for (int32_t i = 0; i < m_inserts->getSlotCount(); ++i)
            if (IZykChannelSlot* slot = m_inserts->getChannelSlot(i))
                if (slot->getSlotEffect() && slot->isSlotEnabled() && slot->getSlotPatcher() &&
                    slot->getSlotPatcher()->getLinkedOutputPatcher())
                    ++active;
    m_activeInserts = active;
}

void ZykProcessChannel::requestGraphRebuild()
{
    // The rebuild takes the latency as it is now; the next activation compares against it.
    m_cachedLatency = getLatency();
    if (ZykProcessRoot* root = getProcessRoot())
        root->requestRebuild();
}

void ZykProcessChannel::rebuildIfLatencyChanged(int32_t before)
{
    if (getLatency() != before)
        requestGraphRebuild();
}

void ZykProcessChannel::insertChanged(IZykChannelSlot* slot, bool removed)
{
    ZykOpPatcher* p = slot ? slot->getSlotPatcher() : nullptr;
    if (!m_inserts || !p || !beginEdit())
        return;
    const int32_t before = getLatency();
    ZykOperator* effect = slot->getSlotEffect();
    if (!effect || removed) {
        unlink(p);
        p->setPatchedNode(nullptr, false, true);
        removeChild(p);
    } else {
        p->setEnabled(slot->isSlotEnabled());
        ZykOpPatcher* anchor = findInsertAnchor(slot->getSlotIndex());
        if (anchor != p)
            linkBetween(p, anchor, nextInChain(anchor));
        addChild(p);
        p->setPatchedNode(effect, false, true);
        if (ZykOpPatcher* next = nextInChain(p)) {
            const ASpeakerArrangement none(-1);
            next->applyDefaultRoutes(none, none, true);
            next->rebuild();
        }
    }
    orderChildren();
    countActiveInserts();
    reprepare();
    const bool rebuild = getLatency() != before;
    endEdit();
    if (rebuild)
        requestGraphRebuild();
}

void ZykProcessChannel::setInsertBypass(IZykChannelSlot* slot)
{
    ZykOpPatcher* p = slot ? slot->getSlotPatcher() : nullptr;
    if (!p || p->isEnabled() == slot->isSlotEnabled() || !beginEdit())
        return;
    // The bracket stays open until the slot ends its edit (message 1010).
    m_editLatency = getLatency();
    p->setEnabled(slot->isSlotEnabled());
    p->rebuild();
    countActiveInserts();
    reprepare();
}

void ZykProcessChannel::setEQ(ZykOperator* eq)
{
    if (eq && !m_eqPatcher) {
        ZykOpPatcher* anchor = findInsertAnchor(m_eqPosition);
        // At the end of the pre-fader inserts the EQ stays before the fader.
        if (anchor == m_prePatcher.get())
            anchor = anchor->getLinkedOutputPatcher();
        m_eqPatcher = std::make_unique<ZykOpPatcher>("eq patcher");
        addChild(m_eqPatcher.get());
        linkBetween(m_eqPatcher.get(), anchor, nextInChain(anchor));
        m_eqPatcher->markChanged(1);
    }
    if (eq) {
        m_eqPatcher->setPatchedNode(eq, false, true);
        m_eqOperator = eq;
    } else if (m_eqPatcher) {
        unlink(m_eqPatcher.get());
        m_eqPatcher->setPatchedNode(nullptr, false, true);
        removeChild(m_eqPatcher.get());
        m_eqPatcher.reset();
        m_eqOperator = nullptr;
    }
    orderChildren();
}

void ZykProcessChannel::moveEQ(int32_t position)
{
    if (!m_eqPatcher)
        return;
    unlink(m_eqPatcher.get());
    m_eqPosition = std::max(position, 0);
    ZykOpPatcher* anchor = findInsertAnchor(m_eqPosition);
    if (anchor == m_prePatcher.get())
        anchor = anchor->getLinkedOutputPatcher();
    linkBetween(m_eqPatcher.get(), anchor, nextInChain(anchor));
    orderChildren();
    reprepare();
    if (m_eqPatcher->getLatency() != 0)
        requestGraphRebuild();
}

int32_t ZykProcessChannel::sendTapIndex(IZykChannelSlot* slot) const
{
    if (!slot)
        return -1;
    switch (slot->getSlotKind()) {
    case IZykChannelSlot::kSend:
        return slot->getSlotIndex();
    case IZykChannelSlot::kFoldback:
        return (m_sends ? m_sends->getSlotCount() : 0) + slot->getSlotIndex();
    default:
        return -1;
    }
}

namespace {

ZykOpOutputPatcher* zykChannelSlotOutputPatcher(IZykChannelSlot* slot)
{
    ZykOpPatcher* p = slot ? slot->getSlotPatcher() : nullptr;
    return p && p->isA(ZykOpOutputPatcher::kClassName) ? static_cast<ZykOpOutputPatcher*>(p) : nullptr;
}

} // namespace

void ZykProcessChannel::reconnectSend(IZykChannelSlot* slot)
{
    const int32_t i = sendTapIndex(slot);
    ZykOpOutputPatcher* patcher = zykChannelSlotOutputPatcher(slot);
    if (i < 0 || i >= m_sendCount || !patcher)
        return;
    ZykProcessRoot* root = getProcessRoot();
    if (root)
        root->suspendEngine();
    ZykOpChannelSplitter* wanted = slot->isPreFader() ? static_cast<ZykOpChannelSplitter*>(m_preSplitter.get())
                                                      : static_cast<ZykOpChannelSplitter*>(m_postSplitter.get());
    ZykOpChannelSplitter* other = wanted == m_preSplitter.get() ? static_cast<ZykOpChannelSplitter*>(m_postSplitter.get())
                                                                : static_cast<ZykOpChannelSplitter*>(m_preSplitter.get());
    if (other->getSendPatcher(i) && !wanted->getSendPatcher(i))
        other->moveSend(i, wanted);
    if (ZykOpBus* bus = slot->getSlotDestination()) {
        wanted->setSendTarget(i, patcher, bus);
        wanted->setTargetGain(i, slot->getSlotLevel());
        wanted->setSendActive(i, slot->isSlotEnabled());
        patcher->setPatchedNode(slot->getPannerTarget(), false, true);
    } else if (wanted->getSendPatcher(i)) {
        // No destination: the tap stays disconnected.
        wanted->setSendTarget(i, nullptr, nullptr);
    }
    slot->setSlotUnit(this);
    rebuildOutputPatchers();
    rebuildOutputEffects();
    reprepare();
    requestGraphRebuild();
    if (root)
        (void)root->requestResume();
}

void ZykProcessChannel::reconnectOutput(IZykChannelSlot* slot)
{
    ZykOpOutputPatcher* patcher = zykChannelSlotOutputPatcher(slot);
    const int32_t i = slot ? getOutputTapIndex(slot->getSlotIndex()) : -1;
    if (!m_outputSplitter || i < 0 || !patcher)
        return;
    ZykProcessRoot* root = getProcessRoot();
    if (root)
        root->suspendEngine();
    if (ZykOperator* inner = patcher->getPatchedNode())
        inner->stop();
    if (ZykOpBus* bus = slot->getSlotDestination()) {
        m_outputSplitter->setSendTarget(i, patcher, bus);
        m_outputSplitter->setSendActive(i, slot->isSlotEnabled());
        patcher->setPatchedNode(slot->getPannerTarget(), false, true);
    } else if (m_outputSplitter->getSendPatcher(i)) {
        m_outputSplitter->setSendTarget(i, nullptr, nullptr);
    }
    slot->setSlotUnit(this);
    rebuildOutputPatchers();
    rebuildOutputEffects();
    reprepare();
    requestGraphRebuild();
    if (root)
        (void)root->requestResume();
}

void ZykProcessChannel::reconnectSendPanner(IZykChannelSlot* slot)
{
    ZykOpOutputPatcher* patcher = zykChannelSlotOutputPatcher(slot);
    if (!patcher || !patcher->getLinkedOutputPatcher())
        return;
    const int32_t before = computeOutputLatency(patcher);
    patcher->setPatchedNode(slot->getPannerTarget(), false, true);
    rebuildOutputEffects();
    if (computeOutputLatency(patcher) != before)
        requestGraphRebuild();
}

void ZykProcessChannel::moveSendTap(IZykChannelSlot* slot)
{
    const int32_t i = sendTapIndex(slot);
    if (i < 0 || i >= m_sendCount)
        return;
    ZykOpChannelSplitter* wanted = slot->isPreFader() ? static_cast<ZykOpChannelSplitter*>(m_preSplitter.get())
                                                      : static_cast<ZykOpChannelSplitter*>(m_postSplitter.get());
    ZykOpChannelSplitter* other = wanted == m_preSplitter.get() ? static_cast<ZykOpChannelSplitter*>(m_postSplitter.get())
                                                                : static_cast<ZykOpChannelSplitter*>(m_preSplitter.get());
    // A tap already where the slot wants it (or nowhere to move from) stays put.
    if (wanted->getSendPatcher(i) || !other->getSendPatcher(i) || !beginEdit())
        return;
    ZykOpOutputPatcher* patcher = other->getSendPatcher(i);
    const int32_t before = computeOutputLatency(patcher);
    other->moveSend(i, wanted);
    rebuildOutputPatchers();
    reprepare();
    endEdit();
    if (computeOutputLatency(patcher) != before)
        requestGraphRebuild();
}

void ZykProcessChannel::setSendEnabled(IZykChannelSlot* slot, bool on)
{
    const int32_t i = sendTapIndex(slot);
    if (ZykOpChannelSplitter* holder = findSendSplitter(i))
        holder->setSendActive(i, on);
}

void ZykProcessChannel::setSendLevel(IZykChannelSlot* slot)
{
    const int32_t i = sendTapIndex(slot);
    if (ZykOpChannelSplitter* holder = findSendSplitter(i))
        holder->setTargetGain(i, slot->getSlotLevel());
}

void ZykProcessChannel::setOutputEnabled(IZykChannelSlot* slot, bool on)
{
    const int32_t i = slot ? getOutputTapIndex(slot->getSlotIndex()) : -1;
    if (m_outputSplitter && i >= 0)
        m_outputSplitter->setSendActive(i, on);
}

void ZykProcessChannel::setMainPanner(ZykOperator* effect)
{
    if (!beginEdit())
        return;
    const int32_t before = getLatency();
    if (ZykOperator* old = m_mainOutput->getPatchedNode(); old && old != effect)
        old->setEnabled(false);
    m_mainOutput->setPatchedNode(effect, false, true);
    if (effect)
        effect->setEnabled(true);
    rebuildOutputEffects();
    reprepare();
    endEdit();
    rebuildIfLatencyChanged(before);
}

void ZykProcessChannel::update(CmObject* sender, int32_t message)
{
    auto* slot = dynamic_cast<IZykChannelSlot*>(sender);
    const bool output = slot && slot->getSlotKind() == IZykChannelSlot::kOutput;
    const bool insert = slot && slot->getSlotKind() == IZykChannelSlot::kInsert;
    switch (message) {
    case 1000:
        if (output)
            reconnectOutput(slot);
        else if (slot && !insert)
            reconnectSend(slot);
        break;
    case 1001:
        if (slot && !insert)
            reconnectSendPanner(slot);
        break;
    case 1002:
        if (slot && !output && !insert)
            moveSendTap(slot);
        break;
    case 1003:
    case 1004:
        if (output)
            setOutputEnabled(slot, message == 1003);
        else if (slot && !insert)
            setSendEnabled(slot, message == 1003);
        break;
    case 1005:
        if (slot && !output && !insert)
            setSendLevel(slot);
        break;
    case 1006:
    case 1007:
        if (insert)
            insertChanged(slot, message == 1007);
        break;
    case 1009:
        if (insert)
            setInsertBypass(slot);
        break;
    case 1010:
        endEdit();
        rebuildIfLatencyChanged(m_editLatency);
        break;
    case 1012:
        m_editLatency = getLatency();
        if (slot && beginEdit())
            if (ZykOpPatcher* p = slot->getSlotPatcher())
                p->setPatchedNode(nullptr, false, true);
        break;
    case 1013:
        if (ZykOpPatcher* p = slot ? slot->getSlotPatcher() : nullptr) {
            p->setPatchedNode(insert ? slot->getSlotEffect() : slot->getPannerTarget(), false, true);
            rebuildOutputEffects();
            reprepare();
        }
        endEdit();
        rebuildIfLatencyChanged(m_editLatency);
        break;
    case 1014:
        if (beginEdit()) {
            reprepare();
            endEdit();
        }
        break;
    case 100000:
        setMainPanner(nullptr);
        break;
    case 100001:
        if (sender && sender->isA(ZykOpEffect::kClassName)) {
            setMainPanner(nullptr);
            setMainPanner(static_cast<ZykOpEffect*>(sender));
        }
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// Output patchers, listen, record tap, freeze, meters

void ZykProcessChannel::rebuildOutputPatchers()
{
    std::vector<ZykOpOutputPatcher*> list;
    list.push_back(m_mainOutput.get());
    for (int32_t i = 0; i < m_sendCount; ++i)
        for (ZykOpChannelSplitter* s : {static_cast<ZykOpChannelSplitter*>(m_preSplitter.get()),
                                        static_cast<ZykOpChannelSplitter*>(m_postSplitter.get())})
            if (ZykOpOutputPatcher* p = s->getSendPatcher(i))
                list.push_back(p);
    if (m_outputSplitter)
        for (int32_t i = 0; i < m_outputSplitter->getSendCount(); ++i)
            if (ZykOpOutputPatcher* p = m_outputSplitter->getSendPatcher(i))
                list.push_back(p);
    if (m_preListen && m_preListen->getAttachedBus())
        list.push_back(m_preListen.get());
    m_outputPatchers = std::move(list);
}

void ZykProcessChannel::rebuildOutputEffects()
{
    std::vector<ZykOperator*> list;
    for (ZykOpOutputPatcher* p : m_outputPatchers)
        if (ZykOperator* effect = p->getPatchedNode())
            list.push_back(effect);
    m_outputEffects = std::move(list);
}

void ZykProcessChannel::setListenBus(ZykOpBus* bus)
{
    if (!m_listenEnabled)
        return;
    ZykProcessRoot* root = getProcessRoot();
    if (root)
        root->suspendEngine();
    if (bus) {
        m_inputSplitter->setSendTarget(m_inputListenIndex, m_preListen.get(), bus);
        m_outputSplitter->setSendTarget(m_listenTapIndex, m_postListen.get(), bus);
    } else {
        if (m_inputSplitter->getSendPatcher(m_inputListenIndex))
            m_inputSplitter->setSendTarget(m_inputListenIndex, nullptr, nullptr);
        if (m_outputSplitter->getSendPatcher(m_listenTapIndex))
            m_outputSplitter->setSendTarget(m_listenTapIndex, nullptr, nullptr);
    }
    enableListen(m_listening);
    rebuildOutputPatchers();
    rebuildOutputEffects();
    reprepare();
    requestGraphRebuild();
    if (root)
        (void)root->requestResume();
}

void ZykProcessChannel::enableListen(bool on)
{
    if (!m_listenEnabled)
        return;
    m_listening = on;
    // A frozen channel always listens after the fader.
    const bool atInput = m_inputListen && !m_frozen;
    m_inputSplitter->setSendActive(m_inputListenIndex, on && atInput);
    m_outputSplitter->setSendActive(m_listenTapIndex, on && !atInput);
}

void ZykProcessChannel::setInputListen(bool on)
{
    if (!m_listenEnabled)
        return;
    m_inputListen = on;
    enableListen(m_listening);
}

ZykOpBus* ZykProcessChannel::getMonitorInputBus() const
{
    return m_listenEnabled ? m_outputSplitter->getSendBus(m_listenTapIndex) : nullptr;
}

void ZykProcessChannel::setRecordTap(ZykOpBus* bus)
{
    if (!m_recordTap || m_recordTapIndex < 0)
        return;
    ZykProcessRoot* root = getProcessRoot();
    if (root)
        root->suspendEngine();
    if (bus)
        m_outputSplitter->setSendTarget(m_recordTapIndex, m_recordTapPatcher.get(), bus);
    else if (m_outputSplitter->getSendPatcher(m_recordTapIndex))
        m_outputSplitter->setSendTarget(m_recordTapIndex, nullptr, nullptr);
    rebuildOutputPatchers();
    rebuildOutputEffects();
    reprepare();
    requestGraphRebuild();
    if (root)
        (void)root->requestResume();
}

void ZykProcessChannel::enableRecordTap(bool on)
{
    if (m_recordTap && m_recordTapIndex >= 0)
        m_outputSplitter->setSendActive(m_recordTapIndex, on);
}

void ZykProcessChannel::freeze(ZykOperator* player)
{
    if (!beginEdit())
        return;
    m_freezeBus = nullptr;
    if (player) {
        m_frozen = true;
        m_freezePlayer = player;
        patchFreezePoint(player);
        dropFreezeBypass();
    } else {
        m_frozen = false;
        m_freezePlayer = nullptr;
        patchFreezePoint(nullptr);
    }
    orderChildren();
    setMeterTap(m_meterTap);
    enableListen(m_listening);
    reprepare();
    endEdit();
    requestGraphRebuild();
}

void ZykProcessChannel::patchFreezePoint(ZykOperator* node)
{
    if (node) {
        if (!m_freezePatcher) {
            m_freezePatcher = std::make_unique<ZykOpPatcher>("freeze patcher");
            addChild(m_freezePatcher.get());
            IZykChannelSlot* at = m_inserts ? m_inserts->getChannelSlot(m_freezePosition) : nullptr;
            ZykOpPatcher* anchor = at && at->getSlotEffect() && at->isSlotEnabled() && at->getSlotPatcher() &&
                                           at->getSlotPatcher()->getLinkedOutputPatcher()
                                       ? at->getSlotPatcher()
                                       : findInsertAnchor(m_freezePosition);
            if (anchor == m_prePatcher.get())
                anchor = anchor->getLinkedOutputPatcher();
            linkBetween(m_freezePatcher.get(), anchor, nextInChain(anchor));
        }
        m_freezePatcher->setPatchedNode(node, false, true);
    } else if (m_freezePatcher) {
        unlink(m_freezePatcher.get());
        m_freezePatcher->setPatchedNode(nullptr, false, true);
        removeChild(m_freezePatcher.get());
        m_freezePatcher.reset();
    }
}

bool ZykProcessChannel::setFreezeBus(ZykOpBus* bus)
{
    // A frozen chain computes nothing up to its freeze point: there is nothing to capture.
    if (m_frozen || !beginEdit())
        return false;
    m_freezeBus = bus;
    patchFreezePoint(bus);
    orderChildren();
    setMeterTap(m_meterTap);
    enableListen(m_listening);
    reprepare();
    endEdit();
    requestGraphRebuild();
    return true;
}

ZykOpChannelSplitter* ZykProcessChannel::meterSplitter() const
{
    switch (m_meterTap) {
    case 1:
        return m_inputSplitter.get();
    case 2:
        return m_postSplitter.get();
    case 3:
        return m_outputSplitter.get();
    default:
        return nullptr;
    }
}

void ZykProcessChannel::setMeterTap(int32_t tap)
{
    tap = std::clamp(tap, 0, 3);
    // Before the freeze patcher nothing runs: a frozen channel meters after the fader instead.
    if (m_frozen && tap == 1)
        tap = 2;
    if (tap == 3 && !m_outputSplitter)
        tap = 2;
    m_meterTap = tap;
    m_inputSplitter->setMetering(tap == 1);
    m_postSplitter->setMetering(tap == 2);
    if (m_outputSplitter)
        m_outputSplitter->setMetering(tap == 3);
}

int32_t ZykProcessChannel::takeMeterPeaks(float* peaks, int32_t capacity)
{
    auto* splitter = static_cast<ZykOpChannelPostSplitter*>(meterSplitter());
    if (!splitter || !peaks)
        return 0;
    const int32_t count = std::min(splitter->getMainInputChannels(), capacity);
    // The block thread raises these floats; a peak it raises between the copy and the reset is
    // lost to this reading only.
    float* meters = const_cast<float*>(splitter->getMeters());
    for (int32_t i = 0; i < count; ++i) {
        peaks[i] = meters[i];
        meters[i] = 0.0f;
    }
    return count;
}

// ---------------------------------------------------------------------------------------------
// The block

void ZykProcessChannel::updateSilenceHold()
{
    m_alwaysProcess = false;
    m_silenceHold = 0;
    if (m_holdOnInserts && m_activeInserts > 0) {
        m_alwaysProcess = true;
        return;
    }
    const int32_t block = m_blockSize > 0 ? m_blockSize : 1;
    auto tailBlocks = [block](int32_t frames) { return frames > 0 ? frames / block + 1 : 0; };
    int32_t hold = 0;
    for (ZykOpChannelSplitter* s : {static_cast<ZykOpChannelSplitter*>(m_inputSplitter.get()),
                                    static_cast<ZykOpChannelSplitter*>(m_preSplitter.get()),
                                    static_cast<ZykOpChannelSplitter*>(m_postSplitter.get()),
                                    static_cast<ZykOpChannelSplitter*>(m_outputSplitter.get())}) {
        if (!s)
            continue;
        int32_t longest = 0;
        for (int32_t i = 0; i < s->getSendCount(); ++i)
            if (ZykOpOutputPatcher* p = s->getSendPatcher(i))
                if (ZykOperator* effect = p->getPatchedNode())
                    longest = std::max(longest, effect->getTailSize());
        hold = std::max(hold, tailBlocks(longest));
    }
    if (ZykOperator* panner = m_mainOutput->getPatchedNode())
        hold = std::max(hold, tailBlocks(panner->getTailSize()));
    m_silenceHold = hold;
}

void ZykProcessChannel::startChain()
{
    if (!m_frozen)
        m_inputSplitter->start();
    for (ZykOpPatcher* p = m_frozen && m_freezePatcher ? m_freezePatcher.get() : m_inputPatcher.get(); p;
         p = nextInChain(p))
        p->start();
}

void ZykProcessChannel::stopChain()
{
    if (!m_frozen)
        m_inputSplitter->stop();
    for (ZykOpPatcher* p = m_frozen && m_freezePatcher ? m_freezePatcher.get() : m_inputPatcher.get(); p;
         p = nextInChain(p))
        p->stop();
}

void ZykProcessChannel::start()
{
    ZykProcessUnit::start();
    m_operatorsStopped = false;
    m_silentBlocks = 0;
    updateSilenceHold();
    m_position = -static_cast<int64_t>(m_blockSize);
}

void ZykProcessChannel::stop()
{
    ZykProcessUnit::stop();
    m_operatorsStopped = true;
}

bool ZykProcessChannel::process()
{
    // The root that runs the unit is its parent: looked up by class only when the parent changed.
    const ZykProcessRoot* root = m_blockRoot;
    if (m_parent != m_blockRoot) {
        ZykProcessRoot* found = getProcessRoot();
        if (found && m_parent == found)
            m_blockRoot = found;
        root = found;
    }
    const int64_t counter = isPrefetchActive() ? getRenderPosition() : (root ? root->getSampleCounter() : 0);
    if (isEditRequested()) {
        m_position = counter;
        return false;
    }
    if (m_bufferSetCount > 1) {
        // Blocks rotate through the sets, so that a consumer may still read the one before.
        const int64_t block = m_blockSize > 0 ? counter / m_blockSize : 0;
        selectBufferSet(static_cast<int32_t>(block % m_bufferSetCount));
    }
    bool signal = false;
    const bool frozen = m_frozen && m_freezePatcher;
    if (frozen) {
        m_freezePatcher->process();
        ZykOperator* inner = m_freezePatcher->getPatchedNode();
        signal = inner && (!inner->isA(ZykOpBus::kClassName) ||
                           static_cast<ZykOpBus*>(inner)->isAboveLevel(kSilenceThreshold));
    } else if (m_inputOperator && m_inputOperator->process()) {
        signal = m_inputOperator->isAboveLevel(kSilenceThreshold);
    }
    if (!signal) {
        // A freeze records the silence too: its bus must see every block.
        if (!m_alwaysProcess && !m_freezeBus && m_silentBlocks >= m_silenceHold) {
            if (!m_operatorsStopped) {
                stopChain();
                m_operatorsStopped = true;
            }
            m_position = counter;
            if (isPrefetchActive())
                setRenderPosition(getRenderPosition() + m_blockSize);
            return false;
        }
        if (m_inputOperator && !frozen)
            m_inputOperator->clearOutputs();
        if (m_silentBlocks < m_silenceHold)
            ++m_silentBlocks;
    } else {
        m_silentBlocks = 0;
    }
    if (m_operatorsStopped) {
        startChain();
        m_operatorsStopped = false;
    }
    // A silent input is passed along the chain for as long as each stage says it stayed silent,
    // so that plug-ins may skip their work.
    bool mark = !signal && zykenginestartup::silenceFlagsActive();
    if (!frozen) {
        m_inputSplitter->process();
        if (m_inputPatcher->isEnabled())
            m_inputPatcher->process();
    }
    // The chain's step spelled out: this walk runs for every channel in every block.
    ZykOpPatcher* const last = m_mainOutput.get();
    ZykOpPatcher* const first = frozen ? m_freezePatcher.get() : m_inputPatcher.get();
    for (ZykOpPatcher* p = first != last ? first->getBypassPatcher() : nullptr; p;
         p = p != last ? p->getBypassPatcher() : nullptr) {
        if (!p->isEnabled())
            continue;
        if (mark)
            p->setInputSilent(0);
        p->process();
        if (mark)
            mark = p->isOutputSilent(0);
    }
    m_position = counter;
    if (isPrefetchActive())
        setRenderPosition(getRenderPosition() + m_blockSize);
    return true;
}

// ---------------------------------------------------------------------------------------------
// The graph between units, latency

int32_t ZykProcessChannel::getSourceCount() const
{
    return m_inputOperator && !m_frozen ? m_inputOperator->getSourceCount() : 0;
}

ZykProcessUnit* ZykProcessChannel::getSource(int32_t index) const
{
    if (index < 0 || index >= getSourceCount())
        return nullptr;
    ZykOperator* source = m_inputOperator->getSource(index);
    return source ? source->getProcessUnit() : nullptr;
}

int32_t ZykProcessChannel::getDestinationCount() const
{
    return static_cast<int32_t>(m_outputPatchers.size());
}

ZykProcessUnit* ZykProcessChannel::getDestination(int32_t index) const
{
    if (index < 0 || index >= getDestinationCount())
        return nullptr;
    ZykOpBus* bus = m_outputPatchers[static_cast<size_t>(index)]->getAttachedBus();
    return bus ? bus->getProcessUnit() : nullptr;
}

int32_t ZykProcessChannel::getLatency()
{
    return computeOutputLatency(nullptr);
}

int32_t ZykProcessChannel::computeOutputLatency(ZykOpOutputPatcher* patcher)
{
    // A constrained channel answers the graph's base value (nothing) whatever its chain holds.
    if (m_latencyConstrained)
        return 0;
    if (patcher && patcher == m_preListen.get())
        return m_inputSplitter->getLatency() + m_inputSplitter->getSendOutputDelay(m_inputListenIndex);
    ZykOpPatcher* stage = m_mainOutput.get();
    int32_t delay = 0;
    if (patcher && patcher != m_mainOutput.get()) {
        for (int32_t i = 0; i < m_sendCount; ++i) {
            if (m_preSplitter->getSendPatcher(i) == patcher) {
                stage = m_prePatcher.get();
                delay = m_preSplitter->getSendOutputDelay(i);
            } else if (m_postSplitter->getSendPatcher(i) == patcher) {
                stage = m_postPatcher.get();
                delay = m_postSplitter->getSendOutputDelay(i);
            }
        }
        if (m_outputSplitter)
            for (int32_t i = 0; i < m_outputSplitter->getSendCount(); ++i)
                if (m_outputSplitter->getSendPatcher(i) == patcher)
                    delay = m_outputSplitter->getSendOutputDelay(i);
    }
    const bool frozen = m_frozen && m_freezePatcher;
    int64_t total = frozen ? 0 : m_inputSplitter->getLatency();
    for (ZykOpPatcher* p = nextInChain(frozen ? m_freezePatcher.get() : m_inputPatcher.get()); p; p = nextInChain(p)) {
        total += p->getLatency();
        if (p == stage)
            break;
    }
    total += delay;
    return static_cast<int32_t>(std::clamp<int64_t>(total, 0, INT32_MAX));
}
