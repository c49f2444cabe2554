#pragma once

#include <cstdint>

#include "foundation/object/funknown.h"

namespace Orvantide {

// The older face of a MIDI part; a part answers it with its IMidiPart2.
class IMidiPart : public FUnknown {
public:
    static const TUID iid; // 5E0B6C21 7A9D4E3F 9C1A2B6D 40F8E713
};

// A MIDI part as plug-ins and scripts see it. Slot order is fixed. The setters act at once, or, with
// an open project edit (PProjectEdit, mode not 2) and an "MContext", as an undoable command handed
// to that edit. Results: kResultOk, kInvalidArgument, kUnexpected. User-interface thread.
class IMidiPart2 : public IMidiPart {
public:
    virtual int16_t getTranspose() = 0;
    virtual tresult setTranspose(int16_t value, FUnknown* edit, FUnknown* context) = 0;
    virtual int16_t getVelocity() = 0;
    virtual tresult setVelocity(int16_t value, FUnknown* edit, FUnknown* context) = 0;
    // New content named name in the owner's time domain; kUnexpected when the part has content,
    // kInvalidArgument when the owner is no project event.
    virtual tresult createData(const char* name, FUnknown* owner) = 0;

    static const TUID iid; // 3B7F1D94 C2E84A05 B16E9A3F 7D20C5E8
};

} // namespace Orvantide
