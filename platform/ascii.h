#pragma once

#include <cstdint>

// Character classes and case rules of the C locale: ASCII letters, digits and white space only,
// whatever locale the process runs in. Bytes above 0x7F belong to no class and have no case here.
// Every function may be called from any thread.
namespace platform {

inline bool asciiIsSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}
inline bool asciiIsDigit(char c)
{
    return c >= '0' && c <= '9';
}
inline bool asciiIsUpper(char c)
{
    return c >= 'A' && c <= 'Z';
}
inline bool asciiIsLower(char c)
{
    return c >= 'a' && c <= 'z';
}
inline bool asciiIsAlpha(char c)
{
    return asciiIsUpper(c) || asciiIsLower(c);
}
inline bool asciiIsAlnum(char c)
{
    return asciiIsAlpha(c) || asciiIsDigit(c);
}
// The value of a hexadecimal digit (either case), or -1.
inline int asciiHexValue(char c)
{
    if (asciiIsDigit(c))
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}
inline char asciiToUpper(char c)
{
    return asciiIsLower(c) ? static_cast<char>(c - 32) : c;
}
inline char asciiToLower(char c)
{
    return asciiIsUpper(c) ? static_cast<char>(c + 32) : c;
}

// Compare after folding ASCII letters to lower case; other bytes by unsigned value.
// Answer -1, 0 or 1. A null text counts as empty.
int32_t asciiCompareIgnoreCase(const char* a, const char* b);
// The same over at most n bytes (stopping at a terminator).
int32_t asciiCompareIgnoreCaseN(const char* a, const char* b, int64_t n);

} // namespace platform
