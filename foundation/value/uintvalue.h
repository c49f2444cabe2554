#pragma once

#include <cstdint>

#include "foundation/value/uvalue.h"

// A whole number within [minimum, maximum]. The minimum never exceeds the maximum: moving one bound
// past the other moves both. Text entry accepts arithmetic ("5+", "2*", see valueentry.h).
// User-interface thread, as every value.
class UIntValue : public UValue {
    CM_DECLARE_CLASS(UIntValue, UValue)
public:
    // Range 0..1.
    UIntValue();
    // The state starts at the minimum. A maximum below the minimum is raised to it.
    UIntValue(int32_t minimum, int32_t maximum);
    UIntValue(const UIntValue& other) = default;

    // Clamped; dependents hear of a change.
    void setValue(int32_t value) override;
    int32_t getValue() const override { return m_value; }
    int32_t getMin() const override { return m_min; }
    int32_t getMax() const override { return m_max; }
    // Raises the maximum with it when needed; the state follows into the new range.
    void setMin(int32_t minimum) override;
    // Lowers the minimum with it when needed; the state follows into the new range.
    void setMax(int32_t maximum) override;
    // Rounded to the nearest whole number.
    void setNormalized(float x) override;
    void toString(Orvantide::String& text) const override;
    // Arithmetic text entry; stores and sends.
    void setString(const char* text) override;
    int32_t getValueType() override { return 1; }

protected:
    int32_t m_value = 0;
    int32_t m_min = 0;
    int32_t m_max = 1;
};
