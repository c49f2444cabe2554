#pragma once

#include "foundation/object/funknown.h"

namespace Orvantide {

// Maps reference time (the clock the transport follows) to transport time and back, both in
// seconds. The engine's own TReferenceClock is a plain pair of corresponding times; the audio
// engine's process timer takes its place to make transport time follow the sample clock.
// Every operation may be called from any thread.
class IRefClock : public FUnknown {
public:
    // Fixes a corresponding pair; answers kResultOk.
    virtual tresult setReference(double referenceTime, double transportTime) = 0;
    virtual double toTransport(double referenceTime) = 0;
    virtual double toReference(double transportTime) = 0;

    static const TUID iid; // A9A2F89B 35C9450B A50480F4 DC5F3154
};

} // namespace Orvantide
