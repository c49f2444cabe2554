#include "foundation/stream/fstreamsection.h"

#include "foundation/stream/fendianstream.h"

bool FStreamSection::beginWrite()
{
    m_mark = m_stream.tell();
    return m_stream.writeInt32(0);
}

int32_t FStreamSection::endWrite()
{
    if (m_mark < 0)
        return -1;
    const int64_t end = m_stream.tell();
    const int64_t size = end - m_mark - 4;
    if (size < 0 || size > INT32_MAX)
        return -1;
    if (m_stream.seek(m_mark, FEndianStream::kSeekSet) != m_mark)
        return -1;
    const bool written = m_stream.writeInt32(static_cast<int32_t>(size));
    if (m_stream.seek(end, FEndianStream::kSeekSet) != end || !written)
        return -1;
    return static_cast<int32_t>(size);
}

int32_t FStreamSection::beginRead()
{
    m_mark = m_stream.tell();
    int32_t size = 0;
    if (!m_stream.readInt32(size)) {
        m_mark += 4;
        return 0;
    }
    m_mark += static_cast<int64_t>(static_cast<uint32_t>(size)) + 4;
    return size;
}

int64_t FStreamSection::skipToEnd()
{
    if (m_mark < 0)
        return -1;
    return m_stream.seek(m_mark, FEndianStream::kSeekSet);
}
