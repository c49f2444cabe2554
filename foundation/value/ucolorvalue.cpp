#include "foundation/value/ucolorvalue.h"

#include <cerrno>
#include <cstdlib>
#include <limits>

#include "foundation/graphics/ucolor.h"
#include "foundation/object/cmclassinfo.h"

CM_REGISTER_CLASS(UColorValue, 0)

namespace {

// As "%X" and "%d" read, but with defined results for numbers beyond 32 bits: they saturate.
bool readColorNumber(const char* text, int32_t& number)
{
    char* end = nullptr;
    errno = 0;
    if (text[0] == '#') {
        const unsigned long long read = std::strtoull(text + 1, &end, 16);
        if (end == text + 1)
            return false;
        // "%X" stores 32 bits; a wider number is taken as all ones, like any overflow.
        const uint32_t bits = (errno == ERANGE || read > 0xFFFFFFFFull) ? 0xFFFFFFFFu : static_cast<uint32_t>(read);
        number = static_cast<int32_t>(bits);
        return true;
    }
    const long long read = std::strtoll(text, &end, 10);
    if (end == text)
        return false;
    if (read > std::numeric_limits<int32_t>::max())
        number = std::numeric_limits<int32_t>::max();
    else if (read < std::numeric_limits<int32_t>::min())
        number = std::numeric_limits<int32_t>::min();
    else
        number = static_cast<int32_t>(read);
    return true;
}

} // namespace

UColorValue::UColorValue() : UIntValue(0, std::numeric_limits<int32_t>::max()) {}

void UColorValue::toString(Orvantide::String& text) const
{
    text.printf("#%06X", static_cast<unsigned int>(getValue()));
}

void UColorValue::setString(const char* text)
{
    if (!text || !*text)
        return;
    int32_t number = -1;
    if (!readColorNumber(text, number) || number == -1)
        return;
    setValueAndSend(number);
}

void UColorValue::setColor(const UColor& color)
{
    setValue(static_cast<int32_t>(color.toNative()));
}

void UColorValue::getColor(UColor& color) const
{
    color.setFromNative(static_cast<uint32_t>(getValue()));
}
