#include "ui/control/urotateanimation.h"

#include <algorithm>

#include "files/image/udibitmap.h"
#include "foundation/object/cmclassinfo.h"

CM_REGISTER_CLASS(URotateAnimation, 0)

namespace urotateanimation_detail {
constexpr double kFullTurn = 6.283185307179586;
constexpr float kAngleStep = 0.1f;

Orvantide::IPtr<UDIBitmap> copyOf(const Orvantide::IPtr<UDIBitmap>& picture)
{
    if (!picture || !picture->hasPixels())
        return nullptr;
    return Orvantide::IPtr<UDIBitmap>::adopt(new UDIBitmap(*picture));
}
}

URotateAnimation::URotateAnimation(CmObject* view, UAnimatedBitmap* bitmap) : UAnimation(view, 10), m_bitmap(bitmap) {}

URotateAnimation::URotateAnimation(const URotateAnimation& other)
    : UAnimation(other), m_bitmap(other.m_bitmap), m_canvas(urotateanimation_detail::copyOf(other.m_canvas)),
      m_rotated(urotateanimation_detail::copyOf(other.m_rotated)), m_angle(other.m_angle),
      m_canvasFilled(other.m_canvasFilled && m_canvas)
{
}

URotateAnimation::~URotateAnimation() = default;

bool URotateAnimation::prepare()
{
    m_canvasFilled = false;
    m_angle = 0.0f;
    return true;
}

bool URotateAnimation::draw(IBitmapDevice& device, const URect& source, const URect& destination)
{
    UBitmap* picture = m_bitmap ? m_bitmap->getTarget() : nullptr;
    const UPoint size{source.getWidth(), source.getHeight()};
    if (!picture || size.x <= 0 || size.y <= 0)
        return false;
    if (!m_canvas || m_canvas->getSize() != size) {
        m_canvas = Orvantide::IPtr<UDIBitmap>::adopt(new UDIBitmap(size, 32, nullptr));
        m_rotated = Orvantide::IPtr<UDIBitmap>::adopt(new UDIBitmap(size, 32, nullptr));
        m_canvasFilled = false;
        if (!m_canvas->hasPixels() || !m_rotated->hasPixels())
            return false;
    }
    if (!m_canvasFilled) {
        (void)m_canvas->copyFromBitmap(*picture, source, URect(size.x, size.y));
        m_canvasFilled = true;
    }
    // Corners the turned picture leaves uncovered show what lies below.
    std::fill_n(m_rotated->getPixels(), m_rotated->getPixelBytes(), uint8_t(0));
    UDIBitmap::rotateInto(*m_rotated, *m_canvas, m_angle);
    return m_rotated->alphaBlend(device, URect(size.x, size.y), destination, 255, 6);
}

bool URotateAnimation::step()
{
    const float before = m_angle;
    m_angle += urotateanimation_detail::kAngleStep;
    if (double(before) >= urotateanimation_detail::kFullTurn)
        return false;
    redrawView(true);
    return true;
}
