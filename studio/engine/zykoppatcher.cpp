#include "studio/engine/zykoppatcher.h"

#include <algorithm>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchivebase.h"
#include "foundation/stream/fstream.h"
#include "foundation/object/cmclassinfo.h"
#include "studio/engine/zykopdelay.h"
#include "studio/engine/zykopmerger.h"
#include "studio/engine/zykopsplitter.h"
#include "studio/engine/zykprocessunit.h"
#include "studio/engine/zykspeakerlists.h"

CM_REGISTER_CLASS(ZykOpPatcher, 1)

namespace {

bool samePeerSpeaker(int32_t a, int32_t b)
{
    return ASpeakerProperty::normalise(a) == ASpeakerProperty::normalise(b);
}

bool isPatcher(const ZykOperator* op)
{
    return op && op->isA(ZykOpPatcher::kClassName);
}

// Route lists keep at most this many entries per speaker from a file: more is damage.
constexpr int32_t kMaxStoredRoutes = 64;

} // namespace

ZykOpPatcher::ZykOpPatcher(const char* name) : ZykOperator(name), m_adoptedArrangement(-1) {}

ZykOpPatcher::ZykOpPatcher(const ZykOpPatcher& other)
    : ZykOperator(other, CopyConfiguration{}),
      m_adoptedArrangement(other.m_adoptedArrangement),
      m_inputRoutes(other.m_inputRoutes),
      m_outputRoutes(other.m_outputRoutes),
      m_nodeLatency(other.m_nodeLatency),
      m_linkedOutputPatcher(other.m_linkedOutputPatcher),
      m_bypassPatcher(other.m_bypassPatcher)
{
    const auto throughNode = [&](const Route& r) { return other.m_patchedNode && r.peer == other.m_patchedNode; };
    for (std::vector<RouteList>* table : {&m_inputRoutes, &m_outputRoutes})
        for (RouteList& list : *table)
            list.erase(std::remove_if(list.begin(), list.end(), throughNode), list.end());
}

ZykOpPatcher::~ZykOpPatcher()
{
    releaseInputSide();
    releaseLinkedMadeOperators();
    if (m_patchedNode)
        removeChild(m_patchedNode);
    m_patchedNode = nullptr;
}

void ZykOpPatcher::childRemoved(ZykProcessNode* node)
{
    if (!node || node != m_patchedNode)
        return;
    m_patchedNode = nullptr;
    auto purge = [node](std::vector<RouteList>& table) {
        for (RouteList& list : table)
            list.erase(std::remove_if(list.begin(), list.end(),
                                      [node](const Route& r) { return static_cast<ZykProcessNode*>(r.peer) == node; }),
                       list.end());
    };
    purge(m_inputRoutes);
    if (m_linkedOutputPatcher)
        purge(m_linkedOutputPatcher->m_outputRoutes);
}

ZykOperator* ZykOpPatcher::getMadeOperator(int32_t index) const
{
    return index >= 0 && index < getMadeOperatorCount() ? m_madeOperators[static_cast<size_t>(index)].get()
                                                        : nullptr;
}

ZykOperator* ZykOpPatcher::getLinkedMadeOperator(int32_t index) const
{
    return index >= 0 && index < getLinkedMadeOperatorCount()
               ? m_linkedMadeOperators[static_cast<size_t>(index)].get()
               : nullptr;
}

// --- routes

void ZykOpPatcher::addInputRoute(int32_t inputSpeaker, ZykOperator* source, int32_t sourcePin, int32_t sourceSpeaker)
{
    if (RouteList* list = getInputRoutes(inputSpeaker))
        list->push_back({source, sourcePin, sourceSpeaker});
}

void ZykOpPatcher::addOutputRoute(int32_t outputSpeaker, ZykOperator* destination, int32_t destinationPin,
                                  int32_t destinationSpeaker)
{
    if (RouteList* list = getOutputRoutes(outputSpeaker))
        list->push_back({destination, destinationPin, destinationSpeaker});
}

ZykOpPatcher::RouteList* ZykOpPatcher::getInputRoutes(int32_t speaker)
{
    const int32_t index = getInputPin(0)->indexOf(speaker);
    if (index < 0 || index >= static_cast<int32_t>(m_inputRoutes.size()))
        return nullptr;
    return &m_inputRoutes[static_cast<size_t>(index)];
}

ZykOpPatcher::RouteList* ZykOpPatcher::getOutputRoutes(int32_t speaker)
{
    const int32_t index = getOutputPin(0)->indexOf(speaker);
    if (index < 0 || index >= static_cast<int32_t>(m_outputRoutes.size()))
        return nullptr;
    return &m_outputRoutes[static_cast<size_t>(index)];
}

void ZykOpPatcher::clearAllRoutes()
{
    for (RouteList& list : m_inputRoutes)
        list.clear();
    if (m_linkedOutputPatcher)
        for (RouteList& list : m_linkedOutputPatcher->m_outputRoutes)
            list.clear();
}

bool ZykOpPatcher::setPatchArrangement(const ASpeakerArrangement& arrangement, bool rebuildBypass)
{
    ASpeakerArrangement wanted(-1);
    ZykSpeakerLists::unionOf(arrangement, m_adoptedArrangement, wanted);
    if (ZykSpeakerLists::sameOrder(wanted, *getInputArrangement(0)))
        return true;
    const ASpeakerArrangement old(*getInputArrangement(0));
    auto oldInput = std::move(m_inputRoutes);
    auto oldOutput = std::move(m_outputRoutes);
    m_inputRoutes.clear();
    m_outputRoutes.clear();
    setInputArrangement(0, wanted);
    setOutputArrangement(0, wanted);
    for (int32_t type : wanted.types()) {
        const int32_t before = old.indexOfSpeaker(type);
        const bool had = before >= 0;
        m_inputRoutes.push_back(had && before < static_cast<int32_t>(oldInput.size())
                                    ? std::move(oldInput[static_cast<size_t>(before)])
                                    : RouteList());
        m_outputRoutes.push_back(had && before < static_cast<int32_t>(oldOutput.size())
                                     ? std::move(oldOutput[static_cast<size_t>(before)])
                                     : RouteList());
    }
    if (m_linkedOutputPatcher)
        for (RouteList& list : m_linkedOutputPatcher->m_outputRoutes)
            list.erase(std::remove_if(list.begin(), list.end(),
                                      [&](const Route& r) { return r.peer == this && !wanted.hasSpeaker(r.speaker); }),
                       list.end());
    if (m_bypassPatcher) {
        for (RouteList& list : m_bypassPatcher->m_inputRoutes)
            list.erase(std::remove_if(list.begin(), list.end(),
                                      [&](const Route& r) { return r.peer == this && !wanted.hasSpeaker(r.speaker); }),
                       list.end());
        if (rebuildBypass) {
            m_bypassPatcher->setPatchArrangement(wanted, false);
            m_bypassPatcher->applyDefaultRoutes(ASpeakerArrangement(-1), ASpeakerArrangement(-1), true);
            m_bypassPatcher->rebuild();
        }
    }
    return true;
}

void ZykOpPatcher::applyDefaultRoutes(const ASpeakerArrangement& linkedArrangement,
                                      const ASpeakerArrangement& ownArrangement, bool useNode)
{
    ZykOpPatcher* o = m_linkedOutputPatcher;
    if (!o)
        return;
    if (ZykSpeakerLists::sameOrder(linkedArrangement, *o->getOutputArrangement(0)) &&
        ZykSpeakerLists::sameOrder(ownArrangement, *getInputArrangement(0)))
        return;
    std::vector<int32_t> e = o->getOutputArrangement(0)->types();
    std::vector<int32_t> d = getInputArrangement(0)->types();
    clearAllRoutes();
    if (m_patchedNode) {
        if (useNode)
            dropStaleRoutes();
        const ASpeakerArrangement* ni = m_patchedNode->getInputArrangement(0);
        const ASpeakerArrangement* no = m_patchedNode->getOutputArrangement(0);
        for (auto it = e.rbegin(); it != e.rend();) {
            if (ni && ni->hasSpeaker(*it)) {
                o->addOutputRoute(*it, m_patchedNode, 0, *it);
                it = std::make_reverse_iterator(e.erase(std::next(it).base()));
            } else {
                ++it;
            }
        }
        for (auto it = d.rbegin(); it != d.rend();) {
            if (no && no->hasSpeaker(*it)) {
                addInputRoute(*it, m_patchedNode, 0, *it);
                it = std::make_reverse_iterator(d.erase(std::next(it).base()));
            } else {
                ++it;
            }
        }
    }
    for (int32_t type : e)
        if (o->getOutputArrangement(0)->hasSpeaker(type) && getInputArrangement(0)->hasSpeaker(type)) {
            o->addOutputRoute(type, this, 0, type);
            addInputRoute(type, o, 0, type);
        }
}

void ZykOpPatcher::dropStaleRoutes()
{
    ZykOpPatcher* o = m_linkedOutputPatcher;
    if (!m_patchedNode || !o)
        return;
    const ASpeakerArrangement* ni = m_patchedNode->getInputArrangement(0);
    const ASpeakerArrangement* no = m_patchedNode->getOutputArrangement(0);
    if (!ni || !no || !ZykSpeakerLists::sameOrder(*ni, *o->getOutputArrangement(0)) ||
        !ZykSpeakerLists::sameOrder(*no, *getInputArrangement(0)))
        m_patchedNode->configureArrangements(*o->getOutputArrangement(0), *getInputArrangement(0));
    ni = m_patchedNode->getInputArrangement(0);
    no = m_patchedNode->getOutputArrangement(0);
    for (RouteList& list : o->m_outputRoutes)
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [&](const Route& r) { return r.peer == m_patchedNode && !ni->hasSpeaker(r.speaker); }),
                   list.end());
    for (RouteList& list : m_inputRoutes)
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [&](const Route& r) { return r.peer == m_patchedNode && !no->hasSpeaker(r.speaker); }),
                   list.end());
}

void ZykOpPatcher::setPatchedNode(ZykOperator* node, bool adoptArrangement, bool defaultRoutes)
{
    if (!m_linkedOutputPatcher)
        return;
    const ASpeakerArrangement none(-1);
    if (m_patchedNode) {
        releaseInputSide();
        removeChild(m_patchedNode);
        m_patchedNode = nullptr;
        if (!node || !defaultRoutes) {
            clearAllRoutes();
            applyDefaultRoutes(none, none, true);
        }
    }
    m_adoptedArrangement.clearSpeakers();
    if (adoptArrangement) {
        if (node && node->getOutputArrangement(0))
            m_adoptedArrangement.assign(*node->getOutputArrangement(0));
        ASpeakerArrangement both(-1);
        ZykSpeakerLists::unionOf(m_adoptedArrangement, *m_linkedOutputPatcher->getOutputArrangement(0), both);
        setPatchArrangement(both, false);
    }
    if (node) {
        m_patchedNode = node;
        addChild(node);
        if (defaultRoutes) {
            clearAllRoutes();
            applyDefaultRoutes(none, none, true);
        } else {
            dropStaleRoutes();
        }
    }
    rebuild();
    markChanged(1);
}

bool ZykOpPatcher::toggleBypass(int32_t speaker)
{
    ZykOpPatcher* o = m_linkedOutputPatcher;
    if (!o || !getInputArrangement(0)->hasSpeaker(speaker) || !o->getOutputArrangement(0)->hasSpeaker(speaker))
        return false;
    RouteList* in = getInputRoutes(speaker);
    RouteList* out = o->getOutputRoutes(speaker);
    auto directIn = [&](const Route& r) { return r.peer == o && samePeerSpeaker(r.speaker, speaker); };
    auto directOut = [&](const Route& r) { return r.peer == this && samePeerSpeaker(r.speaker, speaker); };
    const bool hasIn = std::any_of(in->begin(), in->end(), directIn);
    const bool hasOut = std::any_of(out->begin(), out->end(), directOut);
    if (hasIn && hasOut) {
        in->erase(std::remove_if(in->begin(), in->end(), directIn), in->end());
        out->erase(std::remove_if(out->begin(), out->end(), directOut), out->end());
    } else {
        const bool nodeIn = m_patchedNode && std::any_of(in->begin(), in->end(), [&](const Route& r) { return r.peer == m_patchedNode; });
        const bool nodeOut = m_patchedNode && std::any_of(out->begin(), out->end(), [&](const Route& r) { return r.peer == m_patchedNode; });
        if (nodeIn && nodeOut)
            return false;
        if (!hasOut)
            o->addOutputRoute(speaker, this, 0, speaker);
        if (!hasIn)
            addInputRoute(speaker, o, 0, speaker);
    }
    rebuild();
    markChanged(1);
    return true;
}

bool ZykOpPatcher::rotateRoutes(int32_t outputSteps, int32_t inputSteps)
{
    ZykOpPatcher* o = m_linkedOutputPatcher;
    if (getInputPin(0)->getSpeakerCount() < 2 || m_inputRoutes.size() < 2)
        return false;
    if (o && (o->getOutputPin(0)->getSpeakerCount() < 2 || o->m_outputRoutes.size() < 2))
        return false;
    // On O's side a list is held by a route to the node that O's bypass patcher patches.
    const ZykOperator* outputNode = o && o->m_bypassPatcher ? o->m_bypassPatcher->m_patchedNode : nullptr;
    auto free = [](const RouteList& list, const ZykOperator* node) {
        return !node || std::none_of(list.begin(), list.end(), [node](const Route& r) { return r.peer == node; });
    };
    auto moving = [](std::vector<RouteList>& lists, int32_t direction) -> RouteList& {
        return direction < 0 ? lists.front() : lists.back();
    };
    auto shift = [](std::vector<RouteList>& lists, int32_t direction) {
        if (direction < 0)
            std::rotate(lists.begin(), lists.begin() + 1, lists.end());
        else
            std::rotate(lists.rbegin(), lists.rbegin() + 1, lists.rend());
    };
    // A whole turn changes nothing: any count comes down to less than one.
    auto turns = [](int32_t steps, size_t size) {
        return static_cast<int32_t>((steps < 0 ? -int64_t(steps) : int64_t(steps)) % int64_t(size));
    };

    const bool together = o && outputSteps == inputSteps;
    const bool outputSide = o && (together || outputSteps != 0);
    const bool inputSide = together || !outputSide;
    const int32_t steps = outputSide ? outputSteps : inputSteps;
    const int32_t direction = steps < 0 ? -1 : 1;
    int32_t count = outputSide ? turns(steps, o->m_outputRoutes.size()) : turns(steps, m_inputRoutes.size());
    if (together)
        count = std::min(count, turns(steps, m_inputRoutes.size()));

    // Without a step nothing may change: the tables are put back as they were.
    const std::vector<RouteList> inputBefore = m_inputRoutes;
    if (inputSide && o)
        for (RouteList& list : m_inputRoutes)
            list.erase(std::remove_if(list.begin(), list.end(), [o](const Route& r) { return r.peer == o; }), list.end());
    int32_t made = 0;
    for (; made < count; ++made) {
        if (outputSide && !free(moving(o->m_outputRoutes, direction), outputNode))
            break;
        if (inputSide && !free(moving(m_inputRoutes, direction), m_patchedNode))
            break;
        if (outputSide)
            shift(o->m_outputRoutes, direction);
        if (inputSide)
            shift(m_inputRoutes, direction);
    }
    if (made == 0) {
        m_inputRoutes = inputBefore;
        return false;
    }
    if (o)
        remakeRoutesFromLinked();
    rebuild();
    markChanged(1);
    return true;
}

void ZykOpPatcher::remakeRoutesFromLinked()
{
    ZykOpPatcher* o = m_linkedOutputPatcher;
    for (RouteList& list : m_inputRoutes)
        list.erase(std::remove_if(list.begin(), list.end(), [o](const Route& r) { return r.peer == o; }), list.end());
    const ZykConnectionArrangement* out = o->getOutputPin(0);
    for (int32_t j = 0; j < out->getSpeakerCount() && j < static_cast<int32_t>(o->m_outputRoutes.size()); ++j)
        for (const Route& r : o->m_outputRoutes[static_cast<size_t>(j)])
            if (r.peer == this && getInputArrangement(0)->hasSpeaker(r.speaker))
                addInputRoute(r.speaker, o, 0, out->speakerTypeAt(j));
    if (!m_patchedNode)
        return;
    const ZykConnectionArrangement* in = getInputPin(0);
    for (int32_t j = 0; j < in->getSpeakerCount() && j < static_cast<int32_t>(m_inputRoutes.size()); ++j) {
        RouteList& list = m_inputRoutes[static_cast<size_t>(j)];
        const bool viaNode = std::any_of(list.begin(), list.end(), [this](const Route& r) { return r.peer == m_patchedNode; });
        const bool direct = std::any_of(list.begin(), list.end(), [o](const Route& r) { return r.peer == o; });
        if (!viaNode || !direct)
            continue;
        const int32_t speaker = in->speakerTypeAt(j);
        list.erase(std::remove_if(list.begin(), list.end(), [o](const Route& r) { return r.peer == o; }), list.end());
        for (RouteList& outList : o->m_outputRoutes)
            outList.erase(std::remove_if(outList.begin(), outList.end(),
                                         [&](const Route& r) { return r.peer == this && samePeerSpeaker(r.speaker, speaker); }),
                          outList.end());
    }
}

// --- wiring

void ZykOpPatcher::releaseInputSide()
{
    disconnectInputPin(0);
    if (m_patchedNode) {
        m_patchedNode->disconnectInputPin(0);
        m_patchedNode->disconnectOutputPin(0);
    }
    for (auto& made : m_madeOperators)
        removeChild(made.get());
    m_madeOperators.clear();
    if (m_inputDelay) {
        removeChild(m_inputDelay.get());
        m_inputDelay.reset();
    }
}

void ZykOpPatcher::releaseLinkedMadeOperators()
{
    for (auto& made : m_linkedMadeOperators)
        if (made->getParent())
            made->getParent()->removeChild(made.get());
    m_linkedMadeOperators.clear();
}

void ZykOpPatcher::connectIntoInput(ZykOperator* target, int32_t targetSpeaker, ZykOperator* source,
                                    int32_t sourcePin, int32_t sourceSpeaker,
                                    std::vector<std::unique_ptr<ZykOperator>>& made, ZykProcessNode* owner)
{
    ZykSpeakerConnection* c = target->inputConnection(0, targetSpeaker);
    if (!c)
        return;
    if (!c->isConnected()) {
        target->connectInput(source, sourcePin, sourceSpeaker, 0, targetSpeaker);
        return;
    }
    ZykOperator* feeder = c->getPeer();
    if (feeder->isA(ZykOpMerger::kClassName)) {
        const int32_t added = feeder->addInputSpeaker(0);
        feeder->connectInput(source, sourcePin, sourceSpeaker, 0, added);
        return;
    }
    const ZykSpeakerConnection old = *c;
    target->disconnectInput(0, targetSpeaker);
    auto merger = std::make_unique<ZykOpMerger>("patcher merger");
    owner->addChild(merger.get());
    const ZykConnectionArrangement* in = merger->getInputPin(0);
    merger->connectInput(old.getPeer(), old.getPeerPin(), old.getPeerSpeaker(), 0, in->speakerTypeAt(0));
    merger->connectInput(source, sourcePin, sourceSpeaker, 0, in->speakerTypeAt(1));
    target->connectInput(merger.get(), 0, merger->getOutputPin(0)->speakerTypeAt(0), 0, targetSpeaker);
    made.push_back(std::move(merger));
}

void ZykOpPatcher::routeIntoPatcher(ZykOpPatcher* owner, int32_t speaker, ZykOperator* source, int32_t sourcePin,
                                    int32_t sourceSpeaker)
{
    // Routes that bypass a node with latency are delayed by it, so every speaker arrives in step.
    const int32_t latency = getLatency();
    if (latency > 0) {
        if (!m_inputDelay) {
            m_inputDelay = std::make_unique<ZykOpDelay>("patcher input delay ", ASpeakerArrangement(-1), latency,
                                                        m_blockSize);
            addChild(m_inputDelay.get());
        } else if (m_inputDelay->getDelay() != latency) {
            m_inputDelay->setDelay(latency);
        }
        const int32_t lane = m_inputDelay->addChannel();
        owner->connectToDestination(source, sourcePin, sourceSpeaker, m_inputDelay.get(), lane);
        connectIntoInput(this, speaker, m_inputDelay.get(), 0, lane, m_madeOperators, this);
        return;
    }
    ZykSpeakerConnection* c = inputConnection(0, speaker);
    if (c && c->isConnected()) {
        // A second source for the speaker: the merger comes first, then O's speaker feeds it.
        ZykOperator* feeder = c->getPeer();
        if (feeder->isA(ZykOpMerger::kClassName)) {
            const int32_t added = feeder->addInputSpeaker(0);
            owner->connectToDestination(source, sourcePin, sourceSpeaker, feeder, added);
            return;
        }
        const ZykSpeakerConnection old = *c;
        disconnectInput(0, speaker);
        auto merger = std::make_unique<ZykOpMerger>("patcher merger");
        addChild(merger.get());
        const ZykConnectionArrangement* in = merger->getInputPin(0);
        merger->connectInput(old.getPeer(), old.getPeerPin(), old.getPeerSpeaker(), 0, in->speakerTypeAt(0));
        owner->connectToDestination(source, sourcePin, sourceSpeaker, merger.get(), in->speakerTypeAt(1));
        connectInput(merger.get(), 0, merger->getOutputPin(0)->speakerTypeAt(0), 0, speaker);
        m_madeOperators.push_back(std::move(merger));
        return;
    }
    owner->connectToDestination(source, sourcePin, sourceSpeaker, this, speaker);
}

void ZykOpPatcher::connectToDestination(ZykOperator* source, int32_t sourcePin, int32_t sourceSpeaker,
                                        ZykOperator* destination, int32_t destinationSpeaker)
{
    // This patcher is O here: source is O itself, and a speaker that feeds something already fans
    // out through a splitter.
    ZykSpeakerConnection* c = source->outputConnection(sourcePin, sourceSpeaker);
    if (!c)
        return;
    if (!c->isConnected()) {
        destination->connectInput(source, sourcePin, sourceSpeaker, 0, destinationSpeaker);
        return;
    }
    ZykOperator* fed = c->getPeer();
    if (fed->isA(ZykOpSplitter::kClassName)) {
        const int32_t added = fed->addOutputSpeaker(0);
        destination->connectInput(fed, 0, added, 0, destinationSpeaker);
        return;
    }
    const ZykSpeakerConnection old = *c;
    source->disconnectOutput(sourcePin, sourceSpeaker);
    auto splitter = std::make_unique<ZykOpSplitter>("patcher splitter");
    addChild(splitter.get());
    const ZykConnectionArrangement* out = splitter->getOutputPin(0);
    splitter->connectInput(source, sourcePin, sourceSpeaker, 0, splitter->getInputPin(0)->speakerTypeAt(0));
    old.getPeer()->connectInput(splitter.get(), 0, out->speakerTypeAt(0), old.getPeerPin(), old.getPeerSpeaker());
    destination->connectInput(splitter.get(), 0, out->speakerTypeAt(1), 0, destinationSpeaker);
    m_linkedMadeOperators.push_back(std::move(splitter));
}

bool ZykOpPatcher::hasSourceSpeaker(ZykOperator* op, int32_t pin, int32_t speaker, bool outputSide) const
{
    const ASpeakerArrangement* a = outputSide ? op->getOutputArrangement(pin) : op->getInputArrangement(pin);
    return a && a->hasSpeaker(speaker);
}

void ZykOpPatcher::connectOutputs(ZykOpPatcher* partner, bool enabled)
{
    releaseLinkedMadeOperators();
    if (!enabled) {
        if (m_bypassPatcher)
            for (int32_t type : getOutputArrangement(0)->types())
                if (m_bypassPatcher->getInputArrangement(0)->hasSpeaker(type))
                    m_bypassPatcher->connectInput(this, 0, type, 0, type);
        return;
    }
    const ZykConnectionArrangement* out = getOutputPin(0);
    for (int32_t j = 0; j < out->getSpeakerCount() && j < static_cast<int32_t>(m_outputRoutes.size()); ++j) {
        const int32_t s = out->speakerTypeAt(j);
        for (const Route& r : m_outputRoutes[static_cast<size_t>(j)]) {
            if (!r.peer || !hasSourceSpeaker(r.peer, r.pin, r.speaker, false))
                continue;
            if (isPatcher(r.peer)) {
                auto* p = static_cast<ZykOpPatcher*>(r.peer);
                if (p == partner || p->getLinkedOutputPatcher() == this)
                    p->routeIntoPatcher(this, r.speaker, this, 0, s);
                continue;
            }
            connectToDestination(this, 0, s, r.peer, r.speaker);
        }
    }
}

void ZykOpPatcher::rebuild()
{
    releaseInputSide();
    if (m_enabled) {
        const ZykConnectionArrangement* in = getInputPin(0);
        for (int32_t j = 0; j < in->getSpeakerCount() && j < static_cast<int32_t>(m_inputRoutes.size()); ++j) {
            const int32_t s = in->speakerTypeAt(j);
            for (const Route& r : m_inputRoutes[static_cast<size_t>(j)]) {
                if (!r.peer || isPatcher(r.peer) || !hasSourceSpeaker(r.peer, r.pin, r.speaker, true))
                    continue;
                connectIntoInput(this, s, r.peer, r.pin, r.speaker, m_madeOperators, this);
            }
        }
    }
    if (m_linkedOutputPatcher)
        m_linkedOutputPatcher->connectOutputs(this, m_enabled);
}

void ZykOpPatcher::resetPatch()
{
    releaseInputSide();
    if (m_patchedNode)
        removeChild(m_patchedNode);
    m_patchedNode = nullptr;
    m_adoptedArrangement.clearSpeakers();
    if (m_linkedOutputPatcher)
        m_linkedOutputPatcher->releaseLinkedMadeOperators();
    m_linkedOutputPatcher = nullptr;
    m_bypassPatcher = nullptr;
    setPatchArrangement(ASpeakerArrangement(-1), false);
    setEnabled(true);
}

// --- processing

bool ZykOpPatcher::process()
{
    if (m_linkedOutputPatcher)
        for (auto& made : m_linkedOutputPatcher->m_linkedMadeOperators)
            made->process();
    if (m_patchedNode)
        m_patchedNode->process();
    if (m_inputDelay)
        m_inputDelay->process();
    for (auto& made : m_madeOperators)
        made->process();
    return true;
}

bool ZykOpPatcher::prepare(ABufferPool* pool)
{
    // In signal order: O's splitters feed N and the delay, which feed the mergers.
    if (m_linkedOutputPatcher)
        for (auto& made : m_linkedOutputPatcher->m_linkedMadeOperators)
            made->prepare(pool);
    if (m_patchedNode)
        m_patchedNode->prepare(pool);
    if (m_inputDelay)
        m_inputDelay->prepare(pool);
    for (auto& made : m_madeOperators)
        made->prepare(pool);
    return true;
}

float* ZykOpPatcher::getOutputBuffer(int32_t pin, int32_t speaker)
{
    (void)pin;
    ZykSpeakerConnection* c = inputConnection(0, speaker);
    if (!c || !c->isConnected())
        return silentBuffer();
    return c->getPeer()->getOutputBuffer(c->getPeerPin(), c->getPeerSpeaker());
}

bool ZykOpPatcher::isOutputLive(int32_t pin, int32_t speaker)
{
    (void)pin;
    return isInputLive(0, speaker);
}

float* ZykOpPatcher::offerInputBuffer(int32_t pin, int32_t speaker)
{
    (void)pin;
    ZykSpeakerConnection* c = outputConnection(0, speaker);
    if (!c || !c->isConnected())
        return nullptr;
    return c->getPeer()->offerInputBuffer(c->getPeerPin(), c->getPeerSpeaker());
}

int32_t ZykOpPatcher::getLatency()
{
    return m_enabled && m_patchedNode ? m_patchedNode->getLatency() : 0;
}

ZykProcessNode* ZykOpPatcher::getInnerNode(int32_t key)
{
    return m_patchedNode ? m_patchedNode->getInnerNode(key) : nullptr;
}

void ZykOpPatcher::markChanged(int32_t bit)
{
    m_changed = true;
    if (m_patchedNode)
        m_patchedNode->markChanged(bit);
}

bool ZykOpPatcher::takeChanged(int32_t bit)
{
    return m_patchedNode ? m_patchedNode->takeChanged(bit) : false;
}

void ZykOpPatcher::setInputSilent(int32_t bus)
{
    if (m_patchedNode)
        m_patchedNode->setInputSilent(bus);
}

bool ZykOpPatcher::isOutputSilent(int32_t bus)
{
    return m_patchedNode && m_patchedNode->isOutputSilent(bus);
}

bool ZykOpPatcher::configureArrangements(const ASpeakerArrangement& input, const ASpeakerArrangement& output)
{
    ASpeakerArrangement both(-1);
    ZykSpeakerLists::unionOf(input, output, both);
    return setPatchArrangement(both, true);
}

void ZykOpPatcher::resume()
{
    ZykOperator::resume();
    if (m_patchedNode && m_patchedNode->getLatency() != m_nodeLatency) {
        m_nodeLatency = m_patchedNode->getLatency();
        rebuild();
    }
}

void ZykOpPatcher::selectBufferSet(int32_t index)
{
    ZykProcessNode::selectBufferSet(index);
}

// --- persistence

bool ZykOpPatcher::storeAttributes(FAttributes& attributes)
{
    ZykOpPatcher* o = m_linkedOutputPatcher;
    if (!o)
        return false;
    auto idOf = [this](const ZykOperator* peer, const ZykOperator* partner) {
        if (peer == partner)
            return int64_t(-2);
        if (peer && peer == m_patchedNode)
            return int64_t(0);
        return int64_t(-1);
    };
    const ZykConnectionArrangement* out = o->getOutputPin(0);
    for (int32_t j = 0; j < out->getSpeakerCount() && j < static_cast<int32_t>(o->m_outputRoutes.size()); ++j) {
        auto* item = new FAttributes;
        item->setInt64("Prev Output Speaker Type", out->speakerTypeAt(j));
        for (const Route& r : o->m_outputRoutes[static_cast<size_t>(j)]) {
            auto* entry = new FAttributes;
            entry->setInt64("ID", idOf(r.peer, this));
            entry->setInt64("Arrangement Index", r.pin);
            entry->setInt64("Speaker Type", r.speaker);
            item->addListObject("Prev Output Connection", Orvantide::IPtr<CmObject>::adopt(entry));
        }
        attributes.addListObject("Prev Output Connections", Orvantide::IPtr<CmObject>::adopt(item));
    }
    const ZykConnectionArrangement* in = getInputPin(0);
    for (int32_t j = 0; j < in->getSpeakerCount() && j < static_cast<int32_t>(m_inputRoutes.size()); ++j) {
        auto* item = new FAttributes;
        item->setInt64("Input Speaker Type", in->speakerTypeAt(j));
        for (const Route& r : m_inputRoutes[static_cast<size_t>(j)]) {
            auto* entry = new FAttributes;
            entry->setInt64("ID", idOf(r.peer, o));
            entry->setInt64("Arrangement Index", r.pin);
            entry->setInt64("Speaker Type", r.speaker);
            item->addListObject("Input Connection", Orvantide::IPtr<CmObject>::adopt(entry));
        }
        attributes.addListObject("Input Connections", Orvantide::IPtr<CmObject>::adopt(item));
    }
    return true;
}

bool ZykOpPatcher::restoreAttributes(FAttributes& attributes)
{
    ZykOpPatcher* o = m_linkedOutputPatcher;
    if (!o)
        return false;
    if (attributes.getListCount("Prev Output Connections") < o->getOutputPin(0)->getSpeakerCount() ||
        attributes.getListCount("Input Connections") < getInputPin(0)->getSpeakerCount())
        return true;
    clearAllRoutes();
    auto readSide = [&](const char* listName, const char* typeName, const char* entryName, bool outputSide) {
        attributes.rewindList(listName);
        const int32_t items = attributes.getListCount(listName);
        for (int32_t i = 0; i < items; ++i) {
            auto object = attributes.getNextListObject(listName, FAttributes::kClassName);
            if (!object)
                continue;
            auto* item = static_cast<FAttributes*>(object.get());
            int32_t itemSpeaker = INT32_MAX;
            if (!item->getInt32(typeName, itemSpeaker))
                itemSpeaker = INT32_MAX;
            item->rewindList(entryName);
            const int32_t entries = std::min(item->getListCount(entryName), kMaxStoredRoutes);
            for (int32_t k = 0; k < entries; ++k) {
                auto e = item->getNextListObject(entryName, FAttributes::kClassName);
                if (!e)
                    continue;
                auto* entry = static_cast<FAttributes*>(e.get());
                int32_t id = -1;
                int32_t pin = 0;
                int32_t speaker = INT32_MAX;
                if (!entry->getInt32("ID", id))
                    id = -1;
                if (!entry->getInt32("Arrangement Index", pin))
                    pin = 0;
                if (!entry->getInt32("Speaker Type", speaker))
                    speaker = INT32_MAX;
                const ASpeakerArrangement* side = outputSide ? o->getOutputArrangement(0) : getInputArrangement(0);
                if (!side->hasSpeaker(speaker) || pin < 0)
                    continue;
                ZykOperator* peer = id == -2 ? (outputSide ? static_cast<ZykOperator*>(this) : o)
                                   : id == 0 ? m_patchedNode
                                             : nullptr;
                if (!peer)
                    continue;
                if (outputSide)
                    o->addOutputRoute(itemSpeaker, peer, pin, speaker);
                else
                    addInputRoute(itemSpeaker, peer, pin, speaker);
            }
        }
    };
    readSide("Prev Output Connections", "Prev Output Speaker Type", "Prev Output Connection", true);
    readSide("Input Connections", "Input Speaker Type", "Input Connection", false);
    markChanged(1);
    return true;
}

bool ZykOpPatcher::readObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    auto fail = [&archive](int32_t error) {
        if (archive.getError() == FObjectArchiveBase::kNoError)
            archive.setError(error);
        return false;
    };
    if (!stream)
        return fail(FObjectArchiveBase::kStreamError);
    int32_t leading = 0;
    if (!stream->readInt32(leading))
        return fail(FObjectArchiveBase::kStreamError);
    // Both tables are read whole before any route changes, so that damaged data loses nothing.
    struct Item {
        bool outputSide;
        int32_t speaker;
        RouteList routes;
    };
    std::vector<Item> items;
    if (archive.getBytesLeft() > 0) {
        // Per side: a count of speakers, each an int32 speaker and a count of routes, and per route an
        // int32 ID and an int32 speaker.
        constexpr int64_t kItemBytes = 8;
        constexpr int64_t kRouteBytes = 8;
        for (const bool outputSide : {true, false}) {
            int32_t count = 0;
            if (!stream->readInt32(count))
                return fail(FObjectArchiveBase::kStreamError);
            if (count < 0 || count > kMaxStoredRoutes || int64_t(count) * kItemBytes > archive.getBytesLeft())
                return fail(FObjectArchiveBase::kRecordError);
            for (int32_t i = 0; i < count; ++i) {
                Item item{outputSide, 0, {}};
                int32_t routes = 0;
                if (!stream->readInt32(item.speaker) || !stream->readInt32(routes))
                    return fail(FObjectArchiveBase::kStreamError);
                if (routes < 0 || routes > kMaxStoredRoutes || int64_t(routes) * kRouteBytes > archive.getBytesLeft())
                    return fail(FObjectArchiveBase::kRecordError);
                for (int32_t k = 0; k < routes; ++k) {
                    int32_t id = -1;
                    int32_t speaker = 0;
                    if (!stream->readInt32(id) || !stream->readInt32(speaker))
                        return fail(FObjectArchiveBase::kStreamError);
                    ZykOperator* peer = id == -2 ? (outputSide ? static_cast<ZykOperator*>(this) : m_linkedOutputPatcher)
                                       : id == 0 ? m_patchedNode
                                                 : nullptr;
                    if (peer)
                        item.routes.push_back({peer, 0, speaker});
                }
                items.push_back(std::move(item));
            }
        }
    }
    if (archive.getError() != FObjectArchiveBase::kNoError)
        return false;
    for (Item& item : items) {
        RouteList* list = nullptr;
        if (item.outputSide)
            list = m_linkedOutputPatcher ? m_linkedOutputPatcher->getOutputRoutes(item.speaker) : nullptr;
        else
            list = getInputRoutes(item.speaker);
        if (list)
            *list = std::move(item.routes);
    }
    markChanged(1);
    return true;
}
