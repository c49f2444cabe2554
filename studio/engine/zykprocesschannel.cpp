#include "studio/engine/zykprocesschannel.h"

#include <algorithm>
#include <iterator>

#include "foundation/object/cmclassinfo.h"
#include "studio/engine/zykopbus.h"
#include "studio/engine/zykopchannelinputsplitter.h"
#include "studio/engine/zykopchannelpostsplitter.h"
#include "studio/engine/zykopchannelpresplitter.h"
#include "studio/engine/zykopoutputsplitterpatcher.h"
#include "studio/engine/zykoppatcher.h"
#include "studio/engine/zykopwexiloutputbus.h"
#include "studio/engine/zykprocessroot.h"

CM_REGISTER_CLASS(ZykProcessChannel, 1)

ZykProcessChannel::ZykProcessChannel(const char* name, IZykMixerChannel* mixerChannel, int32_t sendCount)
    : ZykProcessUnit(name), m_mixerChannel(mixerChannel), m_sendCount(sendCount < 0 ? 0 : sendCount),
      m_inputSplitter(std::make_unique<ZykOpChannelInputSplitter>("input splitter", m_sendCount)),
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
    m_inputPatcher->setPatchArrangement(arrangement, false);
    m_prePatcher->setPatchArrangement(arrangement, false);
    m_postPatcher->setPatchArrangement(arrangement, false);
    // Patching again configures each splitter with its neighbours' speakers and returns the routes
    // around it to the defaults.
    m_prePatcher->setPatchedNode(m_preSplitter.get(), false, true);
    m_postPatcher->setPatchedNode(m_postSplitter.get(), false, true);
    m_timeOffsetValid = false;
    wireChain();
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
    m_inputPatcher->rebuild();
    m_prePatcher->rebuild();
    m_postPatcher->rebuild();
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
