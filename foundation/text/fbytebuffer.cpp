#include "foundation/text/fbytebuffer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

FByteBuffer::FByteBuffer(const void* bytes, uint32_t size)
{
    if (size > 0 && setSize(size) && bytes)
        std::memcpy(m_data, bytes, size);
}

FByteBuffer::FByteBuffer(const FByteBuffer& other) : m_growth(other.m_growth)
{
    if (other.m_capacity > 0 && setSize(other.m_capacity)) {
        std::memcpy(m_data, other.m_data, other.m_capacity);
        m_length = other.m_length;
    }
}

FByteBuffer& FByteBuffer::operator=(const FByteBuffer& other)
{
    if (this == &other)
        return *this;
    if (setSize(other.m_capacity)) {
        if (m_capacity > 0)
            std::memcpy(m_data, other.m_data, m_capacity);
        m_length = other.m_length;
        m_growth = other.m_growth;
    }
    return *this;
}

FByteBuffer::~FByteBuffer()
{
    std::free(m_data);
}

bool FByteBuffer::setSize(uint32_t size)
{
    if (size == 0) {
        std::free(m_data);
        m_data = nullptr;
        m_capacity = 0;
        m_length = 0;
        return true;
    }
    if (size == m_capacity)
        return true;
    // A failed reallocation leaves the old block in place, so nothing is lost.
    auto* block = static_cast<uint8_t*>(std::realloc(m_data, size));
    if (!block)
        return false;
    if (size > m_capacity)
        std::memset(block + m_capacity, 0, size - m_capacity);
    m_data = block;
    m_capacity = size;
    m_length = std::min(m_length, m_capacity);
    return true;
}

bool FByteBuffer::reserve(uint32_t size)
{
    return size <= m_capacity || setSize(size);
}

bool FByteBuffer::setLength(uint32_t n)
{
    if (n > m_capacity)
        return false;
    m_length = n;
    return true;
}

bool FByteBuffer::putChar(uint8_t byte)
{
    if (m_length == m_capacity) {
        const uint64_t wanted = static_cast<uint64_t>(m_capacity) + std::max<uint32_t>(m_growth, 1);
        if (wanted > UINT32_MAX || !setSize(static_cast<uint32_t>(wanted)))
            return false;
    }
    m_data[m_length++] = byte;
    return true;
}

bool FByteBuffer::append(const void* bytes, uint32_t n)
{
    if (!bytes)
        return false;
    const uint64_t end = static_cast<uint64_t>(m_length) + n;
    if (end > m_capacity) {
        const uint64_t wanted = std::max<uint64_t>(end, static_cast<uint64_t>(m_capacity) + m_growth + n);
        if (end > UINT32_MAX)
            return false;
        if (!setSize(static_cast<uint32_t>(std::min<uint64_t>(wanted, UINT32_MAX))))
            return false;
    }
    if (!m_data)
        return false;
    if (n > 0)
        std::memcpy(m_data + m_length, bytes, n);
    m_length += n;
    return true;
}
