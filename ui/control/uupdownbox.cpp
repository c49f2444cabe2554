#include "ui/control/uupdownbox.h"

#include <algorithm>
#include <vector>

#include "foundation/object/cmclassinfo.h"
#include "foundation/value/uvalue.h"
#include "ui/draw/udrawport.h"
#include "ui/view/uscheme.h"

CM_REGISTER_CLASS(UUpDownBox, 0)

namespace uupdownbox_detail {

constexpr int32_t kSkinBrush = 38;
enum Direction : int32_t { kUp, kDown, kLeft, kRight };

platform::Rect portRect(const URect& r)
{
    return {r.left, r.top, std::max(0, r.getWidth()), std::max(0, r.getHeight())};
}

} // namespace uupdownbox_detail

UUpDownBox::UUpDownBox() = default;

UUpDownBox::UUpDownBox(const URect& frame, uint32_t flags, UValue* value, const char* title)
    : UControl(frame, title, value), m_boxFlags(flags)
{
    if (flags & kSkinLook)
        m_arrowColor = getScheme().getNamedColorOrStandard("datafieldledgadget", 0);
    updateBounds();
}

int32_t UUpDownBox::halfAt(const Orvantide::Point& point) const
{
    const int32_t w = getWidth();
    const int32_t h = getHeight();
    if (point.x < 0 || point.y < 0 || point.x >= w || point.y >= h)
        return 0;
    if (m_boxFlags & kStacked)
        return point.y < h / 2 ? 1 : -1;
    if (m_boxFlags & kSideBySide)
        return point.x < w / 2 ? -1 : 1;
    return 0;
}

void UUpDownBox::decrement()
{
    getValueObject()->decrement();
}

void UUpDownBox::increment()
{
    getValueObject()->increment();
}

void UUpDownBox::drawTriangle(UDrawDevice& port, const URect& in, int32_t direction, int32_t e, int32_t dx, int32_t dy)
{
    using namespace uupdownbox_detail;
    if (e <= 0)
        return;
    std::vector<platform::Point> points;
    switch (direction) {
    case kUp: points = {{e, 0}, {2 * e, e}, {0, e}}; break;
    case kDown: points = {{e, e}, {2 * e, 0}, {0, 0}}; break;
    case kLeft: points = {{0, e}, {e, 0}, {e, 2 * e}}; break;
    default: points = {{0, 0}, {e, e}, {0, 2 * e}}; break;
    }
    const bool wide = direction == kUp || direction == kDown;
    const int32_t w = wide ? 2 * e : e;
    const int32_t h = wide ? e : 2 * e;
    const int32_t left = in.left + (in.getWidth() - w) / 2 + dx;
    const int32_t top = in.top + (in.getHeight() - h) / 2 + dy;
    for (platform::Point& p : points) {
        p.x += left;
        p.y += top;
    }
    points.push_back(points.front());
    port.setFill(UBrush(m_arrowColor));
    port.setPen(udraw::makePen(udraw::toPlatform(m_arrowColor)));
    port.fillPolygon(points);
    port.framePolygon(points);
}

void UUpDownBox::draw(UDrawPort& port, const platform::Rect& update)
{
    using namespace uupdownbox_detail;
    (void)update;
    if (m_boxFlags & kPassive)
        return;
    UScheme& scheme = getScheme();
    const bool skin = (m_boxFlags & kSkinLook) != 0;
    const int32_t w = getWidth();
    const int32_t h = getHeight();
    if (w <= 0 || h <= 0)
        return;
    if (isTwoHalves()) {
        const bool stacked = (m_boxFlags & kStacked) != 0;
        const URect first = stacked ? URect(0, 0, w, h / 2) : URect(0, 0, w / 2, h);
        const URect second = stacked ? URect(0, h / 2, w, h) : URect(w / 2, 0, w, h);
        // The increment half is the first when stacked, the second side by side.
        const URect& up = stacked ? first : second;
        const URect& down = stacked ? second : first;
        port.setFill(skin ? m_fillBrush : scheme.getBrush(0));
        port.fillRect(portRect(first));
        port.fillRect(portRect(second));
        if (!skin) {
            const bool showPress = !(m_boxFlags & kPassive);
            (void)scheme.drawElement(port, portRect(up), showPress && m_pressed == 1 ? UScheme::kElementFlatButton
                                                                                    : UScheme::kElementRaisedPanel,
                                     nullptr);
            (void)scheme.drawElement(port, portRect(down), showPress && m_pressed == -1 ? UScheme::kElementFlatButton
                                                                                      : UScheme::kElementRaisedPanel,
                                     nullptr);
        }
        const int32_t e = std::min(first.getWidth() / 3, first.getHeight() / 3);
        drawTriangle(port, up, stacked ? kUp : kRight, e, 0, 0);
        drawTriangle(port, down, stacked ? kDown : kLeft, e, 0, 0);
        return;
    }
    const URect all(0, 0, w, h);
    const bool pressed = getValueObject()->getValue() != 0;
    port.setFill(skin ? scheme.getBrush(kSkinBrush) : scheme.getBrush(0));
    port.fillRect(portRect(all));
    if (!skin)
        (void)scheme.drawElement(port, portRect(all), pressed ? UScheme::kElementFlatButton : UScheme::kElementRaisedPanel,
                                 nullptr);
    int32_t direction = kRight;
    if (m_boxFlags & kArrowUp)
        direction = kUp;
    else if (m_boxFlags & kArrowDown)
        direction = kDown;
    else if (m_boxFlags & kArrowLeft)
        direction = kLeft;
    const int32_t e = std::min(w / 5, h / 5);
    drawTriangle(port, all, direction, e, pressed ? 1 : 0, pressed ? 0 : -1);
}

bool UUpDownBox::updateRect(const URect& rect)
{
    if (m_boxFlags & kPassive)
        return true;
    return UControl::updateRect(rect);
}

void UUpDownBox::showPressed(int32_t part)
{
    if (part == m_pressed)
        return;
    m_pressed = part;
    if (!(m_boxFlags & kPassive) && !((m_boxFlags & kSkinLook) && (m_boxFlags & kStacked)))
        redrawControl();
}

bool UUpDownBox::onMouseDown(platform::Point point)
{
    (void)point;
    UValue* value = getValueObject();
    UViewHost* host = UView::host();
    // The value may go with a target that reacts to a step; the box keeps it for the press.
    const Orvantide::IPtr<UValue> hold = Orvantide::IPtr<UValue>::share(value);
    const auto held = [host] { return host && host->mouseButtons() != 0; };
    if (isTwoHalves()) {
        int64_t delay = kFirstRepeat;
        int64_t due = ticks();
        for (;;) {
            Orvantide::Point mouse;
            getMousePosition(mouse);
            const int32_t part = halfAt(mouse);
            showPressed(part);
            if (part != 0 && ticks() >= due) {
                if (part > 0)
                    increment();
                else
                    decrement();
                due = ticks() + delay;
                if (--delay < 298)
                    delay = kRepeatDelay;
            }
            if (!held() || !trackingStep())
                break;
        }
        showPressed(0);
        if (!(m_boxFlags & kPassive))
            invalidate();
        return true;
    }
    showPressed(1);
    value->setValueNotify(value->getMax(), true);
    if (m_boxFlags & kRepeat) {
        int64_t due = ticks() + kPulseFirst;
        while (held() && trackingStep()) {
            if (ticks() < due)
                continue;
            value->setValueNotify(value->getMin(), true);
            value->setValueNotify(value->getMax(), true);
            due += kPulseRepeat;
        }
    } else {
        while (held() && trackingStep()) {
        }
    }
    value->setValueNotify(value->getMin(), true);
    showPressed(0);
    return true;
}
