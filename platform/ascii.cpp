#include "platform/ascii.h"

namespace platform {

int32_t asciiCompareIgnoreCaseN(const char* a, const char* b, int64_t n)
{
    if (a == nullptr)
        a = "";
    if (b == nullptr)
        b = "";
    for (int64_t i = 0; i < n; ++i) {
        const auto ca = static_cast<unsigned char>(asciiToLower(a[i]));
        const auto cb = static_cast<unsigned char>(asciiToLower(b[i]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
        if (ca == 0)
            break;
    }
    return 0;
}

int32_t asciiCompareIgnoreCase(const char* a, const char* b)
{
    return asciiCompareIgnoreCaseN(a, b, INT64_MAX);
}

} // namespace platform
