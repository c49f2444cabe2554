#include "foundation/value/urationalvalue.h"

#include <cstdlib>
#include <limits>
#include <string>

#include "foundation/object/cmclassinfo.h"
#include "foundation/value/valueentry.h"

CM_REGISTER_CLASS(URationalValue, 0)

URationalValue::URationalValue()
{
    setMode(kModeNumeric);
}

void URationalValue::setNumerator(int32_t numerator)
{
    (void)setRational(numerator, m_denominator);
}

void URationalValue::setDenominator(int32_t denominator)
{
    (void)setRational(m_numerator, denominator);
}

bool URationalValue::setRational(int32_t numerator, int32_t denominator)
{
    // Such a denominator cannot be packed into the whole-number form, and a negative one would spread
    // its sign over the numerator's bits there.
    if (denominator < 0 || denominator > kMaxDenominator)
        return false;
    constrainRational(numerator, denominator);
    if (numerator != m_numerator || denominator != m_denominator) {
        m_numerator = numerator;
        m_denominator = denominator;
        changed(kMessageChanged);
    }
    return true;
}

void URationalValue::getRational(int32_t* numerator, int32_t* denominator) const
{
    if (numerator)
        *numerator = m_numerator;
    if (denominator)
        *denominator = m_denominator;
}

bool URationalValue::setRationalNotify(int32_t numerator, int32_t denominator)
{
    if (!setRational(numerator, denominator))
        return false;
    sendChange();
    return true;
}

void URationalValue::constrainRational(int32_t& numerator, int32_t& denominator) const
{
    if (denominator == 0)
        denominator = 1;
    if (numerator == 0) {
        numerator = 1;
        return;
    }
    if (m_options & kPositiveOnly) {
        if (denominator < 0) {
            denominator = 1;
            return;
        }
        if (numerator < 0)
            numerator = 1;
    }
}

void URationalValue::setValue(int32_t value)
{
    (void)setRational(value >> 16, value & kMaxDenominator);
}

int32_t URationalValue::getValue() const
{
    // Unsigned, so a negative numerator shifts without undefined behaviour.
    const uint32_t packed = (static_cast<uint32_t>(m_numerator) << 16) | static_cast<uint32_t>(m_denominator);
    return static_cast<int32_t>(packed);
}

void URationalValue::decrement()
{
    if (m_numerator != std::numeric_limits<int32_t>::min())
        (void)setRationalNotify(m_numerator - 1, m_denominator);
}

void URationalValue::increment()
{
    if (m_numerator != std::numeric_limits<int32_t>::max())
        (void)setRationalNotify(m_numerator + 1, m_denominator);
}

void URationalValue::copyValue(UValue* other)
{
    if (!other)
        return;
    if (other->isA("URationalValue")) {
        const auto* fraction = static_cast<URationalValue*>(other);
        (void)setRationalNotify(fraction->getNumerator(), fraction->getDenominator());
        return;
    }
    setValueAndSend(other->getValue());
}

void URationalValue::toString(Orvantide::String& text) const
{
    const auto magnitude = [](int32_t x) {
        return static_cast<unsigned long>(x < 0 ? -static_cast<int64_t>(x) : static_cast<int64_t>(x));
    };
    const bool negative = (m_numerator < 0) != (m_denominator < 0);
    text.printf(negative ? "-%lu/%lu" : "%lu/%lu", magnitude(m_numerator), magnitude(m_denominator));
}

void URationalValue::setString(const char* text)
{
    std::string entry(text ? text : "");
    const auto decimalPoint = [&entry](std::size_t from) {
        const std::size_t comma = entry.find(',', from);
        if (comma != std::string::npos)
            entry[comma] = '.';
    };
    decimalPoint(0);
    float numerator = 0.0f;
    float denominator = 1.0f;
    const std::size_t slash = entry.find('/');
    if (slash == std::string::npos) {
        (void)readEntryFloat(entry.c_str(), numerator);
    } else {
        decimalPoint(slash + 1);
        (void)readEntryFloat(entry.substr(0, slash).c_str(), numerator);
        (void)readEntryFloat(entry.c_str() + slash + 1, denominator);
    }
    (void)setRationalNotify(saturatingTrunc(numerator), saturatingTrunc(denominator));
}
