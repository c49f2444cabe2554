#pragma once

#include <cstdint>

#include "foundation/value/uvalue.h"

// A fraction numerator/denominator (1/1 at first). Its whole-number form packs the numerator into the
// upper 16 bits and the denominator into the lower 15, so the denominator is kept within 1..0x7FFF:
// a negative or larger one is refused. A numerator or denominator of 0 becomes 1. The range reported
// is 0..100. User-interface thread.
class URationalValue : public UValue {
    CM_DECLARE_CLASS(URationalValue, UValue)
public:
    static constexpr uint32_t kPositiveOnly = 1;
    static constexpr int32_t kMaxDenominator = 0x7FFF;

    URationalValue();
    URationalValue(const URationalValue& other) = default;

    // --- the fraction operations
    virtual void setNumerator(int32_t numerator);
    virtual void setDenominator(int32_t denominator);
    virtual int32_t getNumerator() const { return m_numerator; }
    virtual int32_t getDenominator() const { return m_denominator; }
    // Constrained, then stored; dependents hear of a change. False, and nothing changed, for a
    // denominator outside 0..0x7FFF.
    virtual bool setRational(int32_t numerator, int32_t denominator);
    virtual void getRational(int32_t* numerator, int32_t* denominator) const;
    // setRational, then sendChange when it was taken.
    virtual bool setRationalNotify(int32_t numerator, int32_t denominator);
    // A denominator of 0 becomes 1; else a numerator of 0 becomes 1; else, with the positive-only
    // option, a negative numerator becomes 1.
    virtual void constrainRational(int32_t& numerator, int32_t& denominator) const;

    uint32_t getOptions() const { return m_options; }
    void setOptions(uint32_t options) { m_options = options; }

    // --- UValue
    // Unpacks: numerator from the upper 16 bits (sign kept), denominator from the lower 15.
    void setValue(int32_t value) override;
    int32_t getValue() const override;
    int32_t getMin() const override { return 0; }
    int32_t getMax() const override { return 100; }
    void setMin(int32_t minimum) override { (void)minimum; }
    void setMax(int32_t maximum) override { (void)maximum; }
    // The numerator one less or more; stored and sent.
    void decrement() override;
    void increment() override;
    void copyValue(UValue* other) override;
    // "3/4", "-3/4".
    void toString(Orvantide::String& text) const override;
    // "3/4", "5" (over 1), with decimal commas accepted; parts that do not read give 0 over 1.
    void setString(const char* text) override;

private:
    int32_t m_numerator = 1;
    int32_t m_denominator = 1;
    uint32_t m_options = 0;
};
