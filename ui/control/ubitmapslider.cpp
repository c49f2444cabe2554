#include "ui/control/ubitmapslider.h"

#include <algorithm>
#include <string>

#include "files/image/ubitmap.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/fstring.h"
#include "foundation/value/uvalue.h"
#include "ui/control/ucontrolsupport.h"
#include "ui/draw/udrawport.h"
#include "ui/view/uscheme.h"

CM_REGISTER_CLASS(UBitmapSlider, 0)

namespace ubitmapslider_detail {

constexpr int32_t kValueFont = 5;
constexpr int32_t kStripFallbackColor = 15;
constexpr int32_t kDrawNormal = 4;

void blit(UDrawPort& port, UBitmap* bitmap, int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t dx, int32_t dy)
{
    if (w <= 0 || h <= 0)
        return;
    port.drawBitmap(bitmap, platform::Rect{sx, sy, w, h}, platform::Rect{dx, dy, w, h}, kDrawNormal);
}

std::string valueText(UValue* value, float x)
{
    Orvantide::String text;
    value->stringForNormalized(x, text);
    const char* t = text.getText();
    return t ? std::string(t) : std::string();
}

} // namespace ubitmapslider_detail

UBitmapSlider::UBitmapSlider(const URect& frame, uint32_t style, int32_t initial, int32_t minimum, int32_t maximum,
                             UBitmap* handle, UBitmap* background, const UPoint& offset)
    : USlider(frame, style, initial, minimum, maximum), m_offset(offset)
{
    initBitmapSlider(handle, background);
}

UBitmapSlider::UBitmapSlider(const URect& frame, uint32_t style, UValue* value, UBitmap* handle,
                             UBitmap* background, const UPoint& offset)
    : USlider(frame, style, value), m_offset(offset)
{
    initBitmapSlider(handle, background);
}

UBitmapSlider::UBitmapSlider(const URect& frame, uint32_t style, int32_t initial, int32_t minimum, int32_t maximum,
                             int32_t defaultValue, UBitmap* handle, UBitmap* background, const UPoint& offset)
    : USlider(frame, style, initial, minimum, maximum, defaultValue), m_offset(offset)
{
    initBitmapSlider(handle, background);
}

UBitmapSlider::UBitmapSlider(const UBitmapSlider& other)
    : USlider(other), m_background(other.m_background), m_handle(other.m_handle), m_offset(other.m_offset),
      m_stripColor(other.m_stripColor)
{
    if (m_background)
        m_background->addReference();
    if (m_handle)
        m_handle->addReference();
}

UBitmapSlider::~UBitmapSlider()
{
    if (m_background)
        m_background->release();
    if (m_handle)
        m_handle->release();
}

void UBitmapSlider::initBitmapSlider(UBitmap* handle, UBitmap* background)
{
    initSlider(getStyle() & ~kNoBackgroundMark);
    m_handle = handle;
    m_background = background;
    if (m_handle)
        m_handle->addReference();
    if (m_background)
        m_background->addReference();
    setHandleSize(handleLengthFromBitmap());
    if (!isVertical() && (getStyle() & kShowValue)) {
        const UFont font = getScheme().getFont(ubitmapslider_detail::kValueFont);
        UValue* value = getValueObject();
        const int32_t widest =
            std::max(measureControlText(font, ubitmapslider_detail::valueText(value, 0.0f)),
                     measureControlText(font, ubitmapslider_detail::valueText(value, 1.0f)));
        setHandleSize(showValueHandleSize(widest));
    }
    m_stripColor = getScheme().getNamedColorOrStandard("lightstrip", ubitmapslider_detail::kStripFallbackColor);
}

int32_t UBitmapSlider::showValueHandleSize(int32_t textWidth)
{
    // Not a rounding to a multiple of 8: the remainder is added (20 gives 24, 21 gives 26).
    const int32_t w = textWidth + 12;
    return w + w % 8;
}

int32_t UBitmapSlider::handleLengthFromBitmap() const
{
    if (!m_handle)
        return 1;
    return isVertical() ? m_handle->getHeight() : m_handle->getWidth();
}

void UBitmapSlider::setHandleBitmap(UBitmap* handle)
{
    if (handle == m_handle)
        return;
    if (handle)
        handle->addReference();
    if (m_handle)
        m_handle->release();
    m_handle = handle;
    if (!(!isVertical() && (getStyle() & kShowValue)))
        setHandleSize(handleLengthFromBitmap());
    invalidate();
}

bool UBitmapSlider::hasTransparentPicture() const
{
    return (m_background && m_background->hasTransparency()) || (m_handle && m_handle->hasTransparency());
}

bool UBitmapSlider::updateRect(const URect& rect)
{
    // A see-through picture needs what lies under the slider painted first, which only the
    // window's own paint does.
    if (isShown() && isWindowOpen() && hasTransparentPicture())
        return UView::updateRect(rect);   // the paint's draw refreshes the drawn position
    return USlider::updateRect(rect);
}

void UBitmapSlider::resizeSubviews(const URect& oldBounds)
{
    USlider::resizeSubviews(oldBounds);
    invalidate();
}

void UBitmapSlider::drawBackground(UDrawPort& port, const URect& rect, bool partial)
{
    (void)partial;
    if (!m_background)
        return;
    const int32_t W = m_background->getWidth();
    const int32_t H = m_background->getHeight();
    const URect size = getSizeRect();
    const uint32_t style = getStyle();
    if (style & kScale) {
        if (!size.isEmpty() && W > 0 && H > 0)
            port.drawBitmap(m_background, platform::Rect{0, 0, W, H},
                            platform::Rect{size.left, size.top, size.getWidth(), size.getHeight()},
                            ubitmapslider_detail::kDrawNormal);
        return;
    }
    if (style & kTiled) {
        drawTiled(port);
        return;
    }
    UValue* value = getValueObject();
    const float x = std::clamp(value->getNormalized(), 0.0f, 1.0f);
    if (style & kSplit) {
        drawSplit(port, x);
        return;
    }
    if (style & kSegments) {
        drawSegments(port, x);
        return;
    }
    // The picture lies at the offset; only the part under the rectangle is drawn.
    URect placed(m_offset.x, m_offset.y, m_offset.x + W, m_offset.y + H);
    URect area;
    if (!placed.getIntersection(rect, area))
        return;
    ubitmapslider_detail::blit(port, m_background, area.left - m_offset.x, area.top - m_offset.y, area.getWidth(),
                               area.getHeight(), area.left, area.top);
}

void UBitmapSlider::drawTiled(UDrawPort& port)
{
    const int32_t W = m_background->getWidth();
    const int32_t H = m_background->getHeight();
    const bool vertical = isVertical();
    const int32_t handleLength = m_handle ? (vertical ? m_handle->getHeight() : m_handle->getWidth()) : 0;
    const int32_t length = vertical ? H : W;
    const int32_t m = std::min(handleLength / 2, length / 2);
    const int32_t across = vertical ? W : H;
    const int32_t viewLength = vertical ? getHeight() : getWidth();
    // Source piece [from, from + n) along the axis drawn at `at`.
    const auto piece = [&](int32_t from, int32_t n, int32_t at) {
        if (vertical)
            ubitmapslider_detail::blit(port, m_background, 0, from, across, n, 0, at);
        else
            ubitmapslider_detail::blit(port, m_background, from, 0, n, across, at, 0);
    };
    piece(0, m, 0);
    const int32_t middle = length - 2 * m;
    if (middle > 0)
        for (int32_t at = m; at < viewLength - m; at += middle)
            piece(m, std::min(middle, viewLength - m - at), at);
    piece(length - m, m, viewLength - m);
}

void UBitmapSlider::drawSplit(UDrawPort& port, float x)
{
    const int32_t W = m_background->getWidth();
    const int32_t H = m_background->getHeight();
    const uint32_t style = getStyle();
    const bool vertical = isVertical();
    if (vertical && (style & kSplitReversed))
        return;
    const int32_t h = m_handle ? (vertical ? m_handle->getHeight() : m_handle->getWidth()) : 0;
    // Along the axis: the picture's length and the value's place on it.
    const int32_t length = vertical ? H : W;
    int32_t v = 0;
    if (vertical) {
        v = static_cast<int32_t>(static_cast<float>(H - h) * (1.0f - x)) + h / 2;
    } else {
        v = static_cast<int32_t>(x * static_cast<float>(W - h)) + h / 2;
        if (isReversed())
            v = W - v;
    }
    int32_t litFrom = 0;
    int32_t litTo = 0;
    if (style & kSplitCentered) {
        const int32_t centre = length / 2;
        const int32_t widen = vertical ? 2 : 3;
        litFrom = std::min(v, centre) - widen;
        litTo = std::max(v, centre) + widen;
    } else if (style & kSplitReversed) {
        litFrom = v;
        litTo = length;
    } else if (vertical) {
        litFrom = v;   // from the bottom up to the value
        litTo = length;
    } else {
        litFrom = 0;
        litTo = v;
    }
    litFrom = std::clamp(litFrom, 0, length);
    litTo = std::clamp(litTo, litFrom, length);
    // Vertical: unlit and lit side by side, each half as wide; horizontal: stacked, each half as high.
    const auto draw = [&](bool lit, int32_t from, int32_t to) {
        if (to <= from)
            return;
        if (vertical)
            ubitmapslider_detail::blit(port, m_background, lit ? W / 2 : 0, from, W / 2, to - from, 0, from);
        else
            ubitmapslider_detail::blit(port, m_background, from, lit ? H / 2 : 0, to - from, H / 2, from, 0);
    };
    draw(false, 0, litFrom);
    draw(true, litFrom, litTo);
    draw(false, litTo, length);
}

void UBitmapSlider::drawSegments(UDrawPort& port, float x)
{
    const int32_t W = m_background->getWidth();
    const int32_t H = m_background->getHeight();
    if (isVertical()) {
        // Unlit and lit images side by side (as "split"); the lit part grows from the bottom.
        const auto n = static_cast<int32_t>(static_cast<float>(H) * x);
        ubitmapslider_detail::blit(port, m_background, 0, 0, W / 2, H - n, 0, 0);
        ubitmapslider_detail::blit(port, m_background, W / 2, H - n, W / 2, n, 0, H - n);
        return;
    }
    const auto n = static_cast<int32_t>(static_cast<float>(W) * x);
    ubitmapslider_detail::blit(port, m_background, 0, H / 2, n, H / 2, 0, 0);
    ubitmapslider_detail::blit(port, m_background, n, 0, std::min(W, getWidth()) - n, H / 2, n, 0);
}

void UBitmapSlider::drawLightStrip(UDrawPort& port, const URect& handle)
{
    const uint32_t style = getStyle();
    if ((style & (kLightStripLinear | kLightStripLinearMax | kLightStripBilinear)) == 0)
        return;
    const URect bounds = getSizeRect();
    URect strip = bounds;
    if (!isVertical()) {
        const int32_t handleLength = m_handle ? m_handle->getWidth() : kStripHandleFallback;
        const int32_t centre = (bounds.left + bounds.right) / 2;
        if (style & kLightStripLinear) {
            strip.right = handle.left;
        } else if (style & kLightStripLinearMax) {
            strip.left = handle.right;
        } else if (handle.left < centre) {
            strip.left = handle.left + handleLength;
            strip.right = centre;
        } else {
            strip.left = centre;
            strip.right = handle.left;
        }
        strip.top += 2;
        strip.bottom = std::max(strip.bottom - 2, strip.top + 2);
    } else {
        // The picture's height along a vertical axis, as the centred strip uses.
        const int32_t handleLength = m_handle ? m_handle->getHeight() : kStripHandleFallback;
        const int32_t centre = (bounds.top + bounds.bottom) / 2;
        if (style & kLightStripLinear) {
            strip.top = handle.top + handleLength;
        } else if (style & kLightStripLinearMax) {
            strip.bottom = handle.top;
        } else if (handle.top < centre) {
            strip.top = handle.top + handleLength;
            strip.bottom = centre;
        } else {
            strip.top = centre;
            strip.bottom = handle.top;
        }
        strip.left += 2;
        strip.right = std::max(strip.right - 2, strip.left + 2);
    }
    if (strip.isEmpty())
        return;
    port.setFill(UBrush(m_stripColor));
    port.fillRect(platform::Rect{strip.left, strip.top, strip.getWidth(), strip.getHeight()});
}

void UBitmapSlider::drawValueText(UDrawPort& port, const URect& rect)
{
    if (rect.isEmpty())
        return;
    UFont font = getScheme().getFont(ubitmapslider_detail::kValueFont);
    font.setColor(m_stripColor);
    port.setFont(font);
    const std::string text = ubitmapslider_detail::valueText(getValueObject(), getValueObject()->getNormalized());
    port.drawStringInRect(text, platform::Rect{rect.left, rect.top, rect.getWidth(), rect.getHeight()}, 0, 0);
}

void UBitmapSlider::drawHandle(UDrawPort& port, const URect& handle, bool partial)
{
    (void)partial;
    drawLightStrip(port, handle);
    if (!m_handle)
        return;
    const int32_t bw = m_handle->getWidth();
    const int32_t bh = m_handle->getHeight();
    const bool showValue = (getStyle() & kShowValue) != 0;
    if (showValue && !isVertical()) {
        // The handle is wider than the picture: its two ends, each half the handle long.
        const int32_t first = handle.getWidth() / 2;
        const int32_t second = handle.getWidth() - first;
        ubitmapslider_detail::blit(port, m_handle, 0, 0, std::min(first, bw), bh, handle.left, handle.top);
        ubitmapslider_detail::blit(port, m_handle, std::max(0, bw - second), 0, std::min(second, bw), bh,
                                   handle.left + first, handle.top);
        drawValueText(port, URect(handle.left, handle.top, handle.right, handle.top + std::min(bh, handle.getHeight())));
        return;
    }
    port.drawBitmapAt(m_handle, platform::Point{handle.left, handle.top}, ubitmapslider_detail::kDrawNormal);
    if (showValue) {
        const int32_t across = m_background ? m_background->getWidth() : handle.getWidth();
        drawValueText(port, URect(handle.left, handle.top, handle.left + across, handle.bottom));
    }
}
