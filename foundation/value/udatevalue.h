#pragma once

#include <cstdint>

#include "foundation/value/uintvalue.h"

class CmDate;

// A calendar day (its Julian day number, 1 January 1601 to 31 December 32767; today at first) shown
// and entered as a date text in the value's style (CmDate's styles). Steps whole days.
// User-interface thread.
class UDateValue : public UIntValue {
    CM_DECLARE_CLASS(UDateValue, UIntValue)
public:
    explicit UDateValue(int32_t style = 0);
    UDateValue(const UDateValue& other) = default;

    // Stored; dependents hear of a change, the target does not.
    void setDate(const CmDate& date);
    int32_t getDateStyle() const { return m_style; }
    // Dependents hear of a changed style.
    void setDateStyle(int32_t style);

    // The date text; empty when the day cannot be shown.
    void toString(Orvantide::String& text) const override;
    // A date text; stored and sent when it reads, nothing otherwise.
    void setString(const char* text) override;

private:
    int32_t m_style;
};
