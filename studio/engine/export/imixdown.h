#pragma once

#include <cstdint>

#include "foundation/object/funknown.h"

namespace Orvantide {

// Lets a component mix one mixer channel down into an accessor it supplies. Every operation answers
// 0 for success and 1 for failure. Slot order is fixed: components call it.
class IMixdown : public FUnknown {
public:
    virtual int32_t setChannel(FUnknown* channel) = 0;
    virtual int32_t setEvent(FUnknown* event, int32_t index) = 0;
    virtual int32_t setRange(double start, double length) = 0;
    virtual int32_t setAccessor(FUnknown* accessor) = 0;
    virtual int32_t mixdown(bool realTime, bool updateDisplay) = 0;

    static const TUID iid;
};

// What a mixdown asks of the event it is given: the range that the event's entry `index` covers, in
// seconds.
class IMixdownEvent : public FUnknown {
public:
    virtual double getMixdownStart(int32_t index) = 0;
    virtual double getMixdownLength(int32_t index) = 0;

    static const TUID iid;
};

} // namespace Orvantide
