#pragma once

#include "foundation/value/ufloatvalue.h"

// A float value with a default that resetToDefault returns to. The default is not clamped.
class UFloatDefValue : public UFloatValue {
    CM_DECLARE_CLASS(UFloatDefValue, UFloatValue)
public:
    // Range 0.0..1.0, default 0.0.
    UFloatDefValue() = default;
    UFloatDefValue(float minimum, float maximum, float defaultValue);
    UFloatDefValue(const UFloatDefValue& other) = default;

    bool getFloatDefault(float* value) const override;
    bool setFloatDefault(float value) override;

protected:
    float m_default = 0.0f;
};
