#include "foundation/stream/fstreamcounter.h"

#include <algorithm>

#include "foundation/object/cmclassinfo.h"

CM_REGISTER_CLASS(FStreamCounter, 0)

int64_t FStreamCounter::read(void* buffer, int64_t count)
{
    (void)buffer;
    (void)count;
    return 0;
}

int64_t FStreamCounter::write(const void* buffer, int64_t count)
{
    (void)buffer;
    int64_t end = 0;
    if (count <= 0 || __builtin_add_overflow(m_position, count, &end))
        return 0;
    m_position = end;
    m_size = std::max(m_size, m_position);
    return count;
}

int64_t FStreamCounter::seek(int64_t offset, int32_t mode)
{
    int64_t result = 0;
    if (!seekTarget(m_position, m_size, offset, mode, result))
        return mode == kSeekSet || mode == kSeekCurrent || mode == kSeekEnd ? m_position : -1;
    // A later write lands there, so the size a real stream would reach grows with the seek.
    m_position = std::max<int64_t>(result, 0);
    m_size = std::max(m_size, m_position);
    return m_position;
}
