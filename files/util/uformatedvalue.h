#pragma once

#include <cstdint>

#include "files/util/fformat.h"
#include "foundation/value/uintvalue.h"

// An integer shown through one of FFormat's types (sample rate, channels, sizes, dates, durations...).
// Date-and-time values (type 5) take the whole 32-bit range and read typed text as a date and time.
// User-interface thread, as every value.
class UFormatedValue : public UIntValue {
    CM_DECLARE_CLASS(UFormatedValue, UIntValue)
public:
    explicit UFormatedValue(FFormat::Type type = FFormat::Type::kPlain, int32_t minimum = 0,
                            int32_t maximum = 0x7FFFFFFF);
    UFormatedValue(const UFormatedValue& other) = default;

    FFormat::Type getType() const { return m_type; }

    void toString(Orvantide::String& text) const override;
    // Type 5 parses a date and time; text that is neither leaves the value unchanged.
    void setString(const char* text) override;

private:
    FFormat::Type m_type;
};
