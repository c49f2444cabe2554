#pragma once

#include "foundation/value/uintvalue.h"

class UColor;

// A colour as its packed number (0..2147483647), shown as "#RRGGBB"-style hexadecimal and entered as
// "#" and hexadecimal digits or as a decimal number. User-interface thread.
class UColorValue : public UIntValue {
    CM_DECLARE_CLASS(UColorValue, UIntValue)
public:
    UColorValue();
    UColorValue(const UColorValue& other) = default;

    void toString(Orvantide::String& text) const override;
    // Nothing for an empty text, one that does not read, or one that yields −1; otherwise stored
    // (clamped) and sent.
    void setString(const char* text) override;

    // The colour's native number is the state.
    void setColor(const UColor& color);
    void getColor(UColor& color) const;
};
