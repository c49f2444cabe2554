#include "ui/control/ublendanimation.h"

#include <algorithm>
#include <cstdlib>

#include "files/image/udibitmap.h"
#include "foundation/object/cmclassinfo.h"
#include "ui/control/ucontrol.h"

CM_REGISTER_CLASS(UBlendAnimation, 0)

namespace ublendanimation_detail {
constexpr int32_t kAlphaStep = 8;
constexpr int32_t kConstantAlphaMode = 6;
}

UBlendAnimation::UBlendAnimation(CmObject* view, UAnimatedBitmap* bitmap) : UAnimation(view, 20), m_bitmap(bitmap) {}

bool UBlendAnimation::prepare()
{
    m_restingAlpha = 255;
    UBitmap* source = m_bitmap ? m_bitmap->getTarget() : nullptr;
    if (source && source->isA("UDIBitmap")) {
        const int16_t level = static_cast<UDIBitmap*>(source)->getAlphaLevel();
        m_restingAlpha = level == -1 ? 255 : std::clamp<int32_t>(level, 0, 255);
    }
    m_alpha = m_restingAlpha;
    m_phase = m_restingAlpha < 255 ? kFadingIn : kFadingOut;
    return true;
}

bool UBlendAnimation::draw(IBitmapDevice& device, const URect& source, const URect& destination)
{
    UBitmap* picture = m_bitmap ? m_bitmap->getTarget() : nullptr;
    if (!picture)
        return false;
    (void)picture->alphaBlend(device, source, destination, uint8_t(std::clamp(m_alpha, 0, 255)),
                              ublendanimation_detail::kConstantAlphaMode);
    return true;
}

bool UBlendAnimation::step()
{
    using ublendanimation_detail::kAlphaStep;
    const bool stopped = isStopped();
    if ((getFlags() & kStopAtNextStep) && stopped)
        return false;
    const bool ending = !loops() || stopped;
    const int64_t now = UControl::ticks();
    bool last = false;
    switch (m_phase) {
    case kFadingOut:
        m_alpha -= kAlphaStep;
        if (m_alpha <= 0) {
            m_alpha = 0;
            if (m_hold > 0) {
                m_phase = kHoldingOut;
                m_holdUntil = now + m_hold;
            } else {
                m_phase = kFadingIn;
            }
            if (direction() != kPingPong && ending)
                return false;
        }
        break;
    case kFadingIn:
        m_alpha += kAlphaStep;
        if (m_alpha >= 255) {
            m_alpha = 255;
            if (m_hold > 0) {
                m_phase = kHoldingIn;
                m_holdUntil = now + m_hold;
            } else {
                m_phase = kFadingOut;
            }
        }
        if (stopped && std::abs(m_restingAlpha - m_alpha) <= kAlphaStep) {
            m_alpha = m_restingAlpha;
            last = true;
        }
        break;
    case kHoldingOut:
    case kHoldingIn:
        if (now >= m_holdUntil)
            m_phase = m_phase == kHoldingOut ? kFadingIn : kFadingOut;
        if (ending)
            return false;
        break;
    default:
        break;
    }
    redrawView(false);
    return !last;
}
