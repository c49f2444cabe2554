#include "files/archive/fresourceentry.h"

#include <cstring>

#include "foundation/object/cmclassinfo.h"
#include "foundation/stream/fendianstream.h"

CM_REGISTER_CLASS(FResourceEntry, 0)

namespace {

int64_t readLittle(const uint8_t* p, int32_t width)
{
    uint64_t v = 0;
    for (int32_t i = width - 1; i >= 0; --i)
        v = (v << 8) | p[i];
    if (width == 4)
        return static_cast<int32_t>(static_cast<uint32_t>(v));   // 32-bit values are signed
    return static_cast<int64_t>(v);
}

} // namespace

void FResourceEntry::setName(const char* name)
{
    m_name.assign(name, kMaxNameLength);
}

bool FResourceEntry::write(FEndianStream& stream, bool wide) const
{
    bool ok = stream.writeInt32(m_kind);
    auto value = [&](int64_t v) {
        return wide ? stream.writeInt64(v) : stream.writeInt32(static_cast<int32_t>(v));
    };
    ok = ok && value(m_offset) && value(m_size);
    if (isPacked())
        ok = ok && value(m_unpackedSize);
    const int64_t length = m_name.length();
    ok = ok && stream.write(m_name.getText(), length) == length;
    const uint8_t zero = 0;
    return ok && stream.write(&zero, 1) == 1;
}

int32_t FResourceEntry::read(const uint8_t* data, int64_t available, bool wide)
{
    const int32_t width = wide ? 8 : 4;
    int64_t used = 0;
    if (available < 4 + 2 * width)
        return 0;
    m_kind = static_cast<int32_t>(readLittle(data, 4));
    m_offset = readLittle(data + 4, width);
    m_size = readLittle(data + 4 + width, width);
    used = 4 + 2 * width;
    m_unpackedSize = m_size;
    if (isPacked()) {
        if (available < used + width)
            return 0;
        m_unpackedSize = readLittle(data + used, width);
        used += width;
    }
    const int64_t room = available - used < kMaxNameLength + 1 ? available - used : kMaxNameLength + 1;
    const void* end = room > 0 ? std::memchr(data + used, 0, static_cast<size_t>(room)) : nullptr;
    if (!end)
        return 0;
    const auto length = static_cast<int32_t>(static_cast<const uint8_t*>(end) - (data + used));
    m_name.assign(reinterpret_cast<const char*>(data + used), length);
    return static_cast<int32_t>(used + length + 1);
}
