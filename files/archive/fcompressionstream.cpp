#include "files/archive/fcompressionstream.h"

#include <vector>

#include "foundation/object/cmclassinfo.h"
#include "foundation/util/fcompressionengine.h"
#include "foundation/util/idecompressor.h"

CM_CLASS_WITHOUT_RECORD(FCompressionStream)

FCompressionStream::FCompressionStream(FStream* source, FCompressionEngine* engine, int64_t unpackedSize)
    : m_source(Orvantide::IPtr<FStream>::share(source)),
      m_engine(Orvantide::IPtr<FCompressionEngine>::share(engine)),
      m_unpackedSize(unpackedSize > 0 ? unpackedSize : 0)
{
}

FCompressionStream::~FCompressionStream()
{
    if (m_decompressor)
        (void)m_decompressor->close();
}

bool FCompressionStream::start()
{
    if (m_decompressor)
        (void)m_decompressor->close();
    m_decompressor.reset();
    m_position = 0;
    m_failed = true;
    if (!m_source || !m_engine)
        return false;
    m_source->rewind();
    m_decompressor = m_engine->createDecompressor();
    if (!m_decompressor || !m_decompressor->open(*m_source)) {
        m_decompressor.reset();
        return false;
    }
    m_failed = false;
    return true;
}

int64_t FCompressionStream::read(void* buffer, int64_t count)
{
    if (m_failed || !m_decompressor || !buffer || count <= 0 || m_position >= m_unpackedSize)
        return 0;
    if (count > m_unpackedSize - m_position)
        count = m_unpackedSize - m_position;
    auto* bytes = static_cast<uint8_t*>(buffer);
    int64_t total = 0;
    while (total < count) {
        const int64_t step = count - total > INT32_MAX ? INT32_MAX : count - total;
        const int32_t got = m_decompressor->read(bytes + total, static_cast<int32_t>(step));
        if (got < 0) {
            m_failed = true;
            return 0;
        }
        if (got == 0)
            break;
        total += got;
    }
    if (total < count) {
        m_failed = true;   // the stored data end before the size the directory promised
        return 0;
    }
    m_position += total;
    // At the promised end the packed stream must end well too: its checksum comes after the data.
    if (m_position == m_unpackedSize) {
        uint8_t probe = 0;
        if (m_decompressor->read(&probe, 1) < 0) {
            m_failed = true;
            return 0;
        }
    }
    return total;
}

int64_t FCompressionStream::write(const void*, int64_t)
{
    return 0;
}

int64_t FCompressionStream::seek(int64_t offset, int32_t mode)
{
    int64_t target = offset;
    if (mode == kSeekCurrent)
        target = m_position + offset;
    else if (mode == kSeekEnd)
        target = m_unpackedSize + offset;
    else if (mode != kSeekSet)
        return -1;
    if (target < 0 || target > m_unpackedSize)
        return -1;
    if (target < m_position && !start())
        return -1;
    std::vector<uint8_t> skip(target > m_position ? 65536 : 0);
    while (m_position < target) {
        const int64_t step = target - m_position < 65536 ? target - m_position : 65536;
        if (read(skip.data(), step) != step)
            return -1;
    }
    return m_position;
}
