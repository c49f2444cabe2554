#pragma once

#include "ui/control/uswitchbase.h"

// A flat tool button drawn by the scheme: a background and a one-pixel bevel (raised, sunken while
// on), an icon and a title. With style 0x800 it draws nothing while idle; with rollover the
// background shows only while hovered or pressed, in the skin colour "rolloverButton". UI thread
// only.
class UTransparentButton : public USwitchBase {
    CM_DECLARE_CLASS(UTransparentButton, USwitchBase)
public:
    UTransparentButton() = default;
    // The bitmap (an icon) is shared.
    UTransparentButton(const URect& frame, UBitmap* bitmap, uint32_t style);
    UTransparentButton(const URect& frame, const char* title, uint32_t style);
    UTransparentButton(const URect& frame, UValue* value, UBitmap* bitmap, uint32_t style, const char* title);
    UTransparentButton(const UTransparentButton& other) = default;

    // Whether it shows on (the value above its minimum, or pressed) and active (pressed, hovered, or
    // on for any kind but the multi-state one).
    bool isShownOn() const;
    bool isShownActive() const;

    void draw(UDrawPort& port, const platform::Rect& update) override;
};
