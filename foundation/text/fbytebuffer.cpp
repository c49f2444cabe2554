#include "foundation/text/fbytebuffer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "foundation/object/fstring.h"
#include "platform/ascii.h"

FByteBuffer::FByteBuffer(uint32_t size)
{
    (void)setSize(size);
}

FByteBuffer::FByteBuffer(uint32_t size, uint8_t byte)
{
    if (setSize(size))
        fill(byte);
}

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
    (void)assign(other);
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

bool FByteBuffer::resize(uint32_t size, uint8_t byte, bool fillAll)
{
    const uint32_t old = m_capacity;
    if (!setSize(size))
        return false;
    if (fillAll)
        fill(byte);
    else if (m_capacity > old)
        std::memset(m_data + old, byte, m_capacity - old);
    return true;
}

bool FByteBuffer::setLength(uint32_t n)
{
    if (n > m_capacity)
        return false;
    m_length = n;
    return true;
}

void FByteBuffer::fill(uint8_t byte)
{
    if (m_data)
        std::memset(m_data, byte, m_capacity);
}

void FByteBuffer::fillRest(uint8_t byte)
{
    if (m_data && m_length < m_capacity)
        std::memset(m_data + m_length, byte, m_capacity - m_length);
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
    // Bytes from this buffer's own block must be found again after the block moves.
    const auto* source = static_cast<const uint8_t*>(bytes);
    const bool own = m_data && source >= m_data && source < m_data + m_capacity;
    const size_t ownOffset = own ? static_cast<size_t>(source - m_data) : 0;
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
    if (own)
        source = m_data + ownOffset;
    if (n > 0)
        std::memmove(m_data + m_length, source, n);
    m_length += n;
    return true;
}

bool FByteBuffer::appendText(const char* text)
{
    if (!text)
        return false;
    const size_t n = std::strlen(text);
    if (n > UINT32_MAX)
        return false;
    return append(text, static_cast<uint32_t>(n));
}

bool FByteBuffer::appendString(const Orvantide::String& text)
{
    if (text.isEmpty()) {
        const uint8_t zero = 0;
        return append(&zero, 1);
    }
    return append(text.getText(), static_cast<uint32_t>(text.length()) + 1);
}

bool FByteBuffer::growBy(uint32_t n)
{
    const uint64_t wanted = static_cast<uint64_t>(m_capacity) + n;
    if (wanted > UINT32_MAX)
        return false;
    return setSize(static_cast<uint32_t>(wanted));
}

bool FByteBuffer::insertSpace(uint32_t n, bool zero)
{
    if (n == 0)
        return true;
    const uint32_t old = m_capacity;
    if (!growBy(n))
        return false;
    std::memmove(m_data + n, m_data, old);
    m_length += n;
    if (zero)
        std::memset(m_data, 0, n);
    return true;
}

bool FByteBuffer::insertByte(uint8_t byte)
{
    if (!insertSpace(1, false))
        return false;
    m_data[0] = byte;
    return true;
}

bool FByteBuffer::insertText(const char* text)
{
    if (!text || !text[0])
        return false;
    const size_t n = std::strlen(text);
    if (n > UINT32_MAX || !insertSpace(static_cast<uint32_t>(n), false))
        return false;
    std::memcpy(m_data, text, n);
    return true;
}

bool FByteBuffer::moveBytes(uint32_t from, uint32_t to, uint32_t n)
{
    if (n == 0 || static_cast<uint64_t>(from) + n > m_capacity)
        return false;
    const uint64_t end = static_cast<uint64_t>(to) + n;
    if (end > UINT32_MAX)
        return false;
    if (end > m_capacity && !setSize(static_cast<uint32_t>(end)))
        return false;
    // memmove behaves as a copy through a separate block, whichever way the ranges overlap.
    std::memmove(m_data + to, m_data + from, n);
    return true;
}

uint8_t* FByteBuffer::at(uint32_t index)
{
    if (m_data && index < m_capacity)
        return m_data + index;
    thread_local uint8_t s_dummy = 0;
    s_dummy = 0;
    return &s_dummy;
}

bool FByteBuffer::assign(const FByteBuffer& other)
{
    if (this == &other)
        return true;
    if (!setSize(other.m_capacity))
        return false;
    if (m_capacity > 0)
        std::memcpy(m_data, other.m_data, m_capacity);
    m_length = other.m_length;
    m_growth = other.m_growth;
    return true;
}

void FByteBuffer::takeOver(FByteBuffer& other)
{
    if (this == &other)
        return;
    std::free(m_data);
    m_data = other.m_data;
    m_capacity = other.m_capacity;
    m_length = other.m_length;
    other.m_data = nullptr;
    other.m_capacity = 0;
    other.m_length = 0;
}

uint8_t* FByteBuffer::detach()
{
    uint8_t* block = m_data;
    m_data = nullptr;
    m_capacity = 0;
    m_length = 0;
    return block;
}

bool FByteBuffer::isEqual(const FByteBuffer& other) const
{
    if (this == &other)
        return true;
    if (m_capacity != other.m_capacity)
        return false;
    return m_capacity == 0 || std::memcmp(m_data, other.m_data, m_capacity) == 0;
}

bool FByteBuffer::toHex(Orvantide::String& text) const
{
    // The text's length must stay a positive 32-bit count.
    if (!m_data || m_capacity == 0 || m_capacity > (INT32_MAX - 1) / 2)
        return false;
    static constexpr char kDigits[] = "0123456789ABCDEF";
    auto* out = static_cast<char*>(std::malloc(static_cast<size_t>(m_capacity) * 2 + 1));
    if (!out)
        return false;
    for (uint32_t i = 0; i < m_capacity; ++i) {
        out[2 * i] = kDigits[m_data[i] >> 4];
        out[2 * i + 1] = kDigits[m_data[i] & 0x0F];
    }
    out[static_cast<size_t>(m_capacity) * 2] = 0;
    text.adoptBuffer(out);
    return true;
}

bool FByteBuffer::fromHex(const char* text)
{
    if (!text || !text[0])
        return false;
    const size_t n = std::strlen(text);
    if (n % 2 != 0 || n / 2 > UINT32_MAX)
        return false;
    if (!setSize(static_cast<uint32_t>(n / 2)))
        return false;
    for (uint32_t i = 0; i < m_capacity; ++i) {
        const int high = platform::asciiHexValue(text[2 * i]);
        const int low = platform::asciiHexValue(text[2 * i + 1]);
        if (high < 0 || low < 0)
            return false;
        m_data[i] = static_cast<uint8_t>(high << 4 | low);
    }
    return true;
}
