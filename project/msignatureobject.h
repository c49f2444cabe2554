#pragma once

#include <cstdint>

#include "foundation/object/funknown.h"

namespace Orvantide {

// One time signature of a project's signature track, as components and plug-ins see it. Without an
// edit that asks for commands the setter changes the event at once. The slot order is fixed.
// User-interface thread.
class ISignatureObject : public FUnknown {
public:
    virtual int16_t getNumerator() = 0;
    virtual int16_t getDenominator() = 0;
    // kInvalidArgument for a numerator below 1 or a denominator below 0 or above 1920.
    virtual tresult setSignature(FUnknown* context, int16_t numerator, int16_t denominator,
                                 FUnknown* edit) = 0;

    static const TUID iid; // 08EB2289 62424422 96DF63D8 F770BAF2
};

} // namespace Orvantide
