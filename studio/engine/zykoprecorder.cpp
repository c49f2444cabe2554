#include "studio/engine/zykoprecorder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "foundation/object/cmclassinfo.h"
#include "studio/engine/zykprocessroot.h"
#include "studio/engine/zykspeakerlists.h"

CM_REGISTER_CLASS(ZykOpRecorder, 1)
CM_REGISTER_CLASS(ZykOpRecorderChild, 1)

namespace {

std::atomic<double> s_preRecordSeconds{0.0};

} // namespace

ZykOpRecorder::ZykOpRecorder(const char* name, int32_t busType, bool noRing) : ZykOpBus(name, busType)
{
    resetStamps();
    if (!noRing)
        updateRingSize();
}

ZykOpRecorder::ZykOpRecorder(const ZykOpRecorder& other)
    : ZykOpBus(other),
      m_ringFrames(other.m_ringFrames),
      m_ringChannels(other.m_ringChannels),
      m_ringBytes(other.m_ringBytes)
{
    for (int32_t i = 0; i < 4; ++i) {
        m_stamps[i].writeOffset.store(other.m_stamps[i].writeOffset.load());
        m_stamps[i].clockEnd.store(other.m_stamps[i].clockEnd.load());
        m_stamps[i].transportPosition.store(other.m_stamps[i].transportPosition.load());
    }
    m_stampIndex.store(other.m_stampIndex.load());
    if (other.m_ring && m_ringBytes > 0) {
        const size_t floats = static_cast<size_t>(m_ringBytes / 4);
        m_ring.reset(new (std::nothrow) float[floats]);
        if (m_ring)
            std::memcpy(m_ring.get(), other.m_ring.get(), floats * sizeof(float));
        else {
            m_ringBytes = 0;
            resetStamps();
        }
    }
}

ZykOpRecorder::~ZykOpRecorder() = default;

int32_t ZykOpRecorder::ringFramesFor(double preRecordSeconds, double sampleRate, int32_t blockSize)
{
    const double t = std::clamp(std::isnan(preRecordSeconds) ? 0.0 : preRecordSeconds, kMinRingSeconds,
                                kMaxPreRecordSeconds);
    const double rate = sampleRate > 0.0 && std::isfinite(sampleRate) ? sampleRate : 0.0;
    const int64_t frames = static_cast<int64_t>((t + 0.5) * rate) + 2 * int64_t(std::max(blockSize, 0));
    return frames > INT32_MAX ? 0 : static_cast<int32_t>(frames);
}

bool ZykOpRecorder::setPreRecordSeconds(double seconds)
{
    if (!(seconds >= 0.0 && seconds <= kMaxPreRecordSeconds))
        return false;
    s_preRecordSeconds.store(seconds);
    return true;
}

double ZykOpRecorder::getPreRecordSeconds()
{
    return s_preRecordSeconds.load();
}

void ZykOpRecorder::resetStamps()
{
    for (Stamp& s : m_stamps) {
        s.writeOffset.store(0, std::memory_order_relaxed);
        s.clockEnd.store(0, std::memory_order_relaxed);
        s.transportPosition.store(-1, std::memory_order_relaxed);
    }
    m_stampIndex.store(0, std::memory_order_release);
}

const ZykOpRecorder::Stamp& ZykOpRecorder::newestStamp() const
{
    return m_stamps[m_stampIndex.load(std::memory_order_acquire) & 3];
}

int32_t ZykOpRecorder::getWriteOffset() const
{
    return newestStamp().writeOffset.load(std::memory_order_relaxed);
}

void ZykOpRecorder::updateRingSize()
{
    m_ringFrames = ringFramesFor(getPreRecordSeconds(), m_sampleRate, m_blockSize);
    allocateRing();
}

void ZykOpRecorder::allocateRing()
{
    const int64_t bytes = int64_t(m_ringChannels) * int64_t(m_ringFrames) * 4;
    const bool enabled = isEnabled();
    if (bytes == m_ringBytes && (m_ring != nullptr) == (enabled && bytes > 0))
        return;
    m_ring.reset();
    m_ringBytes = 0;
    if (enabled && bytes > 0) {
        m_ring.reset(new (std::nothrow) float[static_cast<size_t>(bytes / 4)]());
        if (m_ring)
            m_ringBytes = bytes;
    }
    resetStamps();
}

void ZykOpRecorder::setEnabled(bool flag)
{
    if (flag == isEnabled())
        return;
    ZykOpBus::setEnabled(flag);
    allocateRing();
}

void ZykOpRecorder::resume()
{
    ZykOpBus::resume();
    updateRingSize();
    if (m_ring)
        std::fill_n(m_ring.get(), static_cast<size_t>(m_ringBytes / 4), 0.0f);
    resetStamps();
}

bool ZykOpRecorder::configureArrangements(const ASpeakerArrangement& input, const ASpeakerArrangement& output)
{
    const bool ok = ZykOpBus::configureArrangements(input, output);
    m_ringChannels = getMainOutputChannels();
    allocateRing();
    return ok;
}

bool ZykOpRecorder::process()
{
    if (!ZykOpBus::process())
        clearOutputs();
    if (!m_ring || m_ringFrames <= 0)
        return true;

    const Stamp& newest = newestStamp();
    int32_t o = newest.writeOffset.load(std::memory_order_relaxed);
    int32_t n = m_blockSize;
    int32_t copied = 0;
    const int32_t channels = std::min(outputChannelCount(0), m_ringChannels);
    while (n > 0) {
        const int32_t c = std::min(m_ringFrames - o, n);
        for (int32_t i = 0; i < channels; ++i)
            std::memcpy(m_ring.get() + int64_t(i) * m_ringFrames + o, outputBuffer(0, i) + copied,
                        static_cast<size_t>(c) * sizeof(float));
        o += c;
        if (o >= m_ringFrames)
            o = 0;
        n -= c;
        copied += c;
    }

    const int32_t next = (m_stampIndex.load(std::memory_order_relaxed) + 1) & 3;
    Stamp& stamp = m_stamps[next];
    stamp.writeOffset.store(o, std::memory_order_relaxed);
    stamp.clockEnd.store(getBlockPosition() + m_blockSize, std::memory_order_relaxed);
    int64_t transport = -1;
    if (m_root && m_root->isPlaying()) {
        transport = m_root->getPosition() + static_cast<int64_t>(m_timeOffset * m_sampleRate);
        if (m_useRootOffset)
            transport += m_root->getOffset();
    }
    stamp.transportPosition.store(transport, std::memory_order_relaxed);
    m_stampIndex.store(next, std::memory_order_release);
    return true;
}

bool ZykOpRecorder::getRingWindow(int64_t& start, int32_t& frames)
{
    const int64_t end = newestStamp().clockEnd.load(std::memory_order_relaxed);
    start = end + 2 * int64_t(m_blockSize) - m_ringFrames;
    frames = m_ringFrames - 2 * m_blockSize;
    return true;
}

bool ZykOpRecorder::getTransportOffset(int64_t& offset)
{
    const Stamp& s = newestStamp();
    const int64_t transport = s.transportPosition.load(std::memory_order_relaxed);
    if (transport < 0)
        return false;
    offset = s.clockEnd.load(std::memory_order_relaxed) - m_blockSize - transport;
    return true;
}

bool ZykOpRecorder::readRing(int64_t clockPosition, int32_t frames, float* interleaved)
{
    return readRingRows(clockPosition, frames, interleaved, nullptr, m_ringChannels);
}

bool ZykOpRecorder::readRingRows(int64_t clockPosition, int32_t frames, float* interleaved,
                                 const int32_t* channels, int32_t count)
{
    if (!m_ring || m_ringFrames <= 0 || frames < 0 || (frames > 0 && !interleaved))
        return false;
    count = std::min(count, getMainOutputChannels());
    const Stamp& s = newestStamp();
    int64_t r = clockPosition + s.writeOffset.load(std::memory_order_relaxed) -
                s.clockEnd.load(std::memory_order_relaxed);
    if (r >= m_ringFrames)
        return false;
    if (r < 0)
        r += m_ringFrames;
    if (r < 0)
        return false;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t row = channels ? channels[i] : i;
        if (row < 0 || row >= m_ringChannels) {
            for (int32_t k = 0; k < frames; ++k)
                interleaved[int64_t(k) * count + i] = 0.0f;
            continue;
        }
        const float* source = m_ring.get() + int64_t(row) * m_ringFrames;
        int64_t p = r;
        for (int32_t k = 0; k < frames; ++k) {
            interleaved[int64_t(k) * count + i] = source[p];
            if (++p == m_ringFrames)
                p = 0;
        }
    }
    return true;
}

ZykOpBus* ZykOpRecorder::createChildBus(const char* name, const ASpeakerArrangement& arrangement)
{
    auto* child = new ZykOpRecorderChild(name, kRecorder);
    ASpeakerArrangement covered(-1);
    ZykSpeakerLists::intersectionOf(arrangement, *getOutputArrangement(0), covered);
    child->configureArrangements(covered, covered);
    m_childBuses.push_back(child);
    addChild(child);
    return child;
}

ZykOpRecorder* ZykOpRecorderChild::parentRecorder() const
{
    if (!m_parent || !m_parent->isA(ZykOpRecorder::kClassName))
        return nullptr;
    return static_cast<ZykOpRecorder*>(m_parent);
}

bool ZykOpRecorderChild::prepare(ABufferPool* pool)
{
    (void)pool;
    ZykOpRecorder* parent = parentRecorder();
    const ZykConnectionArrangement* own = getOutputPin(0);
    for (int32_t k = 0; k < own->getSpeakerCount(); ++k) {
        const int32_t index = parent ? parent->getOutputPin(0)->indexOf(own->speakerTypeAt(k)) : -1;
        if (index >= 0)
            setOutputEntry(0, k, parent->outputBuffer(0, index), parent->outputWanted(0, index));
        else
            setOutputEntry(0, k, scratchBuffer(), false);
    }
    return true;
}

bool ZykOpRecorderChild::getRingWindow(int64_t& start, int32_t& frames)
{
    ZykOpRecorder* parent = parentRecorder();
    return parent && parent->getRingWindow(start, frames);
}

bool ZykOpRecorderChild::getTransportOffset(int64_t& offset)
{
    ZykOpRecorder* parent = parentRecorder();
    return parent && parent->getTransportOffset(offset);
}

bool ZykOpRecorderChild::readRing(int64_t clockPosition, int32_t frames, float* interleaved)
{
    ZykOpRecorder* parent = parentRecorder();
    if (!parent)
        return false;
    // A speaker the parent lacks reads silence rather than some other row of the ring.
    const ZykConnectionArrangement* own = getOutputPin(0);
    std::vector<int32_t> rows;
    rows.reserve(static_cast<size_t>(own->getSpeakerCount()));
    for (int32_t k = 0; k < own->getSpeakerCount(); ++k)
        rows.push_back(parent->getOutputPin(0)->indexOf(own->speakerTypeAt(k)));
    return parent->readRingRows(clockPosition, frames, interleaved, rows.data(), static_cast<int32_t>(rows.size()));
}
