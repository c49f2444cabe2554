#include "transport/time/tsignaturevalue.h"

#include <cstdio>

#include "foundation/object/cmclassinfo.h"

CM_REGISTER_CLASS(TSignatureValue, 0)

namespace {

constexpr int32_t kMaxPart = 64;

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A run of digits, kept below a bound that every constraint clamps anyway.
const char* readNumber(const char* p, int32_t& number)
{
    number = 0;
    for (; isDigit(*p); ++p) {
        if (number < 1000000)
            number = number * 10 + (*p - '0');
    }
    return p;
}

} // namespace

TSignatureValue::TSignatureValue()
{
    m_flags = kEnabled | kModeNumeric;
}

void TSignatureValue::constrain(int32_t& numerator, int32_t& denominator) const
{
    if (denominator <= 1) {
        denominator = 2;
    } else if (denominator > kMaxPart) {
        denominator = kMaxPart;
    } else if ((denominator & (denominator - 1)) != 0) {
        int32_t lower = 1;
        while (lower * 2 < denominator)
            lower *= 2;
        // Stepping up from a power of two reaches the next one; anything else falls to the lower.
        denominator = m_denominator == lower ? lower * 2 : lower;
    }
    if (numerator <= 0)
        numerator = 1;
    else if (numerator > kMaxPart)
        numerator = kMaxPart;
}

void TSignatureValue::setRational(int32_t numerator, int32_t denominator)
{
    constrain(numerator, denominator);
    if (numerator == m_numerator && denominator == m_denominator)
        return;
    m_numerator = numerator;
    m_denominator = denominator;
    changed(kMessageChanged);
}

void TSignatureValue::toString(Orvantide::String& text) const
{
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), "%u/%u", static_cast<unsigned>(m_numerator),
                  static_cast<unsigned>(m_denominator));
    text.assign(buffer);
}

void TSignatureValue::setString(const char* text)
{
    if (!text)
        return;
    const char* p = text;
    while (*p && !isDigit(*p))
        ++p;
    if (!*p)
        return;
    int32_t numerator = 0;
    p = readNumber(p, numerator);
    while (*p && !isDigit(*p))
        ++p;
    if (!*p)
        return;
    int32_t denominator = 0;
    (void)readNumber(p, denominator);
    setRational(numerator, denominator);
    sendChange();
}
