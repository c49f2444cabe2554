#include "foundation/stream/fmemorystream.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "foundation/object/cmclassinfo.h"
#include "foundation/object/fhostclasses.h"
#include "foundation/object/fuid.h"

CM_REGISTER_CLASS(FMemoryStream, 0)

// The words 0E7533ED 80DA4E2B 9DC36529 C304A5DF in the identifier byte layout.
const Orvantide::TUID FMemoryStream::classIid = {0xED, 0x33, 0x75, 0x0E, 0xDA, 0x80, 0x2B, 0x4E,
                                                 0x9D, 0xC3, 0x65, 0x29, 0xC3, 0x04, 0xA5, 0xDF};

namespace {

constexpr int64_t kGrain = 4096;
// Above this a rounded capacity would not fit in 64 bits (nor in any address space).
constexpr int64_t kLargestSize = INT64_MAX - kGrain;

Orvantide::FUnknown* createHostStream()
{
    return (new FMemoryStream)->hostUnknown();
}

[[maybe_unused]] const int32_t s_fmemorystreamRegistration = registerStartupFunction(0, [] {
    (void)registerHostClass(FUID(FMemoryStream::classIid), &createHostStream);
});

} // namespace

FMemoryStream::FMemoryStream() = default;

FMemoryStream::FMemoryStream(const FMemoryStream& other) : FStream(other)
{
    if (other.m_block && other.m_size > 0)
        (void)write(other.m_block, other.m_size);
}

FMemoryStream& FMemoryStream::operator=(const FMemoryStream& other)
{
    if (this == &other)
        return *this;
    freeBlock();
    m_ownsMemory = true;
    m_swap = other.m_swap;
    if (other.m_block && other.m_size > 0)
        (void)write(other.m_block, other.m_size);
    return *this;
}

FMemoryStream::~FMemoryStream()
{
    freeBlock();
}

void FMemoryStream::freeBlock()
{
    if (m_ownsMemory)
        std::free(m_block);
    m_block = nullptr;
    m_capacity = 0;
    m_size = 0;
    m_position = 0;
}

void FMemoryStream::constructOnMemory(void* block, int32_t size)
{
    freeBlock();
    m_ownsMemory = false;
    m_error = false;
    if (block && size > 0) {
        m_block = static_cast<uint8_t*>(block);
        m_capacity = size;
        m_size = size;
    }
}

void FMemoryStream::takeFrom(FMemoryStream& other)
{
    if (&other == this)
        return;
    freeBlock();
    m_block = other.m_block;
    m_capacity = other.m_capacity;
    m_size = other.m_size;
    m_ownsMemory = other.m_ownsMemory;
    m_position = other.m_position;
    m_swap = other.m_swap;
    other.m_block = nullptr;
    other.m_capacity = 0;
    other.m_size = 0;
    other.m_position = 0;
    other.m_ownsMemory = true;
}

bool FMemoryStream::grow(int64_t newSize)
{
    if (newSize > kLargestSize) {
        m_error = true;
        return false;
    }
    const int64_t wanted = std::max(m_capacity, newSize);
    const int64_t capacity = (wanted + kGrain - 1) / kGrain * kGrain;
    if (capacity == m_capacity) {
        m_size = newSize;
        return true;
    }
    if (m_block && !m_ownsMemory) {
        m_error = true;
        return false;
    }
    // realloc leaves the old block untouched when it fails, so the data survives a failed growth.
    auto* block = static_cast<uint8_t*>(std::realloc(m_block, static_cast<size_t>(capacity)));
    if (!block) {
        m_error = true;
        return false;
    }
    m_ownsMemory = true;
    m_block = block;
    m_capacity = capacity;
    m_size = newSize;
    return true;
}

bool FMemoryStream::setSize(int64_t newSize)
{
    if (newSize <= 0) {
        freeBlock();
        return true;
    }
    const int64_t oldSize = m_size;
    if (!grow(newSize))
        return false;
    if (newSize > oldSize)
        std::memset(m_block + oldSize, 0, static_cast<size_t>(newSize - oldSize));
    return true;
}

bool FMemoryStream::shrinkToFit()
{
    if (!m_ownsMemory)
        return false;
    if (m_capacity == m_size)
        return true;
    if (m_size == 0) {
        std::free(m_block);
        m_block = nullptr;
        m_capacity = 0;
        return true;
    }
    if (auto* block = static_cast<uint8_t*>(std::realloc(m_block, static_cast<size_t>(m_size)))) {
        m_block = block;
        m_capacity = m_size;
    }
    return true;
}

bool FMemoryStream::truncate()
{
    m_size = std::clamp<int64_t>(m_position, 0, m_size);
    return shrinkToFit();
}

int64_t FMemoryStream::write(const void* buffer, int64_t count)
{
    // The common case first: a small write that fits the block at a position within the data.
    if (!m_error && buffer && count > 0 && count <= 8 && m_position >= 0 && m_position <= m_size &&
        count <= m_capacity - m_position) {
        uint8_t* target = m_block + m_position;
        switch (count) {
        case 2:
            std::memcpy(target, buffer, 2);
            break;
        case 4:
            std::memcpy(target, buffer, 4);
            break;
        case 8:
            std::memcpy(target, buffer, 8);
            break;
        default:
            std::memcpy(target, buffer, static_cast<size_t>(count));
            break;
        }
        m_position += count;
        m_size = std::max(m_size, m_position);
        return count;
    }
    if (m_error || !buffer || count <= 0 || m_position < 0 || m_position > kLargestSize - count)
        return 0;
    const int64_t end = m_position + count;
    const int64_t oldSize = m_size;
    if (end > m_size) {
        if (end <= m_capacity)
            m_size = end;
        else if (!grow(end))
            return 0;
    }
    if (!m_block)
        return 0;
    // Bytes skipped by a seek past the end read as zero, never as leftovers of the heap.
    if (m_position > oldSize)
        std::memset(m_block + oldSize, 0, static_cast<size_t>(m_position - oldSize));
    std::memcpy(m_block + m_position, buffer, static_cast<size_t>(count));
    m_position = end;
    return count;
}

int64_t FMemoryStream::read(void* buffer, int64_t count)
{
    if (!m_block || !buffer || count <= 0 || m_position < 0)
        return 0;
    if (count > m_size - m_position)
        count = m_size - m_position;
    if (count <= 0) {
        m_position = m_size;
        return 0;
    }
    std::memcpy(buffer, m_block + m_position, static_cast<size_t>(count));
    m_position += count;
    return count;
}

int64_t FMemoryStream::seek(int64_t offset, int32_t mode)
{
    int64_t result = 0;
    const bool valid = seekTarget(m_position, m_size, offset, mode, result);
    if (mode == kSeekEnd && (!valid || result > m_size))
        result = m_size;
    else if (!valid)
        result = m_position;
    m_position = result;
    return m_position;
}

bool FMemoryStream::writeTo(FStream& destination)
{
    if (m_position != 0)
        rewind();
    if (!m_block || m_size == 0)
        return true;
    return destination.write(m_block, m_size) == m_size;
}

Orvantide::tresult FMemoryStream::queryInterface(const Orvantide::TUID iid, void** obj)
{
    if (Orvantide::offerInterface(iid, obj, this, {{classIid, &m_hostUnknown}}))
        return Orvantide::kResultOk;
    return FStream::queryInterface(iid, obj);
}
