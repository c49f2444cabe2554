#pragma once

#include <functional>

#include "ui/control/uswitch.h"

// A switch drawn by a function of its owner, over its bitmap frame when it has a bitmap. The
// function gets the port, the rectangle (0, 0, width, height), whether the switch shows pressed
// and the value. UI thread only.
class UCustomSwitch : public USwitch {
    CM_DECLARE_CLASS(UCustomSwitch, USwitch)
public:
    using DrawFunction = std::function<void(UDrawPort& port, const URect& rect, bool on, UValue* value)>;

    UCustomSwitch() = default;
    UCustomSwitch(const URect& frame, DrawFunction draw, uint32_t style, UBitmap* bitmap);
    UCustomSwitch(const URect& frame, UValue* value, DrawFunction draw, uint32_t style, UBitmap* bitmap);
    UCustomSwitch(const UCustomSwitch& other) = default;

    void setDrawFunction(DrawFunction draw) { m_draw = std::move(draw); }

    void draw(UDrawPort& port, const platform::Rect& update) override;

private:
    DrawFunction m_draw;
};
