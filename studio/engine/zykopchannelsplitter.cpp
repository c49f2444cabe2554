#include "studio/engine/zykopchannelsplitter.h"

#include <algorithm>

#include "foundation/object/cmclassinfo.h"
#include "studio/engine/zykopbus.h"
#include "studio/engine/zykopoutputpatcher.h"
#include "studio/engine/zykspeakerlists.h"
#include "studio/kernels/optaudioprimitives.h"

CM_REGISTER_CLASS(ZykOpChannelSplitter, 1)

ZykOpChannelSplitter::ZykOpChannelSplitter(const char* name, int32_t sendCount)
    : ZykOperator(name), m_sendCount(std::clamp(sendCount, 0, 64))
{
    const auto n = static_cast<size_t>(m_sendCount);
    setOutputPinCount(m_sendCount + 1);
    m_sendSourcePatchers.resize(n);
    m_sendPatchers.assign(n, nullptr);
    m_currentGains.assign(n, 1.0f);
    m_targetGains = std::make_unique<std::atomic<float>[]>(n);
    m_requestedFlags = std::make_unique<std::atomic<uint8_t>[]>(n);
    for (size_t s = 0; s < n; ++s) {
        m_targetGains[s].store(1.0f);
        m_requestedFlags[s].store(0);
    }
    m_tailCounters.assign(n, 0);
    m_activeFlags.assign(n, 0);
    m_tapBuffers.assign(n, nullptr);
    m_tapStartGains.assign(n, 1.0f);
    m_tapGainSteps.assign(n, 0.0f);
    m_steadySteps.assign(n, 0.0f);
    m_selectedBuffers = m_tapBuffers.data();
    m_selectedStarts = m_tapStartGains.data();
    m_selectedSteps = m_tapGainSteps.data();
}

ZykOpChannelSplitter::ZykOpChannelSplitter(const ZykOpChannelSplitter& other)
    : ZykOperator(other, CopyConfiguration{}), m_sendCount(other.m_sendCount)
{
    const auto n = static_cast<size_t>(m_sendCount);
    m_sendSourcePatchers.resize(n);
    m_sendPatchers.assign(n, nullptr);
    m_currentGains = other.m_currentGains;
    m_targetGains = std::make_unique<std::atomic<float>[]>(n);
    m_requestedFlags = std::make_unique<std::atomic<uint8_t>[]>(n);
    for (size_t s = 0; s < n; ++s) {
        m_targetGains[s].store(other.m_targetGains[s].load(std::memory_order_acquire));
        m_requestedFlags[s].store(other.m_requestedFlags[s].load(std::memory_order_acquire));
    }
    m_changeCount.store(other.m_changeCount.load(std::memory_order_acquire));
    m_appliedChangeCount = other.m_appliedChangeCount;
    m_tailCounters = other.m_tailCounters;
    m_activeFlags = other.m_activeFlags;
    m_tailBlocks = other.m_tailBlocks;
    m_tailing = other.m_tailing;
    m_tapBuffers.assign(n, nullptr);
    m_tapStartGains.assign(n, 1.0f);
    m_tapGainSteps.assign(n, 0.0f);
    m_steadySteps.assign(n, 0.0f);
    m_selectedBuffers = m_tapBuffers.data();
    m_selectedStarts = m_tapStartGains.data();
    m_selectedSteps = m_tapGainSteps.data();
}

ZykOpChannelSplitter::~ZykOpChannelSplitter()
{
    for (int32_t s = 0; s < m_sendCount; ++s)
        if (m_sendPatchers[static_cast<size_t>(s)] || m_sendSourcePatchers[static_cast<size_t>(s)])
            setSendTarget(s, nullptr, nullptr);
}

bool ZykOpChannelSplitter::takeChanged(int32_t bit)
{
    (void)bit;
    const bool was = m_changed;
    m_changed = false;
    return was;
}

void ZykOpChannelSplitter::setSendActive(int32_t index, bool on)
{
    if (index < 0 || index >= m_sendCount || !m_sendSourcePatchers[static_cast<size_t>(index)])
        return;
    const uint8_t wanted = on ? 1 : 0;
    if (m_requestedFlags[static_cast<size_t>(index)].exchange(wanted, std::memory_order_acq_rel) != wanted)
        m_changeCount.fetch_add(1, std::memory_order_acq_rel);
}

void ZykOpChannelSplitter::setTargetGain(int32_t index, float gain)
{
    if (index >= 0 && index < m_sendCount)
        m_targetGains[static_cast<size_t>(index)].store(gain, std::memory_order_release);
}

float ZykOpChannelSplitter::getTargetGain(int32_t index) const
{
    return index >= 0 && index < m_sendCount ? m_targetGains[static_cast<size_t>(index)].load(std::memory_order_acquire)
                                             : 0.0f;
}

float ZykOpChannelSplitter::getCurrentGain(int32_t index) const
{
    return index >= 0 && index < m_sendCount ? m_currentGains[static_cast<size_t>(index)] : 0.0f;
}

int32_t ZykOpChannelSplitter::getTailCounter(int32_t index) const
{
    return index >= 0 && index < m_sendCount ? m_tailCounters[static_cast<size_t>(index)] : 0;
}

bool ZykOpChannelSplitter::isLastSendActive() const
{
    if (m_sendCount < 1)
        return false;
    const auto last = static_cast<size_t>(m_sendCount - 1);
    return m_sendSourcePatchers[last] && m_requestedFlags[last].load(std::memory_order_acquire) != 0;
}

ZykOpBus* ZykOpChannelSplitter::getSendBus(int32_t index) const
{
    ZykOpOutputPatcher* patcher = getSendPatcher(index);
    return patcher ? patcher->getAttachedBus() : nullptr;
}

ZykOpOutputPatcher* ZykOpChannelSplitter::getSendPatcher(int32_t index) const
{
    return index >= 0 && index < m_sendCount ? m_sendPatchers[static_cast<size_t>(index)] : nullptr;
}

ZykOpPatcher* ZykOpChannelSplitter::getSendSourcePatcher(int32_t index) const
{
    return index >= 0 && index < m_sendCount ? m_sendSourcePatchers[static_cast<size_t>(index)].get() : nullptr;
}

int32_t ZykOpChannelSplitter::getSendLatency(int32_t index) const
{
    ZykOpPatcher* source = getSendSourcePatcher(index);
    ZykOpOutputPatcher* out = getSendPatcher(index);
    return (source ? source->getLatency() : 0) + (out ? out->getLatency() : 0);
}

int32_t ZykOpChannelSplitter::getSendOutputDelay(int32_t index) const
{
    ZykOpOutputPatcher* out = getSendPatcher(index);
    return out ? out->getOutputDelay() : 0;
}

void ZykOpChannelSplitter::recomputeHasSends()
{
    m_hasSends = std::any_of(m_sendSourcePatchers.begin(), m_sendSourcePatchers.end(),
                             [](const auto& p) { return p != nullptr; });
}

void ZykOpChannelSplitter::start()
{
    if (!m_enabled)
        return;
    ZykOperator::start();
    for (int32_t s = 0; s < m_sendCount; ++s)
        m_currentGains[static_cast<size_t>(s)] = m_targetGains[static_cast<size_t>(s)].load(std::memory_order_acquire);
    int32_t longest = 0;
    for (ZykOpOutputPatcher* out : m_sendPatchers)
        if (out)
            longest = std::max(longest, out->getOutputDelay());
    m_tailBlocks = 2;
    if (longest > 0 && m_blockSize > 0)
        m_tailBlocks += longest / m_blockSize + 1;
    // A start follows silence (a stop, an edit, a chain stopped on silent input): the sends that are
    // asked for open at their level at once instead of ramping the first block's attack from zero.
    bool tailing = false;
    for (int32_t si = 0; si < m_sendCount; ++si) {
        const auto s = static_cast<size_t>(si);
        m_activeFlags[s] = m_sendSourcePatchers[s] ? m_requestedFlags[s].load(std::memory_order_acquire) : 0;
        m_tailCounters[s] = m_activeFlags[s] ? m_tailBlocks : 0;
        tailing = tailing || m_tailCounters[s] > 0;
    }
    m_tailing = tailing;
    m_appliedChangeCount = m_changeCount.load(std::memory_order_acquire);
    m_steadyReady = false;
    m_mainInPlace = false;
}

void ZykOpChannelSplitter::freeTapTables()
{
    m_tapTable.clear();
    m_steadyReady = false;
    m_mainInPlace = false;
}

void ZykOpChannelSplitter::allocateTapTables()
{
    m_tapTable.assign(static_cast<size_t>(m_mainInputChannels), ChannelTaps());
    for (ChannelTaps& taps : m_tapTable) {
        taps.sets.assign(static_cast<size_t>(std::max(m_bufferSetCount, 1)), std::vector<Tap>());
        for (auto& set : taps.sets)
            set.reserve(static_cast<size_t>(m_sendCount));
        taps.current = &taps.sets[0];
    }
    const size_t width = static_cast<size_t>(m_sendCount);
    m_steadyBuffers.assign(m_tapTable.size() * width, nullptr);
    m_steadyGains.assign(m_tapTable.size() * width, 0.0f);
    m_steadyCounts.assign(m_tapTable.size(), 0);
    m_steadyReady = false;
    m_mainInPlace = false;
}

void ZykOpChannelSplitter::selectBufferSet(int32_t index)
{
    // Another set has other tap buffers: the steady selection was made from the one before.
    if (index != m_currentBufferSet) {
        m_steadyReady = false;
        m_mainInPlace = false;
    }
    ZykOperator::selectBufferSet(index);
    for (ChannelTaps& taps : m_tapTable)
        if (index >= 0 && index < static_cast<int32_t>(taps.sets.size()))
            taps.current = &taps.sets[static_cast<size_t>(index)];
}

bool ZykOpChannelSplitter::configureArrangements(const ASpeakerArrangement& input, const ASpeakerArrangement& output)
{
    ASpeakerArrangement both(-1);
    ZykSpeakerLists::unionOf(input, output, both);
    if (both.isSameAs(*getInputArrangement(0)))
        return true;
    freeTapTables();
    setInputArrangement(0, both);
    for (int32_t pin = 0; pin < getOutputPinCount(); ++pin)
        setOutputArrangement(pin, both);
    allocateTapTables();
    for (int32_t s = 0; s < m_sendCount; ++s)
        if (ZykOpPatcher* source = m_sendSourcePatchers[static_cast<size_t>(s)].get()) {
            source->setPatchArrangement(both, false);
            reconnectSend(s);
        }
    return true;
}

void ZykOpChannelSplitter::reconnectSend(int32_t index)
{
    ZykOpPatcher* source = getSendSourcePatcher(index);
    if (source) {
        // The source patcher takes the tap of the same speaker on the send's pin, by route, so that
        // its rebuilds keep the wire.
        for (int32_t type : source->getInputArrangement(0)->types()) {
            if (ZykOpPatcher::RouteList* routes = source->getInputRoutes(type)) {
                routes->clear();
                routes->push_back({this, index + 1, type});
            }
        }
        source->rebuild();
        if (ZykOpOutputPatcher* out = getSendPatcher(index))
            out->rebuild();
    }
    recomputeHasSends();
}

bool ZykOpChannelSplitter::isInputWanted(int32_t pin, int32_t speaker)
{
    (void)pin;
    for (int32_t p = 0; p < getOutputPinCount(); ++p)
        if (isOutputWanted(p, speaker))
            return true;
    return false;
}

bool ZykOpChannelSplitter::prepare(ABufferPool* pool)
{
    ZykOperator::prepare(pool);
    if (m_tapTable.size() != static_cast<size_t>(m_mainInputChannels) ||
        (!m_tapTable.empty() && m_tapTable.front().sets.size() != static_cast<size_t>(m_bufferSetCount)))
        allocateTapTables();
    m_steadyReady = false;
    m_mainInPlace = false;
    const ZykConnectionArrangement* in = getInputPin(0);
    for (int32_t i = 0; i < m_mainInputChannels; ++i) {
        ChannelTaps& taps = m_tapTable[static_cast<size_t>(i)];
        const auto set = static_cast<size_t>(std::clamp(m_currentBufferSet, 0, m_bufferSetCount - 1));
        taps.current = &taps.sets[set];
        taps.current->clear();
        const int32_t type = in->speakerTypeAt(i);
        for (int32_t s = 0; s < m_sendCount; ++s)
            if (isOutputWanted(s + 1, type) && i < outputChannelCount(s + 1))
                taps.current->push_back({outputBuffer(s + 1, i), s});
    }
    for (int32_t s = 0; s < m_sendCount; ++s) {
        if (ZykOpPatcher* source = getSendSourcePatcher(s))
            source->prepare(pool);
        if (ZykOpOutputPatcher* out = getSendPatcher(s))
            out->prepare(pool);
    }
    return true;
}

void ZykOpChannelSplitter::takeRequestedFlags(int32_t changes)
{
    bool steady = m_steadyReady && changes == m_appliedChangeCount;
    for (int32_t si = 0; si < m_sendCount; ++si) {
        const auto s = static_cast<size_t>(si);
        const uint8_t active = m_requestedFlags[s].load(std::memory_order_acquire);
        // A flag may already have moved while its change is not yet counted.
        if (active != m_activeFlags[s] ||
            (active && m_targetGains[s].load(std::memory_order_acquire) != m_currentGains[s]))
            steady = false;
        m_activeFlags[s] = active;
    }
    m_steadyBlock = steady;
}

void ZykOpChannelSplitter::buildSteadySelection()
{
    const auto width = static_cast<size_t>(m_sendCount);
    if (m_steadyCounts.size() != m_tapTable.size() || m_steadyBuffers.size() != m_tapTable.size() * width) {
        m_steadyReady = false;
        return;
    }
    for (size_t c = 0; c < m_tapTable.size(); ++c) {
        int32_t n = 0;
        if (const std::vector<Tap>* taps = m_tapTable[c].current)
            for (const Tap& tap : *taps) {
                const auto s = static_cast<size_t>(tap.send);
                if (!m_activeFlags[s])
                    continue;
                m_steadyBuffers[c * width + static_cast<size_t>(n)] = tap.buffer;
                m_steadyGains[c * width + static_cast<size_t>(n)] = m_currentGains[s];
                ++n;
            }
        m_steadyCounts[c] = n;
    }
    m_steadyReady = true;
}

int32_t ZykOpChannelSplitter::selectRunningTaps(int32_t channel, bool followMute)
{
    if (channel >= static_cast<int32_t>(m_tapTable.size()) || !m_tapTable[static_cast<size_t>(channel)].current)
        return 0;
    if (m_steadyBlock && !followMute) {
        // What the general path below would select: the running sends at their current gains.
        const auto first = static_cast<size_t>(channel) * static_cast<size_t>(m_sendCount);
        m_selectedBuffers = m_steadyBuffers.data() + first;
        m_selectedStarts = m_steadyGains.data() + first;
        m_selectedSteps = m_steadySteps.data();
        return m_steadyCounts[static_cast<size_t>(channel)];
    }
    m_selectedBuffers = m_tapBuffers.data();
    m_selectedStarts = m_tapStartGains.data();
    m_selectedSteps = m_tapGainSteps.data();
    const float d = static_cast<float>(m_inverseSliceSize);
    int32_t n = 0;
    for (const Tap& tap : *m_tapTable[static_cast<size_t>(channel)].current) {
        const auto s = static_cast<size_t>(tap.send);
        const bool active = m_activeFlags[s] != 0;
        const float current = m_currentGains[s];
        const float target = m_targetGains[s].load(std::memory_order_acquire);
        float start;
        float step;
        if (followMute) {
            if (m_tailCounters[s] < 1)
                continue;
            start = current;
            step = -current * d;
        } else if (m_tailCounters[s] < 1) {
            if (!active)
                continue;
            start = 0.0f;
            step = target * d;
        } else {
            start = current;
            step = active ? (target - current) * d : -current * d;
        }
        m_tapBuffers[static_cast<size_t>(n)] = tap.buffer;
        m_tapStartGains[static_cast<size_t>(n)] = start;
        m_tapGainSteps[static_cast<size_t>(n)] = step;
        ++n;
    }
    return n;
}

void ZykOpChannelSplitter::clearChannel(int32_t channel, int32_t taps)
{
    const OptAudioprimitives& dsp = OptAudioprimitives::instance();
    float* out = outputBuffer(0, channel);
    if (outputWanted(0, channel) && out != inputBuffer(0, channel))
        dsp.fill(m_blockSize, out, 0.0f);
    for (int32_t t = 0; t < taps; ++t)
        dsp.fill(m_blockSize, m_selectedBuffers[t], 0.0f);
}

void ZykOpChannelSplitter::closeRunningBlock(bool followMute)
{
    bool tailing = false;
    bool steady = !followMute;
    for (int32_t si = 0; si < m_sendCount; ++si) {
        const auto s = static_cast<size_t>(si);
        const bool active = m_activeFlags[s] != 0;
        if (followMute) {
            if (m_tailCounters[s] > 0) {
                --m_tailCounters[s];
                if (m_sendPatchers[s])
                    m_sendPatchers[s]->process();
            }
            if (active)
                m_tailCounters[s] = m_tailBlocks;
            m_currentGains[s] = 0.0f;
        } else {
            if (active) {
                m_tailCounters[s] = m_tailBlocks;
                m_currentGains[s] = m_targetGains[s].load(std::memory_order_acquire);
            } else {
                m_currentGains[s] = 0.0f;
            }
            if (m_tailCounters[s] > 0) {
                --m_tailCounters[s];
                if (m_sendPatchers[s])
                    m_sendPatchers[s]->process();
            }
        }
        tailing = tailing || m_tailCounters[s] > 0;
        // A send that drains still fades: the next block is not steady.
        if (!active && m_tailCounters[s] > 0)
            steady = false;
    }
    m_tailing = tailing;
    m_appliedChangeCount = m_changeCount.load(std::memory_order_acquire);
    if (!steady)
        m_steadyReady = false;
    else if (!m_steadyBlock || !m_steadyReady)
        buildSteadySelection();
    m_steadyBlock = false;
}

void ZykOpChannelSplitter::setSendTarget(int32_t index, ZykOpOutputPatcher* outputPatcher, ZykOpBus* bus)
{
    if (index < 0 || index >= m_sendCount)
        return;
    const auto s = static_cast<size_t>(index);
    if (bus && outputPatcher) {
        ZykOpPatcher* source = m_sendSourcePatchers[s].get();
        const bool fresh = source == nullptr;
        if (fresh) {
            m_sendSourcePatchers[s] = std::make_unique<ZykOpPatcher>("send source patcher");
            source = m_sendSourcePatchers[s].get();
            addChild(source);
        }
        source->setBypassPatcher(outputPatcher);
        outputPatcher->setLinkedOutputPatcher(source);
        if (fresh)
            source->setPatchArrangement(*getInputArrangement(0), false);
        outputPatcher->attachBus(bus);
        m_sendPatchers[s] = outputPatcher;
        addChild(outputPatcher);
        outputPatcher->rebuild();
        markChanged(1);
        if (fresh)
            reconnectSend(index);
        return;
    }
    if (ZykOpOutputPatcher* out = m_sendPatchers[s]) {
        out->resetPatch();
        removeChild(out);
    }
    markChanged(1);
    if (m_sendSourcePatchers[s])
        removeChild(m_sendSourcePatchers[s].get());
    removeSend(index);
}

void ZykOpChannelSplitter::removeSend(int32_t index)
{
    if (index < 0 || index >= m_sendCount)
        return;
    const auto s = static_cast<size_t>(index);
    m_steadyReady = false;
    m_mainInPlace = false;
    m_sendPatchers[s] = nullptr;
    m_sendSourcePatchers[s].reset();
    recomputeHasSends();
    if (m_requestedFlags[s].exchange(0) != 0)
        m_changeCount.fetch_add(1, std::memory_order_acq_rel);
    m_activeFlags[s] = 0;
    m_tailCounters[s] = 0;
    for (ChannelTaps& taps : m_tapTable)
        for (auto& set : taps.sets)
            set.erase(std::remove_if(set.begin(), set.end(), [index](const Tap& t) { return t.send == index; }),
                      set.end());
}

void ZykOpChannelSplitter::moveSend(int32_t index, ZykOpChannelSplitter* other)
{
    if (!other || index < 0 || index >= m_sendCount || index >= other->m_sendCount)
        return;
    const auto s = static_cast<size_t>(index);
    ZykOpOutputPatcher* out = m_sendPatchers[s];
    std::unique_ptr<ZykOpPatcher> source = std::move(m_sendSourcePatchers[s]);
    if (!out || !source)
        return;
    const bool requested = m_requestedFlags[s].load() != 0;
    removeChild(out);
    removeChild(source.get());
    other->m_sendSourcePatchers[s] = std::move(source);
    other->m_sendPatchers[s] = out;
    other->addChild(other->m_sendSourcePatchers[s].get());
    other->addChild(out);
    other->m_currentGains[s] = m_currentGains[s];
    other->m_targetGains[s].store(m_targetGains[s].load());
    other->m_sendSourcePatchers[s]->setPatchArrangement(*other->getInputArrangement(0), false);
    other->reconnectSend(index);
    other->setSendActive(index, requested);
    m_sendPatchers[s] = nullptr;
    removeSend(index);
}
