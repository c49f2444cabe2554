#include "transport/time/ttempovalue.h"

#include <cmath>
#include <string>

#include "foundation/object/cmclassinfo.h"
#include "foundation/value/valueentry.h"

CM_REGISTER_CLASS(TTempoValue, 0)

TTempoValue::TTempoValue() : UFloatValue(kMinTempo, kMaxTempo)
{
    m_value = kDefaultTempo;
    setDecimals(kPrecision);
}

void TTempoValue::setFloat(float value)
{
    if (!std::isnan(value))
        UFloatValue::setFloat(value);
}

void TTempoValue::setString(const char* text)
{
    std::string entry(text ? text : "");
    const std::size_t comma = entry.find(',');
    if (comma != std::string::npos)
        entry[comma] = '.';
    float number = 0.0f;
    if (readEntryFloat(entry.c_str(), number))
        UFloatValue::setString(text);
}
