#include "ui/control/uslider.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/message/fmessage.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/value/uvalue.h"
#include "ui/draw/udrawport.h"
#include "ui/view/uscheme.h"

CM_REGISTER_CLASS(USlider, 0)
CM_REGISTER_CLASS(UVolumeSlider, 0)

namespace uslider_detail {

constexpr int32_t kSmallHandle = 10;
constexpr int32_t kNormalHandle = 16;
constexpr int32_t kBorderInset = 2;
constexpr int32_t kValueReversedMode = 0x4;

platform::Rect toPort(const Orvantide::Rect& r)
{
    return {r.left, r.top, r.getWidth(), r.getHeight()};
}

UPen standardPen(int32_t entry)
{
    return udraw::makePen(udraw::toPlatform(UColor::UColorFromTable(entry)));
}

void fillWith(UDrawPort& port, const Orvantide::Rect& rect, const UBrush& brush)
{
    if (rect.isEmpty())
        return;
    port.setFill(brush);
    port.fillRect(toPort(rect));
}

} // namespace uslider_detail

USlider::USlider(const URect& frame, uint32_t style, int32_t initial, int32_t minimum, int32_t maximum)
    : UControl(frame, nullptr, initial, minimum, maximum)
{
    initSlider(style);
}

USlider::USlider(const URect& frame, uint32_t style, UValue* value) : UControl(frame, nullptr, value)
{
    initSlider(style);
}

USlider::USlider(const URect& frame, uint32_t style, int32_t initial, int32_t minimum, int32_t maximum,
                 int32_t defaultValue)
    : UControl(frame, nullptr, initial, minimum, maximum, defaultValue)
{
    initSlider(style);
}

void USlider::initSlider(uint32_t style)
{
    m_style = style;
    const URect& frame = getFrame();
    if (style & kPopup)
        m_handleSize = std::min(frame.getWidth(), frame.getHeight());
    else
        m_handleSize = (style & kSmallMask) ? uslider_detail::kSmallHandle : uslider_detail::kNormalHandle;
    updateBounds();
    m_drawnPosition = 0.0f;
}

bool USlider::isReversed() const
{
    const uint32_t own = isVertical() ? kVerticalSmallReversed : kHorizontalSmallReversed;
    if (m_style & own)
        return true;
    return (m_style & kNoReverse) == 0 && (getValueObject()->getMode() & uslider_detail::kValueReversedMode) != 0;
}

void USlider::getHandleRect(URect& out, float x, int32_t* travel) const
{
    const int32_t zone = hasEndZones() ? kEndZone : 0;
    const int32_t size = getHandleSize();
    const bool reversed = isReversed();
    const bool vertical = isVertical();
    const int32_t a = (vertical ? getHeight() : getWidth()) - size - 2 * zone;
    // A slider no longer than its handle has nowhere to move it: keep it at the start.
    int32_t lead = 0;
    if (a > 0) {
        const double t = static_cast<double>(a) * static_cast<double>(x);
        const bool fromFar = vertical ? !reversed : reversed;
        lead = static_cast<int32_t>(std::floor(fromFar ? a - t : t));
    }
    lead += zone;
    if (vertical)
        out.set(0, lead, getWidth(), lead + size);
    else
        out.set(lead, 0, lead + size, getHeight());
    if (travel)
        *travel = a;
}

float USlider::pointToNormalized(const Orvantide::Point& point, int32_t travel, bool fine, float anchor,
                                 int32_t grab) const
{
    if (travel <= 0)
        return anchor;
    const double a = travel;
    double d = isVertical() ? 1.0 - (point.y - grab) / a : (point.x - grab) / a;
    if (isReversed())
        d = 1.0 - d;
    if (fine)
        d = anchor + (d - anchor) / 10.0;
    return static_cast<float>(std::clamp(d, 0.0, 1.0));
}

int32_t USlider::sliderModePreference()
{
    const int32_t mode = s_sliderMode ? static_cast<int32_t>(s_sliderMode()) : static_cast<int32_t>(kModeJump);
    return (mode >= kModeJump && mode <= kModeRelative) ? mode : kModeJump;
}

int32_t USlider::mouseModeAt(const Orvantide::Point& point) const
{
    if (m_style & kJump)
        return kModeJump;
    if (m_style & kTouch)
        return kModeTouch;
    if (m_style & kRamp) {
        if (hasEndZones()) {
            URect middle = getSizeRect();
            if (isVertical())
                middle.insetEdges(0, kEndZone, 0, kEndZone);
            else
                middle.insetEdges(kEndZone, 0, kEndZone, 0);
            if (middle.pointInside(point))
                return kModeJump;
        }
        return kModeRamp;
    }
    return sliderModePreference();
}

bool USlider::onMouseDown(platform::Point where)
{
    UValue* value = getValueObject();
    if (!value->isEnabled())
        return true;
    if (checkResetToDefault())
        return true;
    const uint32_t modifiers = currentModifiers();
    const bool alt = (modifiers & UKeyCode::kAlt) != 0;
    const bool vertical = isVertical();

    if (m_style & kPopup) {
        Orvantide::Point screen = vertical ? Orvantide::Point{getWidth() + 10, getHeight() / 2}
                                           : Orvantide::Point{getWidth() / 2, getHeight() + 5};
        localToScreen(screen);
        if (s_popup)
            s_popup(this, value, screen, vertical ? 1 : 8);
        return true;
    }

    const Orvantide::Point point{where.x, where.y};
    URect handle;
    int32_t travel = 0;
    getHandleRect(handle, value->getNormalized(), &travel);
    bool inside = handle.pointInside(point);
    if ((m_style & kMouseTransparent) && !inside)
        return false;

    int32_t mode = mouseModeAt(point);
    if (mode == kModeTouch && !alt && !inside)
        return true;

    int32_t grab = 0;
    if (inside)
        grab = vertical ? point.y - handle.top : point.x - handle.left;
    else
        grab = vertical ? getHandleSize() / 2 : getHandleSize() / 2 - 1;

    Orvantide::Point reference = point;
    int32_t shift = 0;
    if (mode == kModeRelative) {
        if (!inside) {
            // Measured from the handle's centre as the grab beside it counts it, so the value keeps
            // its place until the mouse moves and then moves by the mouse's distance.
            shift = vertical ? point.y - (handle.top + grab) : point.x - (handle.left + grab);
            reference.x -= shift;
            reference.y -= shift;
            inside = true;
        }
        mode = kModeTouch;
    }
    if (hasEndZones())
        grab += kEndZone;

    float snap = 0.0f;
    const bool hasSnap = value->getDefaultNormalized(&snap);

    value->beginEdit();
    if (mode == kModeRamp && !alt && !inside)
        rampLoop(grab);
    else
        dragLoop(inside, reference, grab, shift, travel, snap, hasSnap);
    value->endEdit();
    return true;
}

void USlider::dragLoop(bool inside, Orvantide::Point reference, int32_t grab, int32_t shift, int32_t travel,
                       float snap, bool hasSnap)
{
    UValue* value = getValueObject();
    UViewHost* host = UView::host();
    const bool vertical = isVertical();
    float anchor = value->getNormalized();
    float last = anchor;
    for (;;) {
        Orvantide::Point point;
        getMousePosition(point);
        point.x -= shift;
        point.y -= shift;
        const bool still = vertical ? point.y == reference.y : point.x == reference.x;
        if (!(inside && still) && travel > 0) {
            reference = point;
            const bool fine = (currentModifiers() & UKeyCode::kShift) != 0;
            float x = pointToNormalized(point, travel, fine, anchor, grab);
            if (hasSnap) {
                const float next = pointToNormalized({point.x + 1, point.y + 1}, travel, fine, anchor, grab);
                if (std::min(x, next) < snap && snap < std::max(x, next))
                    x = snap;
            }
            if (!fine)
                anchor = x;
            if (x != last) {
                value->setNormalizedAndSend(x, true);
                last = x;
            }
        }
        if (!host || host->mouseButtons() == 0 || !trackingStep())
            break;
    }
}

void USlider::rampLoop(int32_t grab)
{
    UValue* value = getValueObject();
    UViewHost* host = UView::host();
    const bool vertical = isVertical();
    const bool reversed = isReversed();
    const auto readMouse = [this] {
        Orvantide::Point p;
        getMousePosition(p);
        return p;
    };

    URect handle;
    const float start = value->getNormalized();
    getHandleRect(handle, start, nullptr);
    double position = reversed ? 1.0 - start : start;
    Orvantide::Point mouse = readMouse();
    double step = kRampStep;
    if (vertical ? mouse.y >= handle.bottom : mouse.x < handle.left)
        step = -step;

    const int64_t begin = ticks();
    int32_t round = 0;
    int64_t due = begin;
    for (;;) {
        bool reached = false;
        if (vertical) {
            const int32_t edge = handle.bottom - grab;
            reached = step > 0 ? mouse.y > edge : mouse.y <= edge;
        } else {
            const int32_t edge = handle.left + grab;
            reached = step > 0 ? mouse.x < edge : mouse.x >= edge;
        }
        if (reached)
            return;
        const bool fine = (currentModifiers() & UKeyCode::kShift) != 0;
        const double next = std::clamp(position + (fine ? step : 3.0 * step), 0.0, 1.0);
        if (next != position) {
            position = next;
            value->setNormalizedAndSend(static_cast<float>(reversed ? 1.0 - position : position), true);
        }
        ++round;
        due = round == 1 ? begin + kRampFirstDelay : due + kRampInterval;
        while (ticks() < due) {
            if (!host || host->mouseButtons() == 0 || !trackingStep())
                return;
        }
        if (!host || host->mouseButtons() == 0)
            return;
        mouse = readMouse();
        getHandleRect(handle, value->getNormalized(), nullptr);
    }
}

bool USlider::keyDown(const UKey& key)
{
    UValue* value = getValueObject();
    if (!value->isEnabled())
        return true;
    if (!wantsFocus() || key.modifiers != 0)
        return false;
    switch (key.keyIndex) {
    case UKeyCode::kSpace:
        (void)value->resetToDefault();
        return true;
    case UKeyCode::kEnd:
        value->setValueNotify(value->getMin(), true);
        return true;
    case UKeyCode::kHome:
        value->setValueNotify(value->getMax(), true);
        return true;
    case UKeyCode::kLeft:
    case UKeyCode::kDown:
        value->decrement();
        return true;
    case UKeyCode::kUp:
    case UKeyCode::kRight:
        value->increment();
        return true;
    case UKeyCode::kPageUp:
        for (int32_t i = 0; i < 10; ++i)
            value->increment();
        return true;
    case UKeyCode::kPageDown:
        for (int32_t i = 0; i < 10; ++i)
            value->decrement();
        return true;
    default:
        return false;
    }
}

int32_t USlider::notify(FMessage& message)
{
    if (!message.hasName("Wheel"))
        return UControl::notify(message);
    const int64_t axis = message.getInt64Arg("Axis");
    const int64_t distance = message.getInt64Arg("Distance");
    if (!isVertical() && axis == 2) {
        FMessage turned("Wheel");
        turned.setInt64Arg("Axis", 1);
        turned.setInt64Arg("Distance", distance);
        return UControl::notify(turned);
    }
    if ((m_style & kNoReverse) == 0 && (m_style & (kVerticalSmallReversed | kHorizontalSmallReversed)) != 0) {
        FMessage turned("Wheel");
        turned.setInt64Arg("Axis", axis);
        turned.setInt64Arg("Distance", -distance);
        return UControl::notify(turned);
    }
    return UControl::notify(message);
}

void USlider::updateBounds()
{
    URect bounds = getFrameSizeRect();
    if (m_style & kBorder)
        bounds.inset(uslider_detail::kBorderInset);
    setContent(bounds);
}

void USlider::attached(UView* to)
{
    UValue* value = getValueObject();
    m_drawnPosition = value->isEnabled() ? value->getNormalized() : -1.0f;
    UControl::attached(to);
}

void USlider::draw(UDrawPort& port, const platform::Rect& update)
{
    const URect cover(update.x, update.y, update.right(), update.bottom());
    drawBackground(port, cover, false);
    UValue* value = getValueObject();
    if (!value->isEnabled()) {
        m_drawnPosition = -1.0f;
        return;
    }
    const float x = value->getNormalized();
    URect handle;
    getHandleRect(handle, x, nullptr);
    drawHandle(port, handle, false);
    m_drawnPosition = x;
}

void USlider::drawBefore(UDrawPort& port, const URect& rect)
{
    (void)rect;
    if ((m_style & kBorder) == 0)
        return;
    const URect whole = getFrameSizeRect();
    uslider_detail::fillWith(port, whole, getViewColor());
    getScheme().drawSunkenFrame(port, uslider_detail::toPort(whole), false);
}

bool USlider::updateRect(const URect& rect)
{
    if (!isShown())
        return false;
    UValue* value = getValueObject();
    if (drawsDeferred()) {
        m_drawnPosition = value->isEnabled() ? value->getNormalized() : -1.0f;
        return invalidRect(rect);
    }
    if (m_style & kPopup)
        return UView::updateRect(getSizeRect());
    if (!value->isEnabled()) {
        m_drawnPosition = -1.0f;
        return UView::updateRect(rect);
    }
    const float x = value->getNormalized();
    URect area;
    getHandleRect(area, x, nullptr);
    if (m_drawnPosition >= 0.0f) {
        URect old;
        getHandleRect(old, m_drawnPosition, nullptr);
        if (old == area)
            return true;
        // Only the strip of the old handle the new one leaves uncovered needs its background back.
        const bool vertical = isVertical();
        if (old.overlaps(area)) {
            if (vertical && area.top > old.top)
                old.bottom = area.top;
            else if (!vertical && area.left > old.left)
                old.right = area.left;
        }
        area.unite(old);
    }
    m_drawnPosition = x;
    return UView::updateRect(area);
}

void USlider::drawBackground(UDrawPort& port, const URect& rect, bool partial)
{
    (void)partial;
    UScheme& scheme = getScheme();
    const int32_t width = getWidth();
    const int32_t height = getHeight();
    const URect size = getSizeRect();
    if (m_style & kPopup) {
        const URect& frame = getFrame();
        port.setPen(udraw::makePen(scheme.getColor(12)));
        port.frameRect(platform::Rect{getBounds().left * -1, getBounds().top * -1, frame.getWidth(), frame.getHeight()});
        uslider_detail::fillWith(port, size, UBrush(scheme.getNamedColorOrStandard("valuebarback", 15)));
        return;
    }
    uslider_detail::fillWith(port, rect, getViewColor());
    if (m_style & kVolume) {
        URect wedge = size;
        wedge.insetXY(3, 2);
        wedge.offset(0, -1);
        if (wedge.isEmpty())
            return;
        port.setPen(uslider_detail::standardPen(1));
        port.moveTo({wedge.left, wedge.bottom});
        port.lineTo({wedge.right, wedge.bottom});
        port.lineTo({wedge.right, wedge.top});
        port.setPen(uslider_detail::standardPen(10));
        port.lineTo({wedge.left, wedge.bottom});
        return;
    }
    const bool vertical = isVertical();
    const int32_t handle = getHandleSize();
    URect groove = size;
    if (vertical)
        groove.insetXY(width / 2 - 1, handle / 2);
    else
        groove.insetXY(handle / 2, height / 2 - 1);
    const bool zones = hasEndZones();
    if (zones) {
        if (vertical)
            groove.insetEdges(0, 6, 0, 7);
        else
            groove.insetEdges(6, 0, 7, 0);
    }
    if (!groove.isEmpty())
        scheme.drawThinFrame(port, uslider_detail::toPort(groove), false);
    if (!zones)
        return;

    int32_t hue = 0;
    int32_t lightness = 0;
    int32_t saturation = 0;
    getViewColor().color.getHLS(hue, lightness, saturation);
    const int32_t entry = lightness < 128 ? 1 : 0;
    port.setPen(uslider_detail::standardPen(entry));
    port.setFill(UBrush(entry));
    const auto arrow = [&port](std::vector<platform::Point> points, int32_t dx, int32_t dy) {
        for (platform::Point& p : points) {
            p.x += dx;
            p.y += dy;
        }
        port.fillPolygon(points);
        port.framePolygon(points);
    };
    if (vertical) {
        const int32_t g = width / 5;
        const int32_t dx = (width - 2 * g) / 2 - 1;
        arrow({{g, 0}, {2 * g, g}, {0, g}, {g, 0}}, dx, 2);
        arrow({{g, g}, {2 * g, 0}, {0, 0}, {g, g}}, dx, height - g - 4);
    } else {
        const int32_t g = height / 5;
        const int32_t dy = (height - 2 * g) / 2 - 1;
        arrow({{0, g}, {g, 0}, {g, 2 * g}, {0, g}}, 3, dy);
        arrow({{0, 0}, {g, g}, {0, 2 * g}, {0, 0}}, width - g - 4, dy);
    }
}

void USlider::drawHandle(UDrawPort& port, const URect& handle, bool partial)
{
    (void)partial;
    if (handle.isEmpty())
        return;
    UScheme& scheme = getScheme();
    const bool vertical = isVertical();
    if (m_style & kPopup) {
        const URect size = getSizeRect();
        URect bar = size;
        if (vertical)
            bar.top = handle.bottom;
        else
            bar.right = handle.left;
        uslider_detail::fillWith(port, bar, UBrush(scheme.getNamedColorOrStandard("valuebar", 15)));
        uslider_detail::fillWith(port, handle, UBrush(scheme.getNamedColorOrStandard("valuebarhandle", 15)));
        return;
    }
    uslider_detail::fillWith(port, handle, scheme.getBrush(0));
    (void)scheme.drawElement(port, uslider_detail::toPort(handle), 4, nullptr);
    if (m_style & kVolume)
        return;
    URect inner = handle;
    inner.insetEdges(2, 2, 3, 3);
    if (inner.isEmpty())
        return;
    const int32_t grips = (getHandleSize() - 2) / 3;
    const UPen light = scheme.getPen(3);
    const UPen dark = scheme.getPen(4);
    // Grips are centred along the handle, three pixels apart.
    const int32_t length = vertical ? inner.getHeight() : inner.getWidth();
    int32_t at = (vertical ? inner.top : inner.left) + std::max(0, (length - (grips * 3 - 1)) / 2);
    for (int32_t i = 0; i < grips; ++i, at += 3) {
        const int32_t end = vertical ? inner.bottom : inner.right;
        if (at + 1 >= end)
            break;
        for (int32_t line = 0; line < 2; ++line) {
            port.setPen(line == 0 ? light : dark);
            if (vertical) {
                port.moveTo({inner.left, at + line});
                port.lineTo({inner.right, at + line});
            } else {
                port.moveTo({at + line, inner.top});
                port.lineTo({at + line, inner.bottom});
            }
        }
    }
}
