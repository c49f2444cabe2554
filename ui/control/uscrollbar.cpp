#include "ui/control/uscrollbar.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <vector>

#include "foundation/message/fmessage.h"
#include "foundation/object/cmclassinfo.h"
#include "ui/control/uscrollvalue.h"
#include "ui/control/uscrollview.h"
#include "ui/draw/udrawport.h"
#include "ui/view/uscheme.h"

CM_REGISTER_CLASS(UScrollBar, 0)

namespace uscrollbar_detail {

constexpr int32_t kMetricScrollBarWidth = 6;
constexpr int32_t kBrushFace = 0;
constexpr int32_t kBrushTrack = 1;
constexpr int32_t kColorArrow = 26;
constexpr int32_t kColorArrowGreyed = 14;

platform::Rect toPort(const URect& r) { return {r.left, r.top, r.getWidth(), r.getHeight()}; }

// The scroll value behind a control's value, or null for another value class.
UScrollValue* scrollValueOf(UValue* value) { return castTo<UScrollValue>(value); }

// A filled triangle pointing back (up or left) or on (down or right), centred in the rectangle.
void drawArrowGlyph(UDrawPort& port, const URect& r, bool vertical, bool back, platform::Color color)
{
    const int32_t size = std::max(2, std::min(r.getWidth(), r.getHeight()) / 4);
    const int32_t cx = r.left + r.getWidth() / 2;
    const int32_t cy = r.top + r.getHeight() / 2;
    std::vector<platform::Point> points;
    if (vertical) {
        const int32_t tip = back ? cy - size / 2 - 1 : cy + size / 2 + 1;
        const int32_t base = back ? tip + size : tip - size;
        points = {{cx, tip}, {cx - size, base}, {cx + size, base}};
    } else {
        const int32_t tip = back ? cx - size / 2 - 1 : cx + size / 2 + 1;
        const int32_t base = back ? tip + size : tip - size;
        points = {{tip, cy}, {base, cy - size}, {base, cy + size}};
    }
    port.setPen(udraw::makePen(color));
    port.setFill(udraw::makeBrush(color));
    port.fillPolygon(points);
}

} // namespace uscrollbar_detail

UScrollBar::UScrollBar()
{
    auto value = Orvantide::IPtr<UValue>::adopt(new UScrollValue);
    setValueObject(value.get());
}

UScrollBar::UScrollBar(const URect& frame, bool vertical, UValue* value)
    : UDialogControl(frame, nullptr, value ? value : Orvantide::IPtr<UValue>::adopt(new UScrollValue).get())
{
    m_vertical = vertical ? 1 : 0;
    const int32_t thickness = getScheme().getMetric(uscrollbar_detail::kMetricScrollBarWidth);
    URect f = getFrame();
    if (vertical)
        f.right = f.left + thickness;
    else
        f.bottom = f.top + thickness;
    (void)setFrame(f, false);
}

UScrollBar::Info UScrollBar::getInfo() const
{
    UValue* value = getValueObject();
    Info info;
    info.min = value->getMin();
    const int32_t maximum = value->getMax();
    info.pos = value->getValue();
    int32_t page = 1;
    if (UScrollValue* scroll = uscrollbar_detail::scrollValueOf(value))
        page = scroll->getVisible();
    // An unset or nonsensical visible size shows the smallest thumb rather than none at all.
    info.page = std::max(page, 1);
    const int64_t top = static_cast<int64_t>(maximum) + info.page - 1;
    info.max = static_cast<int32_t>(std::min<int64_t>(top, INT32_MAX));
    info.enabled = static_cast<int64_t>(maximum) - info.min > 0;
    return info;
}

UScrollBar::Steps UScrollBar::steps() const
{
    Steps s;
    if (UScrollValue* scroll = uscrollbar_detail::scrollValueOf(getValueObject())) {
        s.line = scroll->getLineStep();
        s.page = scroll->getPageStep();
    }
    return s;
}

URect UScrollBar::getArrowRect(bool back) const
{
    const int32_t length = m_vertical ? getHeight() : getWidth();
    const int32_t thickness = m_vertical ? getWidth() : getHeight();
    const int32_t arrow = std::max(0, std::min(thickness, length / 2));
    const int32_t from = back ? 0 : length - arrow;
    return m_vertical ? URect(0, from, getWidth(), from + arrow) : URect(from, 0, from + arrow, getHeight());
}

URect UScrollBar::getTrackRect() const
{
    const URect back = getArrowRect(true);
    const URect on = getArrowRect(false);
    return m_vertical ? URect(0, back.bottom, getWidth(), std::max(back.bottom, on.top))
                      : URect(back.right, 0, std::max(back.right, on.left), getHeight());
}

URect UScrollBar::getThumbRect() const
{
    const Info info = getInfo();
    const URect track = getTrackRect();
    const int32_t length = m_vertical ? track.getHeight() : track.getWidth();
    if (!info.enabled || length <= 0)
        return {};
    const int64_t total = static_cast<int64_t>(info.max) - info.min + 1;
    int64_t thumb = static_cast<int64_t>(length) * info.page / std::max<int64_t>(total, 1);
    thumb = std::max<int64_t>(thumb, kMinThumb);
    if (thumb > length)
        return {};
    const int64_t range = static_cast<int64_t>(info.max) - info.page + 1 - info.min;
    const int64_t free = length - thumb;
    const int64_t offset = range > 0 ? free * (static_cast<int64_t>(info.pos) - info.min) / range : 0;
    const int32_t start = (m_vertical ? track.top : track.left) + static_cast<int32_t>(std::clamp<int64_t>(offset, 0, free));
    const int32_t end = start + static_cast<int32_t>(thumb);
    return m_vertical ? URect(0, start, getWidth(), end) : URect(start, 0, end, getHeight());
}

int32_t UScrollBar::positionForThumb(int32_t thumbStart) const
{
    const Info info = getInfo();
    const URect track = getTrackRect();
    const URect thumb = getThumbRect();
    const int32_t length = m_vertical ? track.getHeight() : track.getWidth();
    const int32_t size = m_vertical ? thumb.getHeight() : thumb.getWidth();
    const int64_t free = length - size;
    const int64_t range = static_cast<int64_t>(info.max) - info.page + 1 - info.min;
    if (free <= 0 || range <= 0 || thumb.isEmpty())
        return info.pos;
    const int64_t moved = std::clamp<int64_t>(thumbStart - (m_vertical ? track.top : track.left), 0, free);
    return static_cast<int32_t>(info.min + (moved * range + free / 2) / free);
}

UScrollBar::Part UScrollBar::partAt(const Orvantide::Point& point) const
{
    if (!getSizeRect().pointInside(point))
        return kNone;
    if (getArrowRect(true).pointInside(point))
        return kArrowBack;
    if (getArrowRect(false).pointInside(point))
        return kArrowOn;
    const URect thumb = getThumbRect();
    if (thumb.isEmpty())
        return kNone;
    if (thumb.pointInside(point))
        return kThumb;
    return along(point) < (m_vertical ? thumb.top : thumb.left) ? kTrackBack : kTrackOn;
}

void UScrollBar::handleScroll(int32_t code)
{
    UView* window = getWindow();
    if (!m_scrolling) {
        (void)takeControllerFocus();
        if (window) {
            FMessage message(m_vertical ? "VerticalScroll" : "HorizontalScroll");
            (void)window->notify(message);
        }
        m_scrolling = true;
    }
    UValue* value = getValueObject();
    const int32_t p = value->getValue();
    const Steps s = steps();
    int64_t next = p;
    switch (code) {
    case kLineUp: next = static_cast<int64_t>(p) - s.line; break;
    case kLineDown: next = static_cast<int64_t>(p) + s.line; break;
    case kPageUp: next = static_cast<int64_t>(p) - s.page; break;
    case kPageDown: next = static_cast<int64_t>(p) + s.page; break;
    case kThumbPosition:
    case kThumbTrack: next = m_trackPosition; break;
    case kTop: next = getMin(); break;
    case kBottom: next = getMax(); break;
    case kEndScroll: {
        m_scrolling = false;
        if (window) {
            FMessage message("ScrollDone");
            (void)window->notify(message);
        }
        return;
    }
    default: break;
    }
    const int32_t clamped = static_cast<int32_t>(std::clamp<int64_t>(next, getMin(), getMax()));
    if (clamped != p)
        value->getInterface()->setValue(clamped);
}

void UScrollBar::update(CmObject* sender, int32_t message)
{
    // Message 1 covers both a new position and a new visible size.
    UDialogControl::update(sender, message);
}

int32_t UScrollBar::notify(FMessage& message)
{
    if (!message.hasName("Wheel"))
        return UDialogControl::notify(message);
    const int64_t axis = message.getInt64Arg("Axis");
    if ((m_vertical && axis == 2) || (!m_vertical && axis == 1))
        return 1;
    UValue* value = getValueObject();
    if (!value->isEnabled() || value->getMode() == UValue::kModeTwoState)
        return 1;
    int64_t d = message.getInt64Arg("Distance");
    if (value->getMode() == UValue::kModeNumericParameter)
        d = -d;
    if (m_vertical)
        d = -d;
    if (static_cast<int64_t>(value->getMax()) - value->getMin() <= 149) {
        if (d < 0)
            value->decrement();
        else
            value->increment();
    } else {
        const double x = std::clamp(static_cast<double>(value->getNormalized()) + static_cast<double>(d) * 0.01, 0.0, 1.0);
        value->setNormalized(static_cast<float>(x));
        value->getInterface()->setValue(value->getValue());
    }
    return 1;
}

void UScrollBar::draw(UDrawPort& port, const platform::Rect& update)
{
    (void)update;
    UScheme& scheme = getScheme();
    const bool live = getInfo().enabled && getValueObject()->isEnabled();
    port.setFill(scheme.getBrush(uscrollbar_detail::kBrushTrack));
    port.fillRect(uscrollbar_detail::toPort(getTrackRect()));
    const platform::Color glyph =
        scheme.getColor(live ? uscrollbar_detail::kColorArrow : uscrollbar_detail::kColorArrowGreyed);
    for (bool back : {true, false}) {
        const URect arrow = getArrowRect(back);
        if (arrow.isEmpty())
            continue;
        const bool pressed = m_pressed == (back ? kArrowBack : kArrowOn);
        if (pressed)
            scheme.drawPressedButton(port, uscrollbar_detail::toPort(arrow), nullptr, false);
        else
            scheme.drawButton(port, uscrollbar_detail::toPort(arrow), nullptr);
        URect glyphRect = arrow;
        if (pressed)
            glyphRect.offset(1, 1);
        uscrollbar_detail::drawArrowGlyph(port, glyphRect, m_vertical != 0, back, glyph);
    }
    if (!live)
        return;
    const URect thumb = getThumbRect();
    if (thumb.isEmpty())
        return;
    if (m_pressed == kTrackBack || m_pressed == kTrackOn) {
        // The paged part of the track darkens while it repeats.
        const URect track = getTrackRect();
        URect part = track;
        if (m_pressed == kTrackBack)
            (m_vertical ? part.bottom : part.right) = m_vertical ? thumb.top : thumb.left;
        else
            (m_vertical ? part.top : part.left) = m_vertical ? thumb.bottom : thumb.right;
        port.setFill(scheme.getBrush(uscrollbar_detail::kBrushFace));
        port.fillRect(uscrollbar_detail::toPort(part));
    }
    scheme.drawButton(port, uscrollbar_detail::toPort(thumb), nullptr);
}

bool UScrollBar::updateRect(const URect& rect)
{
    if (!isShown())
        return true;
    if (UScrollView::paintViewNow(*this, rect, true))
        return true;
    return UDialogControl::updateRect(rect);
}

void UScrollBar::setPressed(Part part)
{
    if (part == m_pressed)
        return;
    m_pressed = part;
    redrawControl();
}

bool UScrollBar::waitUntil(int64_t due)
{
    UViewHost* host = UView::host();
    while (ticks() < due) {
        if (!host || host->mouseButtons() == 0 || !trackingStep())
            return false;
    }
    return host && host->mouseButtons() != 0;
}

bool UScrollBar::onMouseDown(platform::Point point)
{
    const Orvantide::Point p{point.x, point.y};
    const Part part = partAt(p);
    if (part == kNone || !getInfo().enabled || !getValueObject()->isEnabled())
        return true;
    if (part == kThumb)
        thumbLoop(p);
    else
        repeatLoop(part);
    setPressed(kNone);
    handleScroll(kEndScroll);
    return true;
}

void UScrollBar::repeatLoop(Part part)
{
    const int32_t code = part == kArrowBack ? kLineUp : part == kArrowOn ? kLineDown : part == kTrackBack ? kPageUp : kPageDown;
    const bool track = part == kTrackBack || part == kTrackOn;
    const int64_t begin = ticks();
    for (int32_t round = 0;; ++round) {
        Orvantide::Point mouse;
        getMousePosition(mouse);
        // An arrow repeats while the pointer stays on it; the track until the thumb reaches the pointer.
        bool active = partAt(mouse) == part;
        if (track && active) {
            const URect thumb = getThumbRect();
            active = part == kTrackBack ? along(mouse) < (m_vertical ? thumb.top : thumb.left)
                                        : along(mouse) >= (m_vertical ? thumb.bottom : thumb.right);
        }
        setPressed(active ? part : kNone);
        if (active)
            handleScroll(code);
        const int64_t due = round == 0 ? begin + kRepeatDelay : begin + kRepeatDelay + round * kRepeatInterval;
        if (!waitUntil(due))
            return;
    }
}

void UScrollBar::thumbLoop(const Orvantide::Point& press)
{
    UViewHost* host = UView::host();
    const URect thumb = getThumbRect();
    const int32_t grab = along(press) - (m_vertical ? thumb.top : thumb.left);
    const int32_t start = getValueObject()->getValue();
    const int32_t thickness = m_vertical ? getWidth() : getHeight();
    // Farther than this across the bar, the thumb goes back to where the gesture began.
    const int32_t snapDistance = 2 * std::max(thickness, 1);
    setPressed(kThumb);
    Orvantide::Point last{INT32_MIN, INT32_MIN};
    int32_t position = start;
    for (;;) {
        Orvantide::Point mouse;
        getMousePosition(mouse);
        if (mouse.x != last.x || mouse.y != last.y) {
            last = mouse;
            const int32_t a = across(mouse);
            const bool far = a < -snapDistance || a >= thickness + snapDistance;
            const int32_t next = far ? start : positionForThumb(along(mouse) - grab);
            if (next != position || next != getValueObject()->getValue()) {
                position = next;
                m_trackPosition = position;
                handleScroll(kThumbTrack);
            }
        }
        if (!host || host->mouseButtons() == 0 || !trackingStep())
            break;
    }
    m_trackPosition = position;
    handleScroll(kThumbPosition);
}
