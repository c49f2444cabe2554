#pragma once

#include <cstdint>

#include "foundation/value/uintvalue.h"

// A whole number that wraps around at its limits, as a jog wheel turns: one step past the maximum
// lands on the minimum and back. Every change is stored and sent (the component face's set), so
// dependents and the target hear of it. User-interface thread, as every value.
class UAlphaValue : public UIntValue {
    CM_DECLARE_CLASS(UAlphaValue, UIntValue)
public:
    UAlphaValue() = default;
    UAlphaValue(int32_t minimum, int32_t maximum) : UIntValue(minimum, maximum) {}
    UAlphaValue(const UAlphaValue& other) = default;

    // At the minimum the value becomes the maximum, else one less.
    void decrement() override;
    // At the maximum the value becomes the minimum, else one more.
    void increment() override;
    // Below the minimum the value wraps by the range (maximum - minimum) once; still below, it stops
    // at the minimum.
    void decrease(int32_t n);
    // Above the maximum the value wraps by the range once; still above, it stops at the maximum.
    void increase(int32_t n);

private:
    void store(int64_t value);
};
