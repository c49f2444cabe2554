#include "foundation/value/ufloatdefvalue.h"

#include "foundation/object/cmclassinfo.h"
#include "foundation/object/fhostclasses.h"

CM_REGISTER_CLASS(UFloatDefValue, 0)

namespace {

Orvantide::FUnknown* createFloatDefValue()
{
    auto* value = new UFloatDefValue(0.0f, 1.0f, 0.0f);
    return value->getInterface();
}

[[maybe_unused]] const int32_t s_ufloatdefvalueRegistration = registerStartupFunction(0, [] {
    (void)registerHostClass(FUID(0x20042660, 0x62E44B3C, 0x9384A3AA, 0x1968EF4B), &createFloatDefValue);
});

} // namespace

UFloatDefValue::UFloatDefValue(float minimum, float maximum, float defaultValue)
    : UFloatValue(minimum, maximum), m_default(defaultValue)
{
}

bool UFloatDefValue::getFloatDefault(float* value) const
{
    if (value)
        *value = m_default;
    return true;
}

bool UFloatDefValue::setFloatDefault(float value)
{
    m_default = value;
    return true;
}
