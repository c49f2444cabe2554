#pragma once

#include <cstdint>

#include "foundation/value/uintvalue.h"

// A number of seconds (0..2147483647) shown and entered as a time text. The style is kept and
// copied for the owner; the text does not depend on it. User-interface thread.
class USecondsValue : public UIntValue {
    CM_DECLARE_CLASS(USecondsValue, UIntValue)
public:
    explicit USecondsValue(int32_t style = 0);
    USecondsValue(const USecondsValue& other) = default;

    int32_t getStyle() const { return m_style; }
    void setStyle(int32_t style) { m_style = style; }

    // The time text, with seconds.
    void toString(Orvantide::String& text) const override;
    // A time text; stored and sent when it reads, nothing otherwise.
    void setString(const char* text) override;

private:
    int32_t m_style;
};
