#include "studio/engine/zykopoutputpatcher.h"

#include "foundation/object/cmclassinfo.h"
#include "studio/engine/zykopbus.h"
#include "studio/engine/zykopdelay.h"
#include "studio/engine/zykprocessroot.h"
#include "studio/engine/zykprocessunit.h"

CM_REGISTER_CLASS(ZykOpOutputPatcher, 1)

ZykOpOutputPatcher::ZykOpOutputPatcher(const char* name) : ZykOpPatcher(name) {}

ZykOpOutputPatcher::ZykOpOutputPatcher(const ZykOpOutputPatcher& other)
    : ZykOpPatcher(other), m_ownOffset(other.m_ownOffset), m_appliedOffset(other.m_appliedOffset)
{
    if (const int32_t delay = other.getOutputDelay(); delay > 0) {
        m_outputDelay = std::make_unique<ZykOpDelay>("patcher output delay", *getInputArrangement(0), delay, m_blockSize);
        addChild(m_outputDelay.get());
    }
}

ZykOpOutputPatcher::~ZykOpOutputPatcher()
{
    attachBus(nullptr);
    if (m_outputDelay)
        removeChild(m_outputDelay.get());
}

bool ZykOpOutputPatcher::setPatchArrangement(const ASpeakerArrangement& arrangement, bool rebuildBypass)
{
    if (m_attachedBus)
        return true;
    const ASpeakerArrangement old(*getInputArrangement(0));
    ZykOpPatcher::setPatchArrangement(arrangement, rebuildBypass);
    if (m_linkedOutputPatcher)
        applyDefaultRoutes(*m_linkedOutputPatcher->getOutputArrangement(0), old, true);
    return true;
}

void ZykOpOutputPatcher::attachBus(ZykOpBus* bus)
{
    if (m_attachedBus) {
        ZykOpBus* former = m_attachedBus;
        m_attachedBus = nullptr;
        former->removeSource(this);
    }
    if (bus)
        setPatchArrangement(*bus->getInputArrangement(0), false);
    else if (m_linkedOutputPatcher)
        setPatchArrangement(*m_linkedOutputPatcher->getOutputArrangement(0), false);
    m_writeIndex.store(0, std::memory_order_release);
    m_readIndex.store(0, std::memory_order_release);
    m_startCounter.store(0, std::memory_order_release);
    m_expectedCounter.store(0, std::memory_order_release);
    m_attachedBus = bus;
    if (bus)
        bus->addSource(this);
}

void ZykOpOutputPatcher::resetPatch()
{
    attachBus(nullptr);
    ZykOpPatcher::resetPatch();
}

void ZykOpOutputPatcher::rebuild()
{
    ZykOpPatcher::rebuild();
    wireFrontNode();
}

void ZykOpOutputPatcher::wireFrontNode()
{
    wireOutputDelay();
}

void ZykOpOutputPatcher::wireOutputDelay()
{
    if (!m_outputDelay)
        return;
    m_outputDelay->disconnectInputPin(0);
    m_outputDelay->disconnectOutputPin(0);
    m_outputDelay->configureArrangements(*getInputArrangement(0), *getInputArrangement(0));
    insertInFront(m_outputDelay.get());
}

void ZykOpOutputPatcher::insertInFront(ZykOperator* node)
{
    const ZykConnectionArrangement* in = getInputPin(0);
    for (int32_t j = 0; j < in->getSpeakerCount(); ++j) {
        const int32_t type = in->speakerTypeAt(j);
        const ZykSpeakerConnection c = *getInputPin(0)->connectionAt(j);
        if (!c.isConnected() || !node->getInputArrangement(0)->hasSpeaker(type))
            continue;
        disconnectInput(0, type);
        node->connectInput(c.getPeer(), c.getPeerPin(), c.getPeerSpeaker(), 0, type);
        connectInput(node, 0, type, 0, type);
    }
}

void ZykOpOutputPatcher::setOutputDelay(int32_t samples)
{
    if (samples < 1) {
        if (m_outputDelay) {
            m_outputDelay->disconnectInputPin(0);
            m_outputDelay->disconnectOutputPin(0);
            removeChild(m_outputDelay.get());
            m_outputDelay.reset();
            rebuild();
        }
        return;
    }
    if (m_outputDelay) {
        m_outputDelay->setDelay(samples);
        return;
    }
    m_outputDelay = std::make_unique<ZykOpDelay>("patcher output delay", *getInputArrangement(0), samples, m_blockSize);
    addChild(m_outputDelay.get());
    rebuild();
}

int32_t ZykOpOutputPatcher::getOutputDelay() const
{
    return m_outputDelay ? m_outputDelay->getDelay() : 0;
}

int64_t ZykOpOutputPatcher::collectTimeOffset()
{
    ZykProcessUnit* unit = getProcessUnit();
    return unit ? unit->getTimeOffset(this) : 0;
}

void ZykOpOutputPatcher::applyTimeOffsets(int64_t offset)
{
    if (!getProcessUnit())
        return;
    m_ownOffset = offset;
    applyOutputDelay(offset);
}

void ZykOpOutputPatcher::applyOutputDelay(int64_t offset)
{
    ZykProcessUnit* unit = getProcessUnit();
    if (!unit)
        return;
    // This path is delayed by what the slowest path needs beyond its own.
    const int64_t samples = offset - unit->getTimeOffset(this);
    if (samples < 0 || samples > INT32_MAX / 4)
        return;
    m_appliedOffset = offset;
    setOutputDelay(static_cast<int32_t>(samples));
}

void ZykOpOutputPatcher::resetTimeOffsets()
{
    m_ownOffset = 0;
    m_appliedOffset = 0;
    setOutputDelay(0);
}

bool ZykOpOutputPatcher::process()
{
    ZykOpPatcher::process();
    processFrontNode();
    if (m_outputDelay)
        m_outputDelay->process();
    publishBlock();
    return true;
}

void ZykOpOutputPatcher::publishBlock()
{
    if (m_mainInputChannels < 1 || (m_expectedCounter.load(std::memory_order_acquire) & 1) == 0)
        return;
    const auto sets = static_cast<uint32_t>(m_blockPositions.size());
    if (sets == 0 || m_indexMap.size() != sets)
        return;
    const int64_t position = m_root ? m_root->getBlockPosition(this) : 0;
    // One set is the common case: no division on the block thread for it.
    const auto current = sets == 1 ? 0u : static_cast<uint32_t>(m_currentBufferSet) % sets;
    m_blockPositions[current] = position;
    const auto w = static_cast<uint32_t>(m_writeIndex.load(std::memory_order_relaxed));
    m_indexMap[sets == 1 ? 0u : w % sets] = static_cast<int32_t>(current);
    // The position and the set are in place before the bus can see the new index.
    m_writeIndex.store(static_cast<int32_t>(w + 1), std::memory_order_release);
}

bool ZykOpOutputPatcher::selectBlock(int64_t position)
{
    if (m_startCounter.load(std::memory_order_acquire) != m_expectedCounter.load(std::memory_order_acquire))
        return false;
    const auto sets = static_cast<uint32_t>(m_blockPositions.size());
    if (sets == 0)
        return false;
    for (;;) {
        const int32_t r = m_readIndex.load(std::memory_order_relaxed);
        if (r == m_writeIndex.load(std::memory_order_acquire))
            return false;
        const int32_t set = m_indexMap[sets == 1 ? 0u : static_cast<uint32_t>(r) % sets];
        const int64_t stamped = m_blockPositions[static_cast<size_t>(set)];
        if (stamped == position) {
            m_selectedSet = set;
            return true;
        }
        if (stamped > position)
            return false;
        m_readIndex.store(r + 1, std::memory_order_release);
    }
}

float** ZykOpOutputPatcher::getSelectedOutputs(const uint8_t*& wanted, int32_t& channels) const
{
    wanted = nullptr;
    channels = 0;
    if (m_outputPins.empty())
        return nullptr;
    wanted = m_outputChannelWanted[0].data();
    channels = m_outputPins[0] ? m_outputPins[0]->getSpeakerCount() : 0;
    if (m_selectedSet < 0 || m_selectedSet >= static_cast<int32_t>(m_outputSets.size()))
        return nullptr;
    const auto& pins = m_outputSets[static_cast<size_t>(m_selectedSet)];
    return pins.empty() || pins[0].empty() ? nullptr : const_cast<float**>(pins[0].data());
}

void ZykOpOutputPatcher::markStarted()
{
    const int32_t counter = m_startCounter.load(std::memory_order_acquire);
    if ((counter & 1) == 0)
        m_startCounter.store(counter + 1, std::memory_order_release);
}

void ZykOpOutputPatcher::markStopped()
{
    const int32_t counter = m_startCounter.load(std::memory_order_acquire);
    if (counter & 1)
        m_startCounter.store(counter + 1, std::memory_order_release);
}

bool ZykOpOutputPatcher::checkSettled()
{
    const int32_t counter = m_startCounter.load(std::memory_order_acquire);
    if (counter != m_expectedCounter.load(std::memory_order_acquire)) {
        if ((counter & 1) == 0)
            m_readIndex.store(m_writeIndex.load(std::memory_order_acquire), std::memory_order_release);
        m_expectedCounter.store(counter, std::memory_order_release);
    }
    return m_readIndex.load(std::memory_order_acquire) == m_writeIndex.load(std::memory_order_acquire);
}

bool ZykOpOutputPatcher::prepare(ABufferPool* pool)
{
    ZykOpPatcher::prepare(pool);
    prepareFrontNode(pool);
    if (m_outputDelay)
        m_outputDelay->prepare(pool);
    const ZykConnectionArrangement* out = getOutputPin(0);
    for (int32_t j = 0; j < out->getSpeakerCount(); ++j) {
        const int32_t type = out->speakerTypeAt(j);
        setOutputEntry(0, j, getOutputBuffer(0, type), isOutputLive(0, type));
    }
    return true;
}

float* ZykOpOutputPatcher::offerInputBuffer(int32_t pin, int32_t speaker)
{
    (void)pin;
    // Upstream operators may write straight into the bus's buffers where the bus offers them.
    return m_attachedBus ? m_attachedBus->offerInputBuffer(0, speaker) : nullptr;
}

bool ZykOpOutputPatcher::isInputWanted(int32_t pin, int32_t speaker)
{
    (void)pin;
    (void)speaker;
    return m_attachedBus != nullptr;
}

void ZykOpOutputPatcher::selectBufferSet(int32_t index)
{
    ZykOperator::selectBufferSet(index);
}

void ZykOpOutputPatcher::buildBufferTables()
{
    ZykOperator::buildBufferTables();
    const auto sets = static_cast<size_t>(m_bufferSetCount);
    if (m_blockPositions.size() != sets)
        m_blockPositions.assign(sets, 0);
    if (m_indexMap.size() != sets)
        m_indexMap.assign(sets, 0);
}

void ZykOpOutputPatcher::releaseBufferSets()
{
    ZykOperator::releaseBufferSets();
    m_blockPositions.clear();
    m_indexMap.clear();
}
