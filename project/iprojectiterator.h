#pragma once

#include <cstdint>

#include "foundation/object/funknown.h"
#include "studio/devices/iprojectobject2.h"

namespace Orvantide {

// A cursor over project objects for project filter plug-ins: the face of an accessor. Events are
// handed out without a reference; they live while the accessor does. The slot order is fixed,
// as plug-ins call it. Used on one thread, the one that made the accessor.
class IProjectIterator : public FUnknown {
public:
    // The current object, then one step on; null at the end.
    virtual IProjectObject2* next() = 0;
    // True when the cursor stands outside the content.
    virtual bool isDone() = 0;
    // To the first (last) object the accessor's filter accepts.
    virtual void first() = 0;
    virtual void last() = 0;
    virtual int32_t count() = 0;
    // Null outside 0..count - 1.
    virtual IProjectObject2* getAt(int32_t index) = 0;

    static const TUID iid; // C89D44AF 5B7D4DA6 AA89C5D7 869EA86B
};

} // namespace Orvantide
