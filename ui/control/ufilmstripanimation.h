#pragma once

#include <cstdint>

#include "ui/control/uanimation.h"

class UFilmStrip;

// Plays the frames of a film strip: forward, backward (mode kBackward) or forward and back again
// (kPingPong), once or looping, at the strip's frame interval. Each frame is drawn centred in the
// destination. Retains the film strip. UI thread.
class UFilmStripAnimation : public UAnimation {
    CM_DECLARE_CLASS(UFilmStripAnimation, UAnimation)
public:
    static constexpr uint8_t kForward = 16;
    static constexpr uint8_t kBackwardDirection = 32;

    // Interval 1000, no film strip.
    UFilmStripAnimation();
    // The strip's frame interval and current frame.
    UFilmStripAnimation(CmObject* view, UFilmStrip* filmStrip);
    UFilmStripAnimation(const UFilmStripAnimation& other);
    ~UFilmStripAnimation() override;

    UFilmStrip* getFilmStrip() const { return m_filmStrip; }
    int32_t getFrame() const { return m_frame; }
    uint8_t getDirection() const { return m_direction; }

    // A frame outside the strip answers false; stopped or kDrawNothing draws nothing (true).
    bool draw(IBitmapDevice& device, const URect& source, const URect& destination) override;
    bool prepare() override;
    bool step() override;

private:
    int32_t frameCount() const;

    UFilmStrip* m_filmStrip = nullptr; // retained
    int32_t m_frame = 0;
    uint8_t m_direction = kForward;
};
