#pragma once

#include <cstdint>

#include "foundation/object/funknown.h"

namespace Orvantide {

// A calendar date as components see it. The host class registry makes a new one by this identifier.
class IDate : public FUnknown {
public:
    virtual tresult getDay(int32_t* day) = 0;
    virtual tresult getMonth(int32_t* month) = 0;
    virtual tresult getYear(int32_t* year) = 0;
    virtual tresult setToday() = 0;
    // The date in the user-interface language into a buffer of kFormatBufferSize bytes (cut to 127
    // characters, always terminated). kResultOk, or kResultFalse when it cannot be formatted.
    virtual tresult format(int32_t style, char* buffer) = 0;

    static constexpr int32_t kFormatBufferSize = 128;
    static const TUID iid; // C7C3FC58 10D14FD0 923DBFF3 6627C573
};

} // namespace Orvantide
