#include "files/archive/fstreamproxy.h"

#include "foundation/object/cmclassinfo.h"

CM_CLASS_WITHOUT_RECORD(FStreamProxy)

FStreamProxy::FStreamProxy(FStream* source, int64_t start, int64_t length)
    : m_source(Orvantide::IPtr<FStream>::share(source))
{
    if (start >= 0 && length >= 0 && start <= INT64_MAX - length) {
        m_start = start;
        m_length = length;
    }
}

int64_t FStreamProxy::read(void* buffer, int64_t count)
{
    if (!m_source || !buffer || count <= 0 || m_position >= m_length)
        return 0;
    if (count > m_length - m_position)
        count = m_length - m_position;
    if (m_source->seek(m_start + m_position, kSeekSet) != m_start + m_position)
        return 0;
    const int64_t got = m_source->read(buffer, count);
    if (got <= 0)
        return 0;
    m_position += got;
    return got;
}

int64_t FStreamProxy::write(const void*, int64_t)
{
    return 0;
}

int64_t FStreamProxy::seek(int64_t offset, int32_t mode)
{
    int64_t base = 0;
    if (mode == kSeekCurrent)
        base = m_position;
    else if (mode == kSeekEnd)
        base = m_length;
    else if (mode != kSeekSet)
        return -1;
    if ((offset > 0 && base > m_length - offset) || base + offset < 0)
        return -1;
    m_position = base + offset;
    return m_position;
}
