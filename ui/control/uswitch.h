#pragma once

#include <cstdint>

#include "ui/control/uswitchbase.h"

class UDIBitmap;

// A switch drawn from a bitmap whose frames are stacked vertically: per state two frames (idle,
// pressed), three with rollover (idle, pressed, hovered). States: 2 for toggles, set-on and menu
// switches, the value's maximum for multi-state switches, else 1. With style 0x4000 clicks on
// transparent pixels fall through to what lies behind. UI thread only.
class USwitch : public USwitchBase {
    CM_DECLARE_CLASS(USwitch, USwitchBase)
public:
    USwitch() = default;
    // Sized to the bitmap.
    USwitch(const URect& frame, UBitmap* bitmap, uint32_t style);
    USwitch(const URect& frame, UValue* value, UBitmap* bitmap, uint32_t style);
    USwitch(const USwitch& other) = default;

    // Style 0x4000, a loaded bitmap and a 32-bit picture with alpha at hand.
    virtual bool usesAlphaHitTest() const;
    // False on a pixel whose alpha is 0 (view coordinates, in the frame shown now).
    virtual bool hitTest(const Orvantide::Point& point) const;

    // Width and frame height of the bitmap; without one, an empty frame becomes the scheme's
    // default switch size.
    void sizeToBitmap();

    // Frames per state (2, 3 with rollover) and states.
    int32_t framesPerState() const;
    int32_t stateCount() const;
    // The height of one frame: bitmap height / (frames per state x states); the view's height
    // without a bitmap.
    int32_t frameHeight() const;
    // The frame shown now. A multi-state value at or beyond its maximum shows its last state, never
    // a frame past the bitmap's end.
    int32_t currentFrame() const;
    // The state and the frame within it, as currentFrame combines them.
    int32_t currentState() const;

    bool onMouseDown(platform::Point point) override;
    bool onMouseEnter(platform::Point point) override;
    bool onMouseMove(platform::Point point) override;
    void draw(UDrawPort& port, const platform::Rect& update) override;
    bool updateRect(const URect& rect) override;
    // Refuses "Wheel": a click switch never follows the wheel.
    int32_t notify(FMessage& message) override;

protected:
    // The bitmap frame into (0, 0, width, height), mode 4 (5 while disabled unless forceNormal).
    void drawFrame(UDrawPort& port, bool forceNormal);
    bool hasLoadedBitmap() const;

private:
    UDIBitmap* alphaPicture() const;
};
