#pragma once

#include "foundation/value/uvalue.h"

// An on/off value shown as the translated "Yes" or "No". Text entry is UValue's: only the exact
// translated "On" turns it on. Made by its users (no class-registry creator).
class UYesNoValue : public UValue {
    CM_DECLARE_CLASS(UYesNoValue, UValue)
public:
    UYesNoValue() = default;
    UYesNoValue(const UYesNoValue& other) = default;

    void toString(Orvantide::String& text) const override;
};
