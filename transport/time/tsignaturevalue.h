#pragma once

#include <cstdint>

#include "foundation/value/urationalvalue.h"

// The transport's time signature as numerator and denominator, 4/4 at first, shown as "7/8". Every
// new pair is constrained before it is stored: numerator 1..64, denominator a power of two 2..64,
// and a denominator that is not a power of two moves to the neighbouring power in the direction the
// user stepped it.
//
// Reference counted; the user-interface thread.
class TSignatureValue : public URationalValue {
    CM_DECLARE_CLASS(TSignatureValue, URationalValue)
public:
    TSignatureValue();
    TSignatureValue(const TSignatureValue& other) = default;

    // Constrained first, so a pair the fraction would refuse (a huge or negative denominator) is
    // clamped instead: a signature is never refused.
    bool setRational(int32_t numerator, int32_t denominator) override;
    void constrainRational(int32_t& numerator, int32_t& denominator) const override;

    // "n/d" (any non-digit separates); text without two numbers changes nothing. Sent.
    void setString(const char* text) override;
};
