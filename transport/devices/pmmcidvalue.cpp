#include "transport/devices/pmmcidvalue.h"

#include <cstdlib>

#include "foundation/object/cmclassinfo.h"
#include "foundation/object/fstring.h"

CM_REGISTER_CLASS(PMmcIdValue, 0)

PMmcIdValue::PMmcIdValue() : UIntValue(0, kAll)
{
    setValue(kAll);
}

void PMmcIdValue::toString(Orvantide::String& text) const
{
    if (getValue() == kAll)
        text = "All";
    else
        UIntValue::toString(text);
}

void PMmcIdValue::setString(const char* text)
{
    if (!text || *text < '0' || *text > '9') {
        setValue(kAll);
        return;
    }
    // strtol saturates a huge number; the value's range then clamps it.
    const long number = std::strtol(text, nullptr, 10);
    setValue(number > kAll ? kAll : static_cast<int32_t>(number));
}
