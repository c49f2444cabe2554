#pragma once

#include <cstdint>

#include "foundation/object/funknown.h"
#include "foundation/value/ivalue2.h"

// What a component's listener object offers when it connects itself as a value's target
// (IParameter::setTargetUnknown). Called on the thread that changes or edits the value.

// The listener's change operation. Only the order of its table is agreed; its first operation is
// not called by the program.
class IValueChangeListener : public Orvantide::FUnknown {
public:
    virtual void reserved() = 0;
    virtual void valueChanged(Orvantide::IValue2* value, int32_t tag) = 0;
};

// Offered by listeners that want the begin and end of the user's edit gestures.
class IValueEditListener : public Orvantide::FUnknown {
public:
    virtual void beginEdit(Orvantide::IValue2* value) = 0;
    virtual void endEdit(Orvantide::IValue2* value) = 0;

    static const Orvantide::TUID iid; // FD4E5827 C8984306 B49DF0B7 8A80AF22
};
