#include "ui/control/ubitmapscale.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "files/image/ubitmap.h"
#include "foundation/message/fmessage.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/value/uvalue.h"
#include "platform/keys.h"
#include "ui/draw/udrawport.h"

CM_REGISTER_CLASS(UBitmapScale, 0)

namespace ubitmapscale_detail {

constexpr int32_t kValueReversedMode = 0x4;

platform::Rect toPort(const URect& r)
{
    return {r.left, r.top, r.getWidth(), r.getHeight()};
}

// NaN and levels beyond the ends would light pixels the bitmaps do not have.
float clampedLevel(float level)
{
    return level >= 0.0f ? std::min(level, 1.0f) : 0.0f;
}

int32_t saturated(int64_t v)
{
    return int32_t(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

} // namespace ubitmapscale_detail

UBitmapScale::UBitmapScale() = default;

UBitmapScale::UBitmapScale(const URect& frame, UValue* value, uint32_t options, UBitmap* litBitmap,
                           UBitmap* unlitBitmap, const UPoint& unlitOffset)
    : UBitmapScale(frame, value, nullptr, options, litBitmap, unlitBitmap, unlitOffset)
{
}

UBitmapScale::UBitmapScale(const URect& frame, UValue* value, UValue* secondValue, uint32_t options,
                           UBitmap* litBitmap, UBitmap* unlitBitmap, const UPoint& unlitOffset)
    : UControl(frame, nullptr, value), m_litBitmap(litBitmap), m_unlitBitmap(unlitBitmap), m_unlitOffset(unlitOffset),
      m_options(options)
{
    if (m_litBitmap)
        m_litBitmap->addReference();
    if (m_unlitBitmap)
        m_unlitBitmap->addReference();
    observe(secondValue);
}

UBitmapScale::UBitmapScale(const UBitmapScale& other)
    : UControl(other), m_step(other.m_step), m_litBitmap(other.m_litBitmap), m_unlitBitmap(other.m_unlitBitmap),
      m_unlitOffset(other.m_unlitOffset), m_options(other.m_options), m_litExtent(other.m_litExtent),
      m_secondLevel(other.m_secondLevel)
{
    if (m_litBitmap)
        m_litBitmap->addReference();
    if (m_unlitBitmap)
        m_unlitBitmap->addReference();
    observe(other.m_secondValue);
}

UBitmapScale::~UBitmapScale()
{
    forgetSecondValue();
    if (m_litBitmap)
        m_litBitmap->releaseReference();
    if (m_unlitBitmap)
        m_unlitBitmap->releaseReference();
}

void UBitmapScale::observe(UValue* secondValue)
{
    m_secondValue = secondValue;
    if (m_secondValue)
        m_secondValue->addDependent(this);
}

void UBitmapScale::forgetSecondValue()
{
    if (m_secondValue)
        m_secondValue->removeDependent(this);
    m_secondValue = nullptr;
}

float UBitmapScale::getLevel()
{
    return getValueObject()->getNormalized();
}

float UBitmapScale::getSecondLevel()
{
    return m_secondValue ? m_secondValue->getNormalized() : 0.0f;
}

int32_t UBitmapScale::litPixels(float level, int32_t extent) const
{
    if (extent <= 0)
        return 0;
    const int32_t d = int32_t(ubitmapscale_detail::clampedLevel(level) * float(extent));
    return d - d % stepSize();
}

int32_t UBitmapScale::getLitExtent()
{
    const int32_t w = m_litBitmap ? m_litBitmap->getWidth() : 0;
    const int32_t h = m_litBitmap ? m_litBitmap->getHeight() : 0;
    if (isVertical())
        return h - litPixels(getLevel(), h);
    return litPixels(getLevel(), w);
}

void UBitmapScale::draw(UDrawPort& port, const platform::Rect& update)
{
    (void)update;
    using ubitmapscale_detail::toPort;
    const int32_t w = m_litBitmap ? std::max(m_litBitmap->getWidth(), 0) : 0;
    const int32_t h = m_litBitmap ? std::max(m_litBitmap->getHeight(), 0) : 0;
    const bool vertical = isVertical();
    const int32_t step = stepSize();

    URect lit;
    URect unlit;
    if (vertical) {
        const int32_t d = litPixels(getLevel(), h);
        lit.set(0, h - d, w, h);
        unlit.set(0, 0, w, h - d);
        m_litExtent = lit.top;
    } else {
        const int32_t d = litPixels(getLevel(), w);
        lit.set(0, 0, d, h);
        unlit.set(d, 0, getWidth(), h);
        m_litExtent = lit.right;
    }
    if (!lit.isEmpty())
        port.drawBitmap(m_litBitmap, toPort(lit), toPort(lit), UBitmap::kModeNormal);
    if (!unlit.isEmpty() && m_unlitBitmap) {
        URect source = unlit;
        source.offset(m_unlitOffset.x, m_unlitOffset.y);
        port.drawBitmap(m_unlitBitmap, toPort(source), toPort(unlit), UBitmap::kModeNormal);
    }

    if (!m_secondValue)
        return;
    const float c = getSecondLevel();
    m_secondLevel = c;
    if (!(c > 0.0f))
        return;
    URect segment;
    if (vertical) {
        const int32_t f = litPixels(c, h);
        segment.set(0, h - f, w, std::min(h - f + step, h));
    } else {
        const int32_t f = litPixels(c, w);
        segment.set(f, 0, std::min(f + step, w), h);
    }
    if (!segment.isEmpty())
        port.drawBitmap(m_litBitmap, toPort(segment), toPort(segment), UBitmap::kModeNormal);
}

bool UBitmapScale::updateRect(const URect& rect)
{
    if (!isShown())
        return false;
    if (drawsDeferred())
        return invalidRect(rect);
    // Both ways end in an immediate paint of the window, which draws the parent first where the
    // lit bitmap lets it show through.
    return UView::updateRect(rect);
}

bool UBitmapScale::onMouseDown(platform::Point point)
{
    using ubitmapscale_detail::saturated;
    UValue* value = getValueObject();
    if (!value->isEnabled() || !(m_options & kEditable))
        return true;
    const bool vertical = isVertical();
    const int64_t extent = vertical ? getHeight() : getWidth();
    // A scale of no extent has no position to map the mouse to.
    if (extent <= 0)
        return true;
    const int64_t minimum = value->getMin();
    const int64_t range = int64_t(value->getMax()) - minimum;
    const bool reversed = (value->getMode() & ubitmapscale_detail::kValueReversedMode) != 0;
    int64_t reference = int64_t(value->getValue()) - minimum;
    int32_t last = value->getValue();

    value->beginEdit();
    Orvantide::Point at{point.x, point.y};
    for (;;) {
        // Far outside the bar only the direction matters; the bound keeps the products in range.
        const int64_t p = std::clamp<int64_t>(vertical ? at.y : at.x, -extent, 2 * extent);
        int64_t target;
        if (vertical) {
            const __int128 numerator = __int128(range) * (reversed ? p + 1 : extent - p);
            target = int64_t(numerator / extent);
        } else {
            const double x = double(p) / double(extent) * 2.0 * double(range) + 1.0;
            target = int64_t(x) / 2;
            if (reversed)
                target = range - target;
        }
        const bool fine = (currentModifiers() & UKeyCode::kShift) != 0;
        if (fine)
            target = reference + (target - reference) / 10;
        const int32_t clamped = value->clamp(saturated(target + minimum));
        if (clamped != last) {
            value->setValueAndSend(clamped);
            last = clamped;
        }
        getMousePosition(at);
        const bool going = trackingStep();
        const uint32_t buttons = getMouseButtons();
        // Fine movements are measured from where Shift was pressed.
        if (!fine)
            reference = int64_t(clamped) - minimum;
        if (!going || buttons == 0)
            break;
    }
    value->endEdit();
    return true;
}

void UBitmapScale::update(CmObject* sender, int32_t message)
{
    UControl::update(sender, message);
    if (!sender || sender != m_secondValue)
        return;
    if (message == UValue::kMessageChanged)
        (void)updateRect(getSizeRect());
    else if (message == UValue::kMessageDestroyed)
        forgetSecondValue();
}

int32_t UBitmapScale::notify(FMessage& message)
{
    if (message.hasName("Wheel"))
        return 1;
    return UControl::notify(message);
}
