#include "foundation/value/uintdefvalue.h"

#include "foundation/object/cmclassinfo.h"
#include "foundation/object/fhostclasses.h"

CM_REGISTER_CLASS(UIntDefValue, 0)

namespace {

Orvantide::FUnknown* createIntDefValue()
{
    auto* value = new UIntDefValue(0, 1, 0);
    value->setFlagBit15(true);
    return value->getInterface();
}

[[maybe_unused]] const int32_t s_uintdefvalueRegistration = registerStartupFunction(0, [] {
    (void)registerHostClass(FUID(0x5ABBE926, 0xA52F4F46, 0x93593657, 0x5562669A), &createIntDefValue);
});

} // namespace

UIntDefValue::UIntDefValue(int32_t minimum, int32_t maximum, int32_t defaultValue)
    : UIntValue(minimum, maximum), m_default(defaultValue)
{
}

bool UIntDefValue::getDefault(int32_t* value) const
{
    if (value)
        *value = m_default;
    return true;
}

bool UIntDefValue::setDefault(int32_t value)
{
    m_default = value;
    return true;
}
