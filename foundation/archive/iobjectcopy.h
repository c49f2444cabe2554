#pragma once

#include "foundation/object/funknown.h"

// Offered by a foreign object so that an owned interface value holding it can be copied.
class IObjectCopy : public Orvantide::FUnknown {
public:
    // A new object with one reference owned by the caller, or null.
    virtual Orvantide::FUnknown* makeCopy() = 0;

    static const Orvantide::TUID iid; // D45406B9 3A2D4443 9DAD9BA9 85A1454B
};
