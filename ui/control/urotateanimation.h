#pragma once

#include <cstdint>

#include "ui/control/uanimation.h"

class UAnimatedBitmap;
class UDIBitmap;

// Turns an animated bitmap's picture once around its centre, 0.1 radian per interval (10 ms): 63
// steps. The picture is copied once into a canvas of the drawn size and rotated from there, so the
// bitmap itself never changes. The bitmap is borrowed: its owner outlives the animation. UI thread.
class URotateAnimation : public UAnimation {
    CM_DECLARE_CLASS(URotateAnimation, UAnimation)
public:
    URotateAnimation() : URotateAnimation(nullptr, nullptr) {}
    URotateAnimation(CmObject* view, UAnimatedBitmap* bitmap);
    // The canvases are the copy's own.
    URotateAnimation(const URotateAnimation& other);
    ~URotateAnimation() override;

    float getAngle() const { return m_angle; }

    bool draw(IBitmapDevice& device, const URect& source, const URect& destination) override;
    bool prepare() override;
    bool step() override;

private:
    UAnimatedBitmap* m_bitmap = nullptr; // borrowed
    Orvantide::IPtr<UDIBitmap> m_canvas;
    Orvantide::IPtr<UDIBitmap> m_rotated;
    float m_angle = 0.0f;
    bool m_canvasFilled = false;
};
