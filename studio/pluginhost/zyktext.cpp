#include "studio/pluginhost/zyktext.h"

#include "platform/codepage.h"

std::string zykTextToString(const char16_t* text, size_t maxLength)
{
    if (!text)
        return {};
    size_t length = 0;
    while (length < maxLength && text[length])
        ++length;
    std::string out;
    if (!platform::utf16ToAnsi(std::u16string_view(text, length), out))
        return {};
    return out;
}

void zykStringToText(std::string_view text, char16_t* out, int32_t size)
{
    if (!out || size <= 0)
        return;
    std::u16string wide;
    if (!platform::ansiToUtf16(text, wide))
        wide.clear();
    const size_t n = std::min(wide.size(), size_t(size - 1));
    wide.copy(out, n);
    out[n] = 0;
}
