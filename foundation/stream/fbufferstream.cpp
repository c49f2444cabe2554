#include "foundation/stream/fbufferstream.h"

#include <algorithm>
#include <cstring>

#include "foundation/object/cmclassinfo.h"
#include "foundation/text/cmbuffer.h"

CM_REGISTER_CLASS(FBufferStream, 0)

int64_t FBufferStream::read(void* buffer, int64_t count)
{
    if (!m_holder || !buffer || count <= 0)
        return 0;
    FByteBuffer& bytes = m_holder->getBuffer();
    const int64_t position = bytes.getLength();
    count = std::min<int64_t>(count, static_cast<int64_t>(bytes.getCapacity()) - position);
    if (count <= 0)
        return 0;
    std::memcpy(buffer, bytes.getData() + position, static_cast<size_t>(count));
    (void)bytes.setLength(static_cast<uint32_t>(position + count));
    return count;
}

int64_t FBufferStream::write(const void* buffer, int64_t count)
{
    if (!m_holder || !buffer || count <= 0 || count > static_cast<int64_t>(UINT32_MAX))
        return 0;
    return m_holder->getBuffer().append(buffer, static_cast<uint32_t>(count)) ? count : 0;
}

bool FBufferStream::setPosition(int64_t position)
{
    if (position < 0 || position > static_cast<int64_t>(UINT32_MAX))
        return false;
    FByteBuffer& bytes = m_holder->getBuffer();
    const auto length = static_cast<uint32_t>(position);
    return bytes.reserve(length) && bytes.setLength(length);
}

int64_t FBufferStream::seek(int64_t offset, int32_t mode)
{
    if (!m_holder)
        return 0;
    FByteBuffer& bytes = m_holder->getBuffer();
    const int64_t position = bytes.getLength();
    const int64_t end = bytes.getCapacity();
    int64_t target = 0;
    switch (mode) {
    case kSeekSet:
        (void)setPosition(offset);
        break;
    case kSeekCurrent:
        if (!__builtin_add_overflow(position, offset, &target))
            (void)setPosition(target);
        break;
    case kSeekEnd:
        // Counted from the end like every other stream; never beyond the block.
        if (!__builtin_add_overflow(end, offset, &target) && target >= 0 && target <= end)
            (void)bytes.setLength(static_cast<uint32_t>(target));
        break;
    default:
        break;
    }
    return bytes.getLength();
}

int64_t FBufferStream::tell()
{
    return m_holder ? m_holder->getBuffer().getLength() : 0;
}

void FBufferStream::rewind()
{
    if (m_holder)
        m_holder->getBuffer().clear();
}
