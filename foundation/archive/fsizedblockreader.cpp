#include "foundation/archive/fsizedblockreader.h"

#include <algorithm>

#include "foundation/stream/fendianstream.h"

int32_t SizedBlockReader::begin()
{
    if (!m_stream)
        return 0;
    const int64_t start = m_stream->tell();
    int32_t length = 0;
    if (!m_stream->readInt32(length) || length < 0)
        length = 0;
    m_end = start + 4 + length;
    return length;
}

int64_t SizedBlockReader::end()
{
    if (!m_stream || m_end < 0)
        return -1;
    return m_stream->seek(m_end, FEndianStream::kSeekSet);
}
