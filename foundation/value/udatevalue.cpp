#include "foundation/value/udatevalue.h"

#include <limits>

#include "foundation/object/cmclassinfo.h"
#include "foundation/text/cmdate.h"

CM_REGISTER_CLASS(UDateValue, 0)

namespace {

int32_t dayNumberOf(const CmDate& date)
{
    const uint32_t day = date.dayNumber();
    return day > static_cast<uint32_t>(std::numeric_limits<int32_t>::max()) ? std::numeric_limits<int32_t>::max()
                                                                            : static_cast<int32_t>(day);
}

int32_t today()
{
    CmDate date;
    (void)date.setToday();
    return dayNumberOf(date);
}

} // namespace

UDateValue::UDateValue(int32_t style)
    : UIntValue(static_cast<int32_t>(julianDay(1, 1, 1601)), static_cast<int32_t>(julianDay(31, 12, 32767))),
      m_style(style)
{
    m_value = clamp(today());
    setFlagBit15(true);
}

void UDateValue::setDate(const CmDate& date)
{
    setValue(dayNumberOf(date));
}

void UDateValue::setDateStyle(int32_t style)
{
    if (style != m_style) {
        m_style = style;
        changed(kMessageChanged);
    }
}

void UDateValue::toString(Orvantide::String& text) const
{
    if (!CmDate(static_cast<uint32_t>(getValue())).format(text, static_cast<CmDate::Style>(m_style)))
        text.assign("");
}

void UDateValue::setString(const char* text)
{
    CmDate date;
    if (text && date.parse(text))
        setValueAndSend(dayNumberOf(date));
}
