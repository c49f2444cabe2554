#include "foundation/text/widetextbuffer.h"

#include <charconv>
#include <cmath>
#include <string>

#include "platform/codepage.h"

namespace {

// Copies at most count characters (count < 0: unbounded) up to the first 0 into a destination of the
// given capacity, and terminates after what was copied (a text without its own 0 never leaves the
// destination's older characters behind it) and in the last place.
void copyWideBounded(char16_t* destination, int32_t capacity, const char16_t* text, int32_t count)
{
    if (!destination || capacity <= 0)
        return;
    const int32_t limit = count < 0 || count >= capacity ? capacity - 1 : count;
    int32_t i = 0;
    for (; text && i < limit && text[i] != 0; ++i)
        destination[i] = text[i];
    destination[i] = 0;
    destination[capacity - 1] = 0;
}

} // namespace

int32_t WideTextBuffer::getLength() const
{
    int32_t length = 0;
    while (length < m_capacity && m_text[length] != 0)
        ++length;
    return length;
}

void WideTextBuffer::assign(const char16_t* text, int32_t count)
{
    copyWideBounded(m_text, m_capacity, text, count);
}

void WideTextBuffer::append(const char16_t* text, int32_t count)
{
    const int32_t length = getLength();
    if (length >= m_capacity) {
        if (m_capacity > 0)
            m_text[m_capacity - 1] = 0;
        return;
    }
    copyWideBounded(m_text + length, m_capacity - length, text, count);
}

void WideTextBuffer::copyTo(char16_t* destination, int32_t destinationCapacity) const
{
    // The buffer's own text may lack its 0 when the caller filled it: never read past the capacity.
    const int32_t length = getLength();
    copyWideBounded(destination, destinationCapacity, m_text, length);
}

void WideTextBuffer::fromAscii(const char* text, int32_t count)
{
    if (m_capacity <= 0)
        return;
    const int32_t limit = count < 0 || count >= m_capacity ? m_capacity - 1 : count;
    int32_t i = 0;
    for (; text && i < limit && text[i] != 0; ++i)
        m_text[i] = platform::ansiToUnicode(static_cast<uint8_t>(text[i]));
    m_text[i] = 0;
    m_text[m_capacity - 1] = 0;
}

int32_t WideTextBuffer::toAscii(char* destination, int32_t destinationCapacity) const
{
    if (!destination || destinationCapacity <= 0)
        return 0;
    const int32_t length = getLength();
    int32_t i = 0;
    for (; i < length && i < destinationCapacity - 1; ++i)
        destination[i] = platform::unicodeToAnsi(m_text[i]);
    destination[i] = 0;
    return i;
}

bool WideTextBuffer::scanFloat(double& value) const
{
    const int32_t length = getLength();
    std::string text;
    text.reserve(static_cast<size_t>(length));
    for (int32_t i = 0; i < length && m_text[i] < 0x80; ++i)
        text.push_back(static_cast<char>(m_text[i]));
    size_t at = text.find_first_not_of(" \t\n\v\f\r");
    if (at == std::string::npos)
        return false;
    if (text[at] == '+' && at + 1 < text.size() && text[at + 1] != '-')
        ++at;
    double parsed = 0.0;
    const auto result = std::from_chars(text.data() + at, text.data() + text.size(), parsed);
    if (result.ec != std::errc())
        return false;
    value = parsed;
    return true;
}

bool WideTextBuffer::printFloat(double value)
{
    if (m_capacity <= 0)
        return false;
    // Large enough for any double in fixed notation with four decimals.
    char text[400];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 4);
    const int32_t length = result.ec == std::errc() ? static_cast<int32_t>(result.ptr - text) : 0;
    int32_t i = 0;
    for (; i < length && i < m_capacity - 1; ++i)
        m_text[i] = static_cast<char16_t>(static_cast<uint8_t>(text[i]));
    m_text[i] = 0;
    return true;
}
