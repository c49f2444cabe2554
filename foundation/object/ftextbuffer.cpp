#include "foundation/object/ftextbuffer.h"

#include <algorithm>
#include <cstring>

int32_t FTextBuffer::assign(const char* text, int32_t n) const
{
    if (destination == nullptr || capacity <= 0)
        return result;
    const auto limit = static_cast<size_t>(n < 0 ? capacity : std::min(n, capacity));
    const size_t length = text != nullptr ? strnlen(text, limit) : 0;
    std::memcpy(destination, text != nullptr ? text : "", length);
    // strncpy's rule: the rest of the capacity is zero-filled, no terminator when the text fills it.
    std::memset(destination + length, 0, static_cast<size_t>(capacity) - length);
    return result;
}

int32_t FTextBuffer::assign(const Orvantide::String& text, int32_t n) const
{
    return assign(text.getText(), n);
}

int32_t FTextBuffer::assign(const FStringRange& range) const
{
    return assign(range.start, range.length);
}
