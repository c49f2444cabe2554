#pragma once

#include <cstdint>

#include "foundation/value/uintvalue.h"

// A whole-number value with a default that resetToDefault returns to. The default is not clamped.
class UIntDefValue : public UIntValue {
    CM_DECLARE_CLASS(UIntDefValue, UIntValue)
public:
    // Range 0..1, default 0.
    UIntDefValue() = default;
    UIntDefValue(int32_t minimum, int32_t maximum, int32_t defaultValue);
    UIntDefValue(const UIntDefValue& other) = default;

    bool getDefault(int32_t* value) const override;
    bool setDefault(int32_t value) override;

protected:
    int32_t m_default = 0;
};
