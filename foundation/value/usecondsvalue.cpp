#include "foundation/value/usecondsvalue.h"

#include <limits>

#include "foundation/object/cmclassinfo.h"
#include "foundation/text/cmtime.h"
#include "foundation/value/valueentry.h"

CM_REGISTER_CLASS(USecondsValue, 0)

USecondsValue::USecondsValue(int32_t style) : UIntValue(0, std::numeric_limits<int32_t>::max()), m_style(style) {}

void USecondsValue::toString(Orvantide::String& text) const
{
    if (!CmTime(getValue()).formatTime(text, true))
        text.assign("");
}

void USecondsValue::setString(const char* text)
{
    CmTime time;
    if (text && time.parse(text))
        setValueAndSend(saturatingTrunc(static_cast<double>(time.seconds())));
}
