#include "foundation/object/fstringprefix.h"

#include <cstring>

#include "platform/ascii.h"

int32_t FStringPrefix::compare(const char* other, int32_t mode) const
{
    const char* mine = text != nullptr ? text : "";
    if (other == nullptr)
        other = "";
    if (length <= 0)
        return 0;
    const bool foldCase =
        mode == Orvantide::kCompareIgnoreCase ||
        (mode == Orvantide::kCompareByDefault && !Orvantide::String::isCaseSensitiveByDefault());
    if (foldCase)
        return platform::asciiCompareIgnoreCaseN(mine, other, length);
    const int r = std::strncmp(mine, other, static_cast<size_t>(length));
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

int32_t FStringPrefix::compare(const Orvantide::String& other, int32_t mode) const
{
    return compare(other.getText(), mode);
}
