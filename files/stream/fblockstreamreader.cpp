#include "files/stream/fblockstreamreader.h"

#include <algorithm>
#include <cstring>

#include "foundation/object/cmclassinfo.h"

CM_REGISTER_CLASS(FBlockStreamReader, 0)

FBlockStreamReader::FBlockStreamReader(FStream* source, uint32_t blockSize) : m_source(source)
{
    if (m_source) {
        m_source->addReference();
        m_swap = m_source->getSwap();
        m_position = std::max<int64_t>(m_source->tell(), 0);
    }
    if (blockSize > 0)
        (void)m_buffer.setSize(blockSize);
}

FBlockStreamReader::~FBlockStreamReader()
{
    if (m_source)
        m_source->releaseReference();
}

int64_t FBlockStreamReader::read(void* buffer, int64_t count)
{
    if (!m_source || !buffer || count <= 0)
        return 0;
    auto* out = static_cast<uint8_t*>(buffer);
    const int64_t blockSize = m_buffer.getCapacity();
    int64_t done = std::min<int64_t>(count, m_buffered);
    std::memcpy(out, m_buffer.getData() + m_consumed, static_cast<size_t>(done));
    m_consumed += static_cast<uint32_t>(done);
    m_buffered -= static_cast<uint32_t>(done);

    bool sourceEnded = false;
    // Large requests (and any request without a buffer) go straight into the caller's memory.
    while (count - done >= blockSize || (blockSize == 0 && done < count)) {
        const int64_t want = blockSize > 0 ? blockSize : count - done;
        // The buffer no longer holds the bytes just before the position.
        m_consumed = 0;
        m_buffered = 0;
        const int64_t got = m_source->read(out + done, want);
        if (got <= 0) {
            sourceEnded = true;
            break;
        }
        done += got;
        if (got < want) {
            sourceEnded = true;
            break;
        }
    }
    while (!sourceEnded && done < count) {
        const int64_t got = m_source->read(m_buffer.getData(), blockSize);
        if (got <= 0)
            break;
        const int64_t n = std::min(count - done, got);
        std::memcpy(out + done, m_buffer.getData(), static_cast<size_t>(n));
        done += n;
        m_consumed = static_cast<uint32_t>(n);
        m_buffered = static_cast<uint32_t>(got - n);
        if (got < blockSize)
            break;
    }
    m_position += done;
    return done;
}

int64_t FBlockStreamReader::write(const void* buffer, int64_t count)
{
    (void)buffer;
    (void)count;
    return 0;
}

int64_t FBlockStreamReader::seek(int64_t offset, int32_t mode)
{
    if (!m_source || (mode != kSeekSet && mode != kSeekCurrent))
        return -1;
    const int64_t distance = mode == kSeekSet ? offset - m_position : offset;
    const int64_t target = m_position + distance;
    if (target < 0)
        return -1;
    if (distance >= -static_cast<int64_t>(m_consumed) && distance <= static_cast<int64_t>(m_buffered)) {
        m_consumed = static_cast<uint32_t>(m_consumed + distance);
        m_buffered = static_cast<uint32_t>(m_buffered - distance);
        m_position = target;
        return m_position;
    }
    if (m_source->seek(target, kSeekSet) != target)
        return -1;
    m_consumed = 0;
    m_buffered = 0;
    m_position = target;
    return m_position;
}

void FBlockStreamReader::flush()
{
    if (!m_source)
        return;
    m_source->flush();
    m_consumed = 0;
    m_buffered = 0;
    m_position = std::max<int64_t>(m_source->tell(), 0);
}
