#include "ui/control/uribbonslider.h"

#include <algorithm>
#include <cmath>

#include "files/image/ubitmap.h"
#include "files/image/ufilmstrip.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/value/uvalue.h"
#include "ui/draw/udrawport.h"

CM_REGISTER_CLASS(URibbonSlider, 0)

URibbonSlider::URibbonSlider(const URect& frame, uint16_t style, UValue* value, UFilmStrip* filmStrip,
                             int32_t repeatCount, UBitmap* handle)
    : USlider(frame, style, value), m_filmStrip(filmStrip), m_handle(handle), m_repeatCount(repeatCount)
{
    if (m_filmStrip)
        m_filmStrip->addReference();
    if (m_handle)
        m_handle->addReference();
}

URibbonSlider::URibbonSlider(const URibbonSlider& other)
    : USlider(other), m_filmStrip(other.m_filmStrip), m_handle(other.m_handle), m_repeatCount(other.m_repeatCount)
{
    if (m_filmStrip)
        m_filmStrip->addReference();
    if (m_handle)
        m_handle->addReference();
}

URibbonSlider::~URibbonSlider()
{
    if (m_filmStrip)
        m_filmStrip->release();
    if (m_handle)
        m_handle->release();
}

float URibbonSlider::stripPosition(float x) const
{
    if (m_repeatCount >= 1)
        return static_cast<float>(std::fmod(static_cast<double>(x) * m_repeatCount, 1.0));
    return x;
}

void URibbonSlider::drawBackground(UDrawPort& port, const URect& rect, bool partial)
{
    (void)rect;
    (void)partial;
    if (!m_filmStrip || !m_filmStrip->getSource())
        return;
    const URect source = m_filmStrip->getFrameRectForValue(stripPosition(getValueObject()->getNormalized()));
    if (source.isEmpty())
        return;
    port.drawBitmap(m_filmStrip->getSource(), platform::Rect{source.left, source.top, source.getWidth(), source.getHeight()},
                    platform::Rect{0, 0, source.getWidth(), source.getHeight()}, UBitmap::kModeNormal);
}

void URibbonSlider::drawHandle(UDrawPort& port, const URect& handle, bool partial)
{
    (void)partial;
    if (m_handle)
        port.drawBitmapAt(m_handle, platform::Point{handle.left, handle.top}, UBitmap::kModeNormal);
}
