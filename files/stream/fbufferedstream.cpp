#include "files/stream/fbufferedstream.h"

#include <algorithm>
#include <cstring>

#include "foundation/dialog/uprogresshook.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/stream/ffilestream.h"
#include "foundation/text/cmbuffer.h"
#include "foundation/text/cmbufferpool.h"

CM_REGISTER_CLASS(FBufferedStream, 0)

FBufferedStream::FBufferedStream(FStream* source, uint32_t blockSize, bool writable) : m_writable(writable)
{
    // The block comes from the shared pool and goes back to it, so that streams opened one after
    // another reuse it.
    CmBuffer pooled;
    if (blockSize > 0 && CmBufferPool::shared().take(pooled, blockSize)) {
        m_block.takeOver(pooled.getBuffer());
        m_block.fill(0);
        m_block.clear();
        m_blockSize = blockSize;
    }
    attach(source);
}

FBufferedStream::~FBufferedStream()
{
    if (m_source && m_writable) {
        (void)flushBlock();
        // Whole-block writes leave a zero tail past the logical end.
        if (auto* file = castTo<FFileStream>(m_source); file && file->getSize() != m_size)
            (void)file->setSize(m_size);
    }
    if (m_source)
        m_source->releaseReference();
    CmBuffer pooled;
    pooled.getBuffer().takeOver(m_block);
    CmBufferPool::shared().give(pooled);
}

void FBufferedStream::attach(FStream* source)
{
    if (m_source && m_writable)
        (void)flushBlock();
    if (source)
        source->addReference();
    if (m_source)
        m_source->releaseReference();
    m_source = source;
    m_dirty = false;
    m_error = false;
    m_block.clear();
    m_block.fill(0);
    m_position = 0;
    m_size = 0;
    m_blockIndex = 0;
    if (!m_source)
        return;
    m_swap = m_source->getSwap();
    const int64_t position = m_source->tell();
    m_position = position > 0 ? position : 0;
    if (m_blockSize > 0)
        m_blockIndex = m_position / m_blockSize;
    const int64_t end = m_source->seek(0, kSeekEnd);
    m_size = end > 0 ? end : 0;
    if (end != m_position)
        (void)m_source->seek(m_position, kSeekSet);
}

bool FBufferedStream::isCanceled() const
{
    return m_progressHook && m_progressHook->isCanceled();
}

bool FBufferedStream::loadBlock()
{
    m_block.clear();
    const int64_t start = blockStart();
    const int64_t wanted = std::min<int64_t>(m_size - start, m_blockSize);
    if (wanted <= 0 || m_source->seek(start, kSeekSet) != start)
        return false;
    const int64_t got = m_source->read(m_block.getData(), wanted);
    if (got <= 0)
        return false;
    (void)m_block.setLength(static_cast<uint32_t>(got));
    // A writable block is written whole: what lies past the data must read as zero.
    if (m_writable && got < m_blockSize)
        std::memset(m_block.getData() + got, 0, static_cast<size_t>(m_blockSize - got));
    return true;
}

bool FBufferedStream::flushBlock()
{
    if (m_dirty) {
        const int64_t start = blockStart();
        if (!m_source || m_source->seek(start, kSeekSet) != start ||
            m_source->write(m_block.getData(), m_blockSize) != m_blockSize) {
            m_error = true;
            return false;
        }
        m_dirty = false;
    }
    m_block.clear();
    // Only a writable block is ever written whole; a read-only one is overwritten by the next load.
    if (m_writable)
        m_block.fill(0);
    return true;
}

int64_t FBufferedStream::read(void* buffer, int64_t count)
{
    if (isCanceled())
        return -1;
    if (count <= 0 || !buffer || !m_source || !hasBuffer())
        return 0;
    auto* out = static_cast<uint8_t*>(buffer);
    int64_t done = 0;
    while (done < count) {
        // Whole aligned blocks with nothing held for them go straight to the caller.
        const int64_t whole = std::min(count - done, m_size - m_position) / m_blockSize * m_blockSize;
        if (whole > 0 && m_position % m_blockSize == 0 && m_block.getLength() == 0 && !m_dirty) {
            if (m_source->seek(m_position, kSeekSet) != m_position)
                break;
            const int64_t got = m_source->read(out + done, whole);
            if (got <= 0)
                break;
            done += got;
            if (seek(m_position + got, kSeekSet) < 0 || got < whole)
                break;
            continue;
        }
        if (m_block.getLength() == 0)
            (void)loadBlock();
        const int64_t offset = m_position % m_blockSize;
        const int64_t valid = m_block.getLength();
        if (offset >= valid)
            break;
        const int64_t n = std::min(valid - offset, count - done);
        std::memcpy(out + done, m_block.getData() + offset, static_cast<size_t>(n));
        done += n;
        if (seek(m_position + n, kSeekSet) < 0)
            break;
    }
    return done;
}

int64_t FBufferedStream::write(const void* buffer, int64_t count)
{
    if (isCanceled() || !m_writable || !m_source || !hasBuffer() || m_error)
        return -1;
    if (count <= 0 || !buffer)
        return 0;
    const auto* in = static_cast<const uint8_t*>(buffer);

    // Whole aligned blocks go to the source at once.
    if (count % m_blockSize == 0 && m_position % m_blockSize == 0) {
        if (!flushBlock() || m_source->seek(m_position, kSeekSet) != m_position)
            return -1;
        const int64_t written = m_source->write(in, count);
        if (written <= 0) {
            m_error = true;
            return written < 0 ? -1 : 0;
        }
        (void)seek(m_position + written, kSeekSet);
        m_size = std::max(m_size, m_position);
        return written;
    }

    int64_t done = 0;
    while (done < count) {
        const int64_t offset = m_position % m_blockSize;
        const int64_t n = std::min(count - done, static_cast<int64_t>(m_blockSize) - offset);
        if (blockStart() < m_size && m_block.getLength() == 0)
            (void)loadBlock();
        m_dirty = true;
        std::memcpy(m_block.getData() + offset, in + done, static_cast<size_t>(n));
        if (m_block.getLength() < offset + n)
            (void)m_block.setLength(static_cast<uint32_t>(offset + n));
        done += n;
        const int64_t target = m_position + n;
        if (seek(target, kSeekSet) != target)
            return -1;   // the full block could not go to the source: the stream is in error
        m_size = std::max(m_size, m_position);
    }
    return done;
}

int64_t FBufferedStream::seek(int64_t offset, int32_t mode)
{
    int64_t position = 0;
    switch (mode) {
    case kSeekSet: position = offset; break;
    case kSeekCurrent: position = m_position + offset; break;
    case kSeekEnd: position = m_size + offset; break;
    default: return -1;
    }
    if (position < 0)
        return -1;
    if (m_progressHook)
        m_progressHook->setProgress(static_cast<int32_t>(static_cast<uint32_t>(position)));
    if (hasBuffer()) {
        const int64_t index = position / m_blockSize;
        if (index != m_blockIndex) {
            // A dirty block that cannot be written stays; the stream stays on it.
            if (!flushBlock())
                return -1;
            m_blockIndex = index;
        }
    }
    m_position = position;
    return m_position;
}
