#include "foundation/archive/freadstream.h"

#include <algorithm>
#include <cstring>

#include "foundation/object/cmclassinfo.h"

CM_REGISTER_CLASS(FReadStream, 0)

FReadStream::~FReadStream()
{
    (void)skipRest();
}

int64_t FReadStream::read(void* buffer, int64_t count)
{
    if (!m_source || !buffer || count <= 0)
        return 0;
    if (count <= left()) {
        const int64_t got = m_source->read(buffer, count);
        m_consumed += std::max<int64_t>(got, 0);
        return got;
    }
    std::memset(buffer, 0, static_cast<size_t>(count));
    if (left() > 0)
        (void)m_source->read(buffer, left());
    m_consumed = m_size;
    return count;
}

int64_t FReadStream::write(const void* buffer, int64_t count)
{
    (void)buffer;
    (void)count;
    return 0;
}

int64_t FReadStream::seek(int64_t offset, int32_t mode)
{
    return m_source ? m_source->seek(offset, mode) : -1;
}

int64_t FReadStream::tell()
{
    return m_source ? m_source->tell() : -1;
}

bool FReadStream::skipRest()
{
    char scratch[64];
    while (m_source && left() > 0) {
        const int64_t step = std::min<int64_t>(left(), sizeof scratch);
        const int64_t got = m_source->read(scratch, step);
        if (got <= 0) {
            m_consumed = m_size;
            return false;
        }
        m_consumed += got;
    }
    return true;
}
