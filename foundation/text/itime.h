#pragma once

#include <cstdint>

#include "foundation/object/funknown.h"

namespace Orvantide {

// A point in time as components see it. The host class registry makes a new one by this identifier.
class ITime : public FUnknown {
public:
    virtual tresult getHour(int32_t* hour) = 0;
    virtual tresult getMinute(int32_t* minute) = 0;
    virtual tresult getSecond(int32_t* second) = 0;
    virtual tresult setToNow() = 0;
    // Sets the given date object (an IDate of this program) to this time's local date;
    // kInvalidArgument for null or another object.
    virtual tresult getDate(FUnknown* dateObject) = 0;

    static const TUID iid; // AB108A08 4C06492A B99ED679 43466024
};

} // namespace Orvantide
