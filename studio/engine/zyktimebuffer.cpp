#include "studio/engine/zyktimebuffer.h"

#include <new>

#include "studio/engine/iaudioloader.h"
#include "studio/kernels/optaudioprimitives.h"

ZYKTimeBuffer::ZYKTimeBuffer(IAudioLoader* loader) : m_loader(loader) {}

ZYKTimeBuffer::ZYKTimeBuffer(const ZYKTimeBuffer& other, IAudioLoader* loader) : m_loader(loader)
{
    setSize(other.getChannels(), other.m_frames);
}

ZYKTimeBuffer::~ZYKTimeBuffer()
{
    setSize(0, 0);
}

const float* ZYKTimeBuffer::channelData(int32_t channel) const
{
    if (channel < 0 || channel >= static_cast<int32_t>(m_channelData.size()))
        return nullptr;
    return m_channelData[static_cast<size_t>(channel)];
}

bool ZYKTimeBuffer::setSize(int32_t channels, int32_t frames)
{
    if (channels < 0)
        channels = getChannels();
    if (frames < 0)
        frames = m_frames;
    if (channels == getChannels() && frames == m_frames)
        return true;
    {
        FScopedLock guard(&m_lock);
        invalidate();
        m_storage = std::vector<float>();
        m_channelData.clear();
        m_targets.clear();
        m_frames = frames;
        m_channels.store(channels, std::memory_order_release);
        if (channels > 0 && frames > 0) {
            const size_t stride = static_cast<size_t>(frames) + kGuardFrames;
            try {
                m_storage.assign(stride * static_cast<size_t>(channels), 0.0f);
                m_channelData.resize(static_cast<size_t>(channels));
                m_targets.resize(static_cast<size_t>(channels));
                for (size_t c = 0; c < m_channelData.size(); ++c)
                    m_channelData[c] = m_storage.data() + c * stride;
            } catch (const std::bad_alloc&) {
                m_storage = std::vector<float>();
                m_channelData.clear();
                m_targets.clear();
                m_channels.store(0, std::memory_order_release);
            }
        }
    }
    invalidate();
    return true;
}

ZYKTimeBuffer::Range ZYKTimeBuffer::current() const
{
    const RangeRecord& r = m_records[m_recordIndex.load(std::memory_order_acquire)];
    Range out;
    out.start = r.start.load(std::memory_order_relaxed);
    out.end = r.end.load(std::memory_order_relaxed);
    out.startOffset = r.startOffset.load(std::memory_order_relaxed);
    out.endOffset = r.endOffset.load(std::memory_order_relaxed);
    return out;
}

void ZYKTimeBuffer::publish(const Range& range)
{
    const int32_t next = (m_recordIndex.load(std::memory_order_relaxed) + 1) % kRecordCount;
    RangeRecord& r = m_records[next];
    r.start.store(range.start, std::memory_order_relaxed);
    r.end.store(range.end, std::memory_order_relaxed);
    r.startOffset.store(range.startOffset, std::memory_order_relaxed);
    r.endOffset.store(range.endOffset, std::memory_order_relaxed);
    m_recordIndex.store(next, std::memory_order_release);
}

void ZYKTimeBuffer::invalidate()
{
    publish(Range{});
}

void ZYKTimeBuffer::getRange(int64_t& start, int64_t& end) const
{
    const Range r = current();
    start = r.start;
    end = r.end;
}

int32_t ZYKTimeBuffer::loadIntoRing(int64_t position, int32_t ringOffset, int32_t count)
{
    const int32_t channels = getChannels();
    if (!m_loader || channels < 1)
        return -1;
    for (int32_t c = 0; c < channels; ++c)
        m_targets[static_cast<size_t>(c)] = m_channelData[static_cast<size_t>(c)] + ringOffset;
    if (ringOffset + count > m_frames) {
        const int32_t first = m_frames - ringOffset;
        const int32_t result = m_loader->loadAudio(position, first, channels, m_targets.data());
        if (result < 0)
            return result;
        for (int32_t c = 0; c < channels; ++c) {
            float* ring = m_channelData[static_cast<size_t>(c)];
            m_targets[static_cast<size_t>(c)] = ring;
            for (int32_t g = 0; g < kGuardFrames; ++g)
                ring[m_frames + g] = ring[m_frames - 1];
        }
        position += first;
        count -= first;
    }
    return m_loader->loadAudio(position, count, channels, m_targets.data());
}

bool ZYKTimeBuffer::fill(int64_t start, int64_t end)
{
    FScopedLock guard(&m_lock);
    if (m_channelData.empty() || !m_channelData[0])
        return false;
    const int64_t n = end - start;
    if (n < 0 || n > m_frames)
        return false;
    const Range held = current();
    Range next;
    int32_t result;
    if (start == held.end && held.start <= start && end > held.end) {
        const int32_t count = static_cast<int32_t>(end - held.end);
        result = loadIntoRing(held.end, held.endOffset, count);
        next.start = held.start;
        next.startOffset = held.startOffset;
        next.end = end;
        next.endOffset = held.endOffset + count;
        if (next.endOffset >= m_frames)
            next.endOffset -= m_frames;
        if (end - held.start > m_frames) {
            next.start = end - m_frames;
            next.startOffset = next.endOffset;
        }
    } else if (start < held.start && start <= held.end && end >= held.start &&
               (end > held.end || end == held.start)) {
        const int32_t count = static_cast<int32_t>(held.start - start);
        int32_t offset = held.startOffset - count;
        if (offset < 0)
            offset += m_frames;
        result = loadIntoRing(start, offset, count);
        next.start = start;
        next.startOffset = offset;
        next.end = held.end;
        next.endOffset = held.endOffset;
        if (held.end - start > m_frames) {
            next.end = start + m_frames;
            next.endOffset = offset;
        }
    } else {
        result = loadIntoRing(start, 0, static_cast<int32_t>(n));
        next = Range{start, end, 0, static_cast<int32_t>(n)};
    }
    if (result == -1) {
        invalidate();
        return false;
    }
    if (result < 0)
        return false;
    publish(next);
    return true;
}

bool ZYKTimeBuffer::reloadFrom(int64_t start, int64_t end)
{
    FScopedLock guard(&m_lock);
    if (m_channelData.empty() || !m_channelData[0])
        return false;
    int64_t n = end - start;
    if (n < 0 || n > m_frames)
        return false;
    const int32_t half = m_frames / 2;
    if (n > half)
        n = half;
    int32_t offset = m_lastReadOffset.load(std::memory_order_acquire) - half;
    if (offset < 0)
        offset += m_frames;
    const int32_t count = static_cast<int32_t>(n);
    if (loadIntoRing(start, offset, count) < 0) {
        invalidate();
        return false;
    }
    int32_t endOffset = offset + count;
    if (endOffset > m_frames)
        endOffset -= m_frames;
    publish(Range{start, start + n, offset, endOffset});
    return true;
}

bool ZYKTimeBuffer::read(int64_t start, int64_t end, float** out)
{
    const int64_t n = end - start;
    if (n <= 0 || n > m_frames || m_channelData.empty() || !m_channelData[0])
        return false;
    const Range held = current();
    if (held.start == held.end || start < held.start || start >= held.end || end <= held.start ||
        end > held.end)
        return false;
    int64_t o = (start - held.start) + held.startOffset;
    if (o < 0)
        o += m_frames;
    if (o >= m_frames)
        o -= m_frames;
    const int32_t offset = static_cast<int32_t>(o);
    const int32_t count = static_cast<int32_t>(n);
    m_lastReadOffset.store(offset, std::memory_order_release);
    const OptAudioprimitives& prims = OptAudioprimitives::instance();
    const int32_t channels = getChannels();
    for (int32_t c = 0; c < channels; ++c) {
        const float* ring = m_channelData[static_cast<size_t>(c)];
        if (offset + count > m_frames) {
            const int32_t first = m_frames - offset;
            prims.copyFloats(first, ring + offset, out[c]);
            prims.copyFloats(count - first, ring, out[c] + first);
        } else {
            prims.copyFloats(count, ring + offset, out[c]);
        }
    }
    return true;
}

bool ZYKTimeBuffer::reloadIfStale(int64_t start, int64_t end)
{
    return m_loader ? m_loader->reloadIfStale(start, end) : false;
}

int64_t ZYKTimeBuffer::getPositionOffset() const
{
    return m_loader ? m_loader->getPositionOffset() : 0;
}
