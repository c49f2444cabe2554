#pragma once

#include <cstdint>

#include "ui/control/uanimation.h"

class UAnimatedBitmap;

// Fades an animated bitmap's picture out and in by steps of 8 of alpha per interval (20 ms), with
// optional holds at either end; stopped, it ends when the alpha comes back to the picture's own.
// The bitmap is borrowed: its owner outlives the animation. UI thread.
class UBlendAnimation : public UAnimation {
    CM_DECLARE_CLASS(UBlendAnimation, UAnimation)
public:
    enum Phase : int32_t { kFadingOut = 0, kHoldingOut = 1, kFadingIn = 2, kHoldingIn = 3 };

    UBlendAnimation() : UBlendAnimation(nullptr, nullptr) {}
    UBlendAnimation(CmObject* view, UAnimatedBitmap* bitmap);
    UBlendAnimation(const UBlendAnimation& other) = default;

    int32_t getAlpha() const { return m_alpha; }
    int32_t getRestingAlpha() const { return m_restingAlpha; }
    int32_t getPhase() const { return m_phase; }
    // Milliseconds at each end; 0 holds not at all.
    void setHold(int32_t ms) { m_hold = ms; }

    bool draw(IBitmapDevice& device, const URect& source, const URect& destination) override;
    bool prepare() override;
    bool step() override;

private:
    UAnimatedBitmap* m_bitmap = nullptr; // borrowed
    int32_t m_alpha = 255;
    int32_t m_restingAlpha = 255;
    int32_t m_hold = 0;
    int64_t m_holdUntil = 0;
    int32_t m_phase = kFadingOut;
};
