#include "ui/control/ubarscale.h"

#include <algorithm>

#include "foundation/message/fmessage.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/value/uvalue.h"
#include "ui/draw/udrawport.h"

CM_REGISTER_CLASS(UBarScale, 0)
CM_REGISTER_CLASS(UVuBarScale, 0)

UBarScale::UBarScale() = default;

UBarScale::UBarScale(const URect& frame, int32_t style, UBarScaleDrawProc drawProc, UValue* value, UValue* peakValue)
    : UControl(frame, nullptr, value), m_barStyle(style), m_drawProc(drawProc)
{
    setPeakValue(peakValue);
}

UBarScale::UBarScale(const UBarScale& other)
    : UControl(other), m_barStyle(other.m_barStyle), m_drawProc(other.m_drawProc)
{
    setPeakValue(other.m_peakValue);
}

UBarScale::~UBarScale()
{
    setPeakValue(nullptr);
}

void UBarScale::setPeakValue(UValue* peakValue)
{
    if (m_peakValue)
        m_peakValue->removeDependent(this);
    m_peakValue = peakValue;
    if (m_peakValue)
        m_peakValue->addDependent(this);
}

float UBarScale::getLevel()
{
    return getValueObject()->getNormalized();
}

float UBarScale::getPeakLevel()
{
    return m_peakValue ? m_peakValue->getNormalized() : 0.0f;
}

void UBarScale::update(CmObject* sender, int32_t message)
{
    UControl::update(sender, message);
    if (!sender || sender != m_peakValue)
        return;
    if (message == 1) {
        (void)updateRect(URect(0, 0, getWidth(), getHeight()));
    } else if (message == 2) {
        m_peakValue->removeDependent(this);
        m_peakValue = nullptr;
    }
}

int32_t UBarScale::notify(FMessage& message)
{
    if (message.hasName("Wheel"))
        return 1;
    return UControl::notify(message);
}

void UBarScale::paint(UDrawPort& port, int32_t part, const URect& rect)
{
    if (m_drawProc && !rect.isEmpty())
        m_drawProc(part, *this, port, rect);
}

void UBarScale::drawBefore(UDrawPort& port, const URect& rect)
{
    (void)rect;
    paint(port, kBackgroundPart, URect(0, 0, getWidth(), getHeight()));
}

void UBarScale::draw(UDrawPort& port, const platform::Rect& update)
{
    (void)update;
    const int32_t w = getWidth();
    const int32_t h = getHeight();
    const bool vertical = (m_barStyle & kVertical) != 0;
    if (m_barStyle & kCentred) {
        float v = getLevel();
        if (getValueObject()->getMode() == UValue::kModeNumericParameter)
            v = 1.0f - v;
        v -= 0.5f;
        if (vertical) {
            const int32_t c = static_cast<int32_t>(h * 0.5);
            const int32_t m = static_cast<int32_t>(c - h * v);
            if (v >= 0) {
                paint(port, kFilledPart, URect(0, m, w, c));
                paint(port, kEmptyPart, URect(0, 0, w, m));
                paint(port, kEmptyPart, URect(0, c, w, h));
            } else {
                paint(port, kFilledPart, URect(0, c, w, m));
                paint(port, kEmptyPart, URect(0, 0, w, c));
                paint(port, kEmptyPart, URect(0, m, w, h));
            }
        } else {
            const int32_t c = static_cast<int32_t>(w * 0.5);
            const int32_t m = static_cast<int32_t>(w * v + c);
            if (v >= 0) {
                paint(port, kFilledPart, URect(c, 0, m, h));
                paint(port, kEmptyPart, URect(0, 0, c, h));
                paint(port, kEmptyPart, URect(m, 0, w, h));
            } else {
                paint(port, kFilledPart, URect(m, 0, c, h));
                paint(port, kEmptyPart, URect(0, 0, m, h));
                paint(port, kEmptyPart, URect(c, 0, w, h));
            }
        }
        return;
    }
    const float v = getLevel();
    if (vertical) {
        const int32_t t = static_cast<int32_t>(h - h * v);
        paint(port, kFilledPart, URect(0, t, w, h));
        paint(port, kEmptyPart, URect(0, 0, w, t));
    } else {
        const int32_t r = static_cast<int32_t>(w * v);
        paint(port, kFilledPart, URect(0, 0, r, h));
        paint(port, kEmptyPart, URect(r, 0, w, h));
    }
    if (!m_peakValue)
        return;
    const float p = getPeakLevel();
    if (p <= 0)
        return;
    if (vertical) {
        const int32_t y = static_cast<int32_t>(h - h * p);
        paint(port, kFilledPart, URect(0, y, w, y + 2));
    } else {
        const int32_t x = static_cast<int32_t>(w * p);
        paint(port, kFilledPart, URect(x - 2, 0, x, h));
    }
}

float UVuBarScale::mapLevel(UValue* value)
{
    if (!value)
        return 0.0f;
    const float level = value->getValueFloat();
    return s_scale ? s_scale(level) : std::clamp(level, 0.0f, 1.0f);
}

float UVuBarScale::getLevel()
{
    return mapLevel(getValueObject());
}

float UVuBarScale::getPeakLevel()
{
    return mapLevel(getPeakValue());
}
