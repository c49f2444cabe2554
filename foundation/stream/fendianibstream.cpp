#include "foundation/stream/fendianibstream.h"

#include <algorithm>

#include "foundation/stream/ibstream.h"

namespace {

int32_t clampCount(int64_t count)
{
    return static_cast<int32_t>(std::clamp<int64_t>(count, 0, INT32_MAX));
}

} // namespace

int64_t FEndianIBStream::read(void* buffer, int64_t count)
{
    if (!m_target || count <= 0)
        return 0;
    int32_t done = 0;
    (void)m_target->read(buffer, clampCount(count), &done);
    return done;
}

int64_t FEndianIBStream::write(const void* buffer, int64_t count)
{
    if (!m_target || count <= 0)
        return 0;
    int32_t done = 0;
    (void)m_target->write(buffer, clampCount(count), &done);
    return done;
}

int64_t FEndianIBStream::seek(int64_t offset, int32_t mode)
{
    if (!m_target)
        return -1;
    int64_t position = -1;
    (void)m_target->seek(offset, mode, &position);
    return position;
}

int64_t FEndianIBStream::tell()
{
    if (!m_target)
        return 0;
    int64_t position = 0;
    (void)m_target->tell(&position);
    return position;
}
