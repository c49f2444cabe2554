#include "foundation/object/cmringbuffer.h"

#include <algorithm>
#include <cstring>

#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cminterfaces.h"
#include "foundation/object/fhostclasses.h"

namespace Orvantide {
const TUID IRingBuffer::iid = {0x4A, 0xA8, 0x4C, 0xEE, 0xE2, 0xA1, 0x09, 0x46,
                               0x80, 0xF9, 0xA4, 0x99, 0x14, 0x15, 0xCC, 0x26};
}

CM_REGISTER_CLASS(CmRingBuffer, 0)

namespace cmringbuffer_detail {

Orvantide::FUnknown* createRingBuffer()
{
    return static_cast<Orvantide::IRingBuffer*>(new CmRingBuffer);
}

[[maybe_unused]] const int32_t s_ringBufferRegistration = registerStartupFunction(0, &registerRingBuffer);

} // namespace cmringbuffer_detail

void registerRingBuffer()
{
    (void)registerHostClass(FUID(Orvantide::IRingBuffer::iid), &cmringbuffer_detail::createRingBuffer);
}

CmRingBuffer::CmRingBuffer(int32_t capacity)
{
    (void)setSize(capacity);
}

CmRingBuffer::CmRingBuffer(const CmRingBuffer& other)
    : CmObject(other), m_storage(other.m_storage), m_write(other.m_write.load()), m_read(other.m_read.load())
{
}

CmRingBuffer& CmRingBuffer::operator=(const CmRingBuffer& other)
{
    if (this != &other) {
        m_storage = other.m_storage;
        m_write.store(other.m_write.load());
        m_read.store(other.m_read.load());
    }
    return *this;
}

Orvantide::tresult CmRingBuffer::queryInterface(const Orvantide::TUID iid, void** obj)
{
    if (Orvantide::offerInterface(iid, obj, this,
                                  {{Orvantide::IRingBuffer::iid, static_cast<Orvantide::IRingBuffer*>(this)}}))
        return Orvantide::kResultOk;
    return CmObject::queryInterface(iid, obj);
}

Orvantide::tresult CmRingBuffer::setSize(int32_t capacity)
{
    if (capacity == INT32_MAX)
        return Orvantide::kInvalidArgument;
    if (capacity <= 0)
        m_storage.clear();
    else
        m_storage.assign(static_cast<size_t>(capacity) + 1, 0);
    reset();
    return Orvantide::kResultOk;
}

int32_t CmRingBuffer::getCapacity() const
{
    return m_storage.empty() ? 0 : static_cast<int32_t>(m_storage.size()) - 1;
}

int32_t CmRingBuffer::getFreeSpace() const
{
    if (m_storage.empty())
        return 0;
    int32_t space = m_read.load(std::memory_order_acquire) - m_write.load(std::memory_order_acquire) - 1;
    if (space < 0)
        space += static_cast<int32_t>(m_storage.size());
    return space;
}

int32_t CmRingBuffer::getUsedSpace() const
{
    return getCapacity() - getFreeSpace();
}

void CmRingBuffer::reset()
{
    m_write.store(0, std::memory_order_release);
    m_read.store(0, std::memory_order_release);
}

template <class Piece>
int32_t CmRingBuffer::transfer(std::atomic<int32_t>& position, int32_t n, Piece piece)
{
    const int32_t size = static_cast<int32_t>(m_storage.size());
    const int32_t at = position.load(std::memory_order_relaxed);
    const int32_t first = std::min(n, size - at);
    piece(at, 0, first);
    if (first < n)
        piece(0, first, n - first);
    const int32_t end = at + n >= size ? at + n - size : at + n;
    position.store(end, std::memory_order_release);
    return n;
}

int32_t CmRingBuffer::write(const void* bytes, int32_t count)
{
    if (!bytes || count <= 0 || m_storage.empty())
        return 0;
    const int32_t n = std::min(count, getFreeSpace());
    if (n <= 0)
        return 0;
    const auto* source = static_cast<const uint8_t*>(bytes);
    return transfer(m_write, n, [&](int32_t at, int32_t offset, int32_t length) {
        std::memcpy(m_storage.data() + at, source + offset, static_cast<size_t>(length));
    });
}

int32_t CmRingBuffer::fill(uint8_t value, int32_t count)
{
    if (count <= 0 || m_storage.empty())
        return 0;
    const int32_t n = std::min(count, getFreeSpace());
    if (n <= 0)
        return 0;
    return transfer(m_write, n, [&](int32_t at, int32_t, int32_t length) {
        std::memset(m_storage.data() + at, value, static_cast<size_t>(length));
    });
}

int32_t CmRingBuffer::read(void* buffer, int32_t count)
{
    if (!buffer || count <= 0 || m_storage.empty())
        return 0;
    const int32_t n = std::min(count, getUsedSpace());
    if (n <= 0)
        return 0;
    auto* target = static_cast<uint8_t*>(buffer);
    return transfer(m_read, n, [&](int32_t at, int32_t offset, int32_t length) {
        std::memcpy(target + offset, m_storage.data() + at, static_cast<size_t>(length));
    });
}
