#pragma once

#include "foundation/object/funknown.h"
#include "foundation/value/ivalue2.h"

namespace Orvantide {

// A value that stands for another value and can be re-pointed, as components see it. Slot order is
// fixed.
class IValueProxy : public FUnknown {
public:
    // Proxies the value behind the object; anything that is not a value (or null) proxies nothing.
    virtual void setProxiedUnknown(FUnknown* object) = 0;
    // Borrowed (no reference added); null when nothing is proxied.
    virtual IValue2* getProxiedInterface() = 0;
    // The value at the end of a chain of proxies; borrowed, null when nothing is proxied.
    virtual IValue2* getRootInterface() = 0;

    static const TUID iid; // 1D74987E F8264BC9 80E50A02 85D0B774
};

} // namespace Orvantide
