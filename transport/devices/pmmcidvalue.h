#pragma once

#include "foundation/value/uintvalue.h"

// The machine-control device ID, 0 to 127, where 127 addresses every machine: it reads "All" at 127.
// Text that starts with a digit is read as a number (then clamped); any other text means "All".
// User-interface thread.
class PMmcIdValue : public UIntValue {
    CM_DECLARE_CLASS(PMmcIdValue, UIntValue)
public:
    static constexpr int32_t kAll = 127;

    PMmcIdValue();
    PMmcIdValue(const PMmcIdValue& other) = default;

    void toString(Orvantide::String& text) const override;
    void setString(const char* text) override;
};
