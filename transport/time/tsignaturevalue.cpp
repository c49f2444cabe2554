#include "transport/time/tsignaturevalue.h"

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
    (void)URationalValue::setRational(4, 4);
}

bool TSignatureValue::setRational(int32_t numerator, int32_t denominator)
{
    constrainRational(numerator, denominator);
    return URationalValue::setRational(numerator, denominator);
}

void TSignatureValue::constrainRational(int32_t& numerator, int32_t& denominator) const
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
        denominator = getDenominator() == lower ? lower * 2 : lower;
    }
    if (numerator <= 0)
        numerator = 1;
    else if (numerator > kMaxPart)
        numerator = kMaxPart;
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
    (void)setRationalNotify(numerator, denominator);
}
