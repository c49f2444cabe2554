#pragma once

#include "foundation/object/funknown.h"

// A mapping between a value's plain range and the normalized range 0..1 that controls move in (for
// example logarithmic frequencies). Offered by an object a component or the program supplies; the
// value holding it keeps a reference. Called on the user-interface thread.
class IValueTransform : public Orvantide::FUnknown {
public:
    virtual float plainToNormalized(float plain) = 0;
    virtual float normalizedToPlain(float normalized) = 0;
};

// Offered by values that pass their normalized form through an IValueTransform.
class IValueTransformHolder : public Orvantide::FUnknown {
public:
    // Borrowed: no reference added.
    virtual IValueTransform* getTransform() = 0;
    // Keeps the transform with a reference (null allowed) and moves the bounds to its images of 0 and 1.
    virtual void setTransform(IValueTransform* transform) = 0;

    static const Orvantide::TUID iid; // ACA107D0 C45E49F8 A7D3B51B AB303194
};
