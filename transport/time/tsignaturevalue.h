#pragma once

#include <cstdint>

#include "foundation/value/uvalue.h"

// The transport's time signature as numerator and denominator, 4/4 at first, shown as "7/8". Every
// new pair is constrained before it is stored: numerator 1..64, denominator a power of two 2..64,
// and a denominator that is not a power of two moves to the neighbouring power in the direction the
// user stepped it.
//
// Reference counted; the user-interface thread.
class TSignatureValue : public UValue {
    CM_DECLARE_CLASS(TSignatureValue, UValue)
public:
    TSignatureValue();
    TSignatureValue(const TSignatureValue& other) = default;

    int32_t getNumerator() const { return m_numerator; }
    int32_t getDenominator() const { return m_denominator; }
    // Constrained, stored; changed (1) when the pair differs.
    void setRational(int32_t numerator, int32_t denominator);
    virtual void constrain(int32_t& numerator, int32_t& denominator) const;

    // The numerator as the UValue number.
    void setValue(int32_t value) override { setRational(value, m_denominator); }
    int32_t getValue() const override { return m_numerator; }
    int32_t getMin() const override { return 1; }
    int32_t getMax() const override { return 64; }
    void toString(Orvantide::String& text) const override;
    // "n/d" (any non-digit separates); text without two numbers changes nothing. Sent.
    void setString(const char* text) override;

private:
    int32_t m_numerator = 4;
    int32_t m_denominator = 4;
};
