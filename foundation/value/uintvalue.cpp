#include "foundation/value/uintvalue.h"

#include <cmath>

#include "foundation/object/cmclassinfo.h"
#include "foundation/value/valueentry.h"

CM_REGISTER_CLASS(UIntValue, 0)

UIntValue::UIntValue()
{
    setMode(kModeNumeric);
}

UIntValue::UIntValue(int32_t minimum, int32_t maximum)
    : m_value(minimum), m_min(minimum), m_max(maximum < minimum ? minimum : maximum)
{
    setMode(kModeNumeric);
}

void UIntValue::setValue(int32_t value)
{
    value = clamp(value);
    if (value != m_value) {
        m_value = value;
        changed(kMessageChanged);
    }
}

void UIntValue::setMin(int32_t minimum)
{
    if (minimum == m_min)
        return;
    m_min = minimum;
    if (m_max < minimum)
        m_max = minimum;
    if (m_value < minimum)
        setValue(minimum);
    else
        changed(kMessageChanged);
}

void UIntValue::setMax(int32_t maximum)
{
    if (maximum == m_max)
        return;
    m_max = maximum;
    // A minimum left above the maximum would make every clamp answer the minimum, outside the range.
    if (m_min > maximum)
        m_min = maximum;
    if (m_value > maximum)
        setValue(maximum);
    else
        changed(kMessageChanged);
}

void UIntValue::setNormalized(float x)
{
    const double range = static_cast<double>(m_max) - static_cast<double>(m_min);
    const double offset = std::trunc(range * static_cast<double>(x) + 0.5);
    setValue(saturatingTrunc(static_cast<double>(m_min) + offset));
}

void UIntValue::toString(Orvantide::String& text) const
{
    text.printf("%d", m_value);
}

void UIntValue::setString(const char* text)
{
    setValueAndSend(applyValueEntry(parseValueEntry(text), m_value));
}
