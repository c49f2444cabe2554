#include "foundation/value/ufloattransformvalue.h"

#include <cstring>

#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cminterfaces.h"
#include "foundation/object/fhostclasses.h"

CM_CLASS_WITHOUT_RECORD(UFloatTransformValue)

// ACA107D0 C45E49F8 A7D3B51B AB303194
const Orvantide::TUID IValueTransformHolder::iid = {0xD0, 0x07, 0xA1, 0xAC, 0x5E, 0xC4, 0xF8, 0x49,
                                                    0xA7, 0xD3, 0xB5, 0x1B, 0xAB, 0x30, 0x31, 0x94};

namespace {

Orvantide::FUnknown* createFloatTransformValue()
{
    auto* value = new UFloatTransformValue;
    return value->getInterface();
}

[[maybe_unused]] const int32_t s_ufloattransformvalueRegistration = registerStartupFunction(0, [] {
    (void)registerHostClass(FUID(0x1B8853E2, 0xA7C14F2E, 0x9D2B1945, 0x86D0735E), &createFloatTransformValue);
});

} // namespace

UFloatTransformValue::UFloatTransformValue() : UFloatDefValue(0.0f, 1.0f, 0.0f) {}

UFloatTransformValue::UFloatTransformValue(const UFloatTransformValue& other)
    : UFloatDefValue(other), m_transform(other.m_transform)
{
    if (m_transform)
        m_transform->addRef();
}

UFloatTransformValue::~UFloatTransformValue()
{
    if (IValueTransform* transform = m_transform) {
        m_transform = nullptr;
        transform->release();
    }
}

Orvantide::tresult UFloatTransformValue::queryInterface(const Orvantide::TUID iid, void** obj)
{
    if (Orvantide::offerInterface(
            iid, obj, this, {{IValueTransformHolder::iid, static_cast<IValueTransformHolder*>(&m_holder)}}))
        return Orvantide::kResultOk;
    return UFloatDefValue::queryInterface(iid, obj);
}

void UFloatTransformValue::setTransform(IValueTransform* transform)
{
    // Taken before the old one goes: both may be the same object.
    if (transform)
        transform->addRef();
    if (m_transform)
        m_transform->release();
    m_transform = transform;
    if (transform) {
        setMinFloat(transform->normalizedToPlain(0.0f));
        setMaxFloat(transform->normalizedToPlain(1.0f));
    }
}

void UFloatTransformValue::setNormalized(float x)
{
    if (m_transform)
        setFloat(m_transform->normalizedToPlain(x));
    else
        UFloatDefValue::setNormalized(x);
}

float UFloatTransformValue::getNormalized()
{
    if (m_transform)
        return m_transform->plainToNormalized(getFloat());
    return UFloatDefValue::getNormalized();
}
