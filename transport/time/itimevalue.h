#pragma once

#include <cstdint>

#include "foundation/object/funknown.h"

namespace Orvantide {

// A time value as components see it: its position in seconds and its display options. Modules built
// apart from the program call it by slot, so the order is fixed.
class ITimeValue : public FUnknown {
public:
    // sendChange: the value's target hears of it as of a user's change.
    virtual void setSeconds(double seconds, bool sendChange) = 0;
    virtual double getSeconds() = 0;
    virtual void setFollowsDisplayFormat(bool follows) = 0;
    virtual bool followsDisplayFormat() = 0;
    virtual void setCompact(bool compact) = 0;
    virtual bool isCompact() = 0;
    // Takes the domain of a time-domain value; false for any other object.
    virtual bool takeDomainFrom(FUnknown* domainValue) = 0;

    static const TUID iid; // 938CFD58 08664BEB AA5809F3 9B4D4596
};

} // namespace Orvantide
