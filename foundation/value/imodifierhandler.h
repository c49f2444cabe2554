#pragma once

#include <cstdint>

#include "foundation/object/funknown.h"

class UValue;

// Offered by a value's target that treats a modified click differently: a switch tells it which
// modifier keys (1 Shift, 2 Alt, 4 Ctrl) the click carries just before it changes the value, and
// the target keeps them for the change that follows (a mixer channel picks its solo and selection
// modes from them). Asked for through queryInterface; UI thread.
class IModifierHandler : public Orvantide::FUnknown {
public:
    virtual void setClickModifiers(UValue* value, int32_t modifiers) = 0;

    static const Orvantide::TUID iid; // BCF009F2 64FB439B B0A47525 2CEDA0A2
};
