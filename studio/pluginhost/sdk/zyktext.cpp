#include "studio/pluginhost/sdk/zykbase.h"

namespace Orvantide::Zyk {

namespace {
// Windows-1252's characters for the bytes 0x80..0x9F; the five unassigned bytes stand for the C1
// controls of the same value, as in the program's own code page.
constexpr char16_t kZykCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char zykToCp1252(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return char(uint8_t(c));
    for (int i = 0; i < 32; ++i) {
        if (kZykCp1252High[i] == c)
            return char(uint8_t(0x80 + i));
    }
    return '?';
}
} // namespace

void copyText(char16_t* dst, const char16_t* src, int32_t size)
{
    if (!dst || size <= 0)
        return;
    int32_t i = 0;
    for (; src && i < size - 1 && src[i]; ++i)
        dst[i] = src[i];
    dst[i] = 0;
}

void textToAnsi(const char16_t* src, char* dst, int32_t size)
{
    if (!dst || size <= 0)
        return;
    int32_t i = 0;
    for (; src && i < size - 1 && src[i]; ++i)
        dst[i] = zykToCp1252(src[i]);
    dst[i] = 0;
}

void ansiToText(const char* src, char16_t* dst, int32_t size)
{
    if (!dst || size <= 0)
        return;
    int32_t i = 0;
    for (; src && i < size - 1 && src[i]; ++i) {
        const uint8_t b = uint8_t(src[i]);
        dst[i] = b >= 0x80 && b < 0xA0 ? kZykCp1252High[b - 0x80] : char16_t(b);
    }
    dst[i] = 0;
}

} // namespace Orvantide::Zyk
