#include "ui/control/uknob.h"

#include <algorithm>
#include <cmath>

#include "files/image/ubitmap.h"
#include "files/image/udibitmap.h"
#include "files/image/ufilmstrip.h"
#include "foundation/message/fmessage.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/fstring.h"
#include "foundation/value/uvalue.h"
#include "ui/draw/udrawport.h"
#include "ui/view/uscheme.h"

CM_REGISTER_CLASS(UKnob, 0)
CM_REGISTER_CLASS(UBitmapKnob, 0)
CM_REGISTER_CLASS(UAnimatedKnob, 0)
CM_REGISTER_CLASS(UOptionToggle, 0)

namespace uknob_detail {

constexpr double kPi = 3.14159265358979323846;
constexpr int32_t kBodyColour = 9;
constexpr int32_t kTransparentEntry = 1;
constexpr int32_t kValueFont = 5;

// The angle of a point around a centre, counter-clockwise from the right, as a fraction of a turn.
double turnOf(double dx, double dy)
{
    double d = std::atan2(-dy, dx) / (2.0 * kPi);
    if (d < 0.0)
        d += 1.0;
    return d >= 1.0 ? 0.0 : d;
}

UPen bodyPen()
{
    UPen pen(kBodyColour);
    pen.width = 3;
    pen.flag = 1;
    return pen;
}

platform::Rect portRect(const URect& r)
{
    return {r.left, r.top, std::max(0, r.getWidth()), std::max(0, r.getHeight())};
}

} // namespace uknob_detail

// --- the plain knob

UKnob::UKnob() = default;

UKnob::UKnob(const URect& frame, uint16_t style, int32_t initial, int32_t minimum, int32_t maximum)
    : UControl(frame, nullptr, initial, minimum, maximum), m_radius(frame.getWidth() / 2), m_style(style)
{
}

UKnob::UKnob(const URect& frame, uint16_t style, UValue* value)
    : UControl(frame, nullptr, value), m_radius(frame.getWidth() / 2), m_style(style)
{
}

int32_t UKnob::knobModePreference()
{
    const int32_t mode = s_knobMode ? static_cast<int32_t>(s_knobMode()) : static_cast<int32_t>(kModeCircular);
    return (mode >= kModeCircular && mode <= kModeLinear) ? mode : kModeCircular;
}

UPoint UKnob::handlePoint(float normalized) const
{
    using uknob_detail::kPi;
    const double x = normalized;
    const double a = (m_style & kAlphaDial) ? kPi + x * 2.0 * kPi : 5.0 * kPi / 4.0 + x * 3.0 * kPi / 2.0;
    const double r = m_radius;
    return UPoint(static_cast<int32_t>(r + r * std::sin(a) + 0.5), static_cast<int32_t>(r - r * std::cos(a) + 0.5));
}

float UKnob::valueAtPoint(const Orvantide::Point& point) const
{
    return valueAtTurn(uknob_detail::turnOf(point.x - m_radius, point.y - m_radius));
}

float UKnob::valueAtTurn(double d) const
{
    double value;
    if (m_style & kAlphaDial) {
        value = d >= 0.75 ? 1.0 - (d - 0.75) : 1.0 - (d + 0.25);
    } else if (d > 0.625 && d < 0.875) {
        value = d < 0.75 ? 0.0 : 1.0;
    } else {
        value = d >= 0.875 ? 1.0 - (d - 0.875) * 4.0 / 3.0 : 1.0 - (d + 0.125) * 4.0 / 3.0;
    }
    return static_cast<float>(std::clamp(value, 0.0, 1.0));
}

bool UKnob::containsPoint(const Orvantide::Point& point) const
{
    const double half = getWidth() / 2.0;
    const double dx = point.x - half;
    const double dy = point.y - getHeight() / 2.0;
    return dx * dx + dy * dy <= half * half;
}

int32_t UKnob::notify(FMessage& message)
{
    if (message.hasName("Wheel") && message.getInt64Arg("Axis") == 2) {
        FMessage turned("Wheel");
        turned.setInt64Arg("Distance", message.getInt64Arg("Distance"));
        turned.setInt64Arg("Axis", 1);
        return UControl::notify(turned);
    }
    return UControl::notify(message);
}

bool UKnob::onMouseDown(platform::Point where)
{
    UValue* value = getValueObject();
    if (!value->isEnabled() || checkResetToDefault())
        return true;
    const uint32_t modifiers = currentModifiers();
    if (((m_style & kPopupSlider) && lastMouseButtons() == 1) || modifiers == UKeyCode::kAlt) {
        Orvantide::Point screen{getWidth() + 1, getHeight() / 2};
        localToScreen(screen);
        if (s_popup)
            s_popup(this, value, screen, 1);
        return true;
    }
    const Orvantide::IPtr<UValue> hold = Orvantide::IPtr<UValue>::share(value);
    value->beginEdit();
    const int32_t mode = knobModePreference();
    bool linear = mode == kModeLinear;
    bool relative = mode == kModeRelativeCircular;
    const bool fine = (modifiers & UKeyCode::kShift) != 0;
    if (modifiers & UKeyCode::kAlt)
        linear = !linear;
    else if (fine)
        relative = mode == kModeCircular;
    if (m_style & kAlphaDial)
        linear = false;
    dragLoop({where.x, where.y}, linear, relative, fine);
    value->endEdit();
    return true;
}

void UKnob::dragLoop(const Orvantide::Point& click, bool linear, bool relative, bool fine)
{
    UValue* value = getValueObject();
    UViewHost* host = UView::host();
    const bool guard = !(m_style & kAlphaDial);
    Orvantide::Point anchor = click;
    double anchorValue = value->getNormalized();
    double last = anchorValue;
    double sensitivity = fine ? kFineSensitivity : kLinearSensitivity;
    bool fineNow = fine;
    double reference = relative ? anchorValue : valueAtPoint(click);
    double turn = 0.0;   // relative circular: the handle's angle less the click's
    bool firstPass = true;
    Orvantide::Point previous = click;
    for (;;) {
        Orvantide::Point point;
        getMousePosition(point);
        if (firstPass || point.x != previous.x || point.y != previous.y) {
            previous = point;
            double next = last;
            bool write = true;
            if (linear) {
                const bool shift = (currentModifiers() & UKeyCode::kShift) != 0;
                if (shift != fineNow) {
                    // The value carries on from where it is: no jump when the speed changes.
                    fineNow = shift;
                    sensitivity = shift ? kFineSensitivity : kLinearSensitivity;
                    anchor = point;
                    anchorValue = value->getNormalized();
                }
                next = anchorValue + ((point.x - anchor.x) + (anchor.y - point.y)) * sensitivity;
            } else {
                if (relative) {
                    if (firstPass) {
                        const UPoint handle = handlePoint(value->getNormalized());
                        turn = uknob_detail::turnOf(handle.x - m_radius, handle.y - m_radius) -
                               uknob_detail::turnOf(click.x - m_radius, click.y - m_radius);
                        write = false;
                    } else {
                        // The mouse turned by the angle between click and handle.
                        double d = uknob_detail::turnOf(point.x - m_radius, point.y - m_radius) + turn;
                        next = valueAtTurn(d - std::floor(d));
                    }
                } else {
                    next = valueAtPoint(point);
                }
                if (write && guard) {
                    // A turn through the dead zone stops at the end instead of wrapping round.
                    if (reference - next > 0.5)
                        next = 1.0;
                    else if (next - reference > 0.5)
                        next = 0.0;
                    else
                        reference = next;
                }
            }
            if (write && next != last) {
                value->setNormalizedAndSend(static_cast<float>(next), true);
                last = next;
            }
            firstPass = false;
        }
        if (!host || host->mouseButtons() == 0 || !trackingStep())
            break;
    }
}

void UKnob::draw(UDrawPort& port, const platform::Rect& update)
{
    (void)update;
    const UPoint point = handlePoint(getValueObject()->getNormalized());
    drawBody(port, false);
    drawHandle(port, point, false);
}

bool UKnob::updateRect(const URect& rect)
{
    (void)rect;
    // The whole knob: the repaint takes the old pointer away.
    return UView::updateRect(getSizeRect());
}

void UKnob::redrawUnderHandle(UDrawDevice& port, bool partial)
{
    (void)partial;
    drawBody(port, true);
}

void UKnob::drawBody(UDrawDevice& port, bool partial)
{
    (void)partial;
    URect ring = getSizeRect();
    ring.inset(1);
    if (ring.isEmpty())
        return;
    port.setPen(uknob_detail::bodyPen());
    port.frameEllipse(uknob_detail::portRect(ring));
}

void UKnob::drawHandle(UDrawDevice& port, const UPoint& point, bool partial)
{
    (void)partial;
    port.setPen(uknob_detail::bodyPen());
    port.moveTo({getWidth() / 2, getHeight() / 2});
    port.lineTo({point.x, point.y});
    m_lastHandle = point;
}

// --- the bitmap knob

UBitmapKnob::UBitmapKnob(const URect& frame, uint16_t style, int32_t initial, int32_t minimum, int32_t maximum,
                         UBitmap* handle, UBitmap* background, const UPoint& backgroundOffset)
    : UKnob(frame, style, initial, minimum, maximum), m_offset(backgroundOffset)
{
    setUpPictures(handle, background);
}

UBitmapKnob::UBitmapKnob(const URect& frame, uint16_t style, UValue* value, UBitmap* handle, UBitmap* background,
                         const UPoint& backgroundOffset)
    : UKnob(frame, style, value), m_offset(backgroundOffset)
{
    setUpPictures(handle, background);
}

UBitmapKnob::UBitmapKnob(const UBitmapKnob& other) : UKnob(other), m_offset(other.m_offset)
{
    setUpPictures(other.m_handle, other.m_background);
}

UBitmapKnob::~UBitmapKnob()
{
    if (m_handle)
        m_handle->releaseReference();
    if (m_background)
        m_background->releaseReference();
}

void UBitmapKnob::setUpPictures(UBitmap* handle, UBitmap* background)
{
    m_handle = handle;
    m_background = background;
    if (m_handle)
        m_handle->addReference();
    if (m_background)
        m_background->addReference();
    if (m_handle) {
        setRadius((getFrame().getWidth() - m_handle->getWidth()) / 2);
        if (getStyle() & kRotateHandle) {
            m_rotation = Orvantide::IPtr<UDIBitmap>::adopt(
                new UDIBitmap(UPoint(m_handle->getWidth(), m_handle->getHeight()), 32, nullptr));
            if (!m_rotation->hasPixels())
                m_rotation = nullptr;
        }
    }
}

double UBitmapKnob::handleRotation() const
{
    UValue* value = getValueObject();
    const int64_t range = static_cast<int64_t>(value->getMax()) - value->getMin();
    // An empty range has no angle to turn to: the handle stays as drawn.
    if (range <= 0)
        return 0.0;
    return static_cast<double>(static_cast<int64_t>(value->getValue()) - value->getMin()) *
               (3.0 * uknob_detail::kPi / 2.0 / static_cast<double>(range)) +
           5.0 * uknob_detail::kPi / 4.0;
}

void UBitmapKnob::drawBackgroundPart(UDrawDevice& port, const URect& rect)
{
    if (!m_background || rect.isEmpty())
        return;
    const platform::Rect source{rect.left + m_offset.x, rect.top + m_offset.y, rect.getWidth(), rect.getHeight()};
    port.drawBitmap(m_background, source, uknob_detail::portRect(rect), UBitmap::kModeNormal);
}

void UBitmapKnob::drawBody(UDrawDevice& port, bool partial)
{
    if ((getFlags() & kAttachBottom) && !partial)
        return;
    drawBackgroundPart(port, getSizeRect());
}

void UBitmapKnob::redrawUnderHandle(UDrawDevice& port, bool partial)
{
    if ((getFlags() & kAttachBottom) && !partial)
        return;
    const UPoint& last = getLastHandlePoint();
    if (m_handle && last.x >= 0) {
        drawBackgroundPart(port, URect(last.x, last.y, last.x + m_handle->getWidth() + 1,
                                       last.y + m_handle->getHeight() + 1));
        return;
    }
    drawBody(port, partial);
}

void UBitmapKnob::drawHandle(UDrawDevice& port, const UPoint& point, bool partial)
{
    if (!m_handle) {
        UKnob::drawHandle(port, point, partial);
    } else if ((getStyle() & kRotateHandle) && m_rotation && handleRotation() != 0.0) {
        Orvantide::IPtr<UDIBitmap> scratch;
        UDIBitmap* picture = m_handle->getHandle();
        const platform::ConstPixelView from = picture ? bitmapPixels(*picture, scratch) : platform::ConstPixelView();
        const platform::PixelView into = bitmapPixelsForWriting(*m_rotation);
        const UColor key = UColor::UColorFromTable(uknob_detail::kTransparentEntry);
        const uint32_t keyPixel = udraw::toPlatform(key);
        const double angle = handleRotation();
        const double c = std::cos(angle);
        const double s = std::sin(angle);
        const double cx = (into.width - 1) / 2.0;
        const double cy = (into.height - 1) / 2.0;
        // Nearest source pixel for each target pixel, turned about the picture's centre.
        for (int32_t y = 0; y < into.height; ++y) {
            uint32_t* row = into.row(y);
            for (int32_t x = 0; x < into.width; ++x) {
                const double dx = x - cx;
                const double dy = y - cy;
                const int32_t sx = static_cast<int32_t>(std::lround(cx + dx * c + dy * s));
                const int32_t sy = static_cast<int32_t>(std::lround(cy - dx * s + dy * c));
                const bool inside = !from.isEmpty() && sx >= 0 && sy >= 0 && sx < from.width && sy < from.height;
                const uint32_t pixel = inside ? from.row(sy)[sx] : keyPixel;
                row[x] = (pixel >> 24) == 0 ? keyPixel : pixel;
            }
        }
        m_rotation->setTransparentColor(key);
        port.drawBitmapAt(m_rotation.get(), {point.x, point.y}, UBitmap::kModeTransparent);
        setLastHandlePoint(point);
    } else {
        port.drawBitmapAt(m_handle, {point.x, point.y}, UBitmap::kModeTransparent);
        setLastHandlePoint(point);
    }
    if (getStyle() & kShowValue)
        drawValueText(port);
}

void UBitmapKnob::drawValueText(UDrawDevice& port)
{
    Orvantide::String text;
    getValueObject()->toString(text);
    UFont font = getScheme().getFont(uknob_detail::kValueFont);
    font.setColor(UColor::UColorFromTable(1));
    font.setTextMode(0);
    port.setFont(font);
    port.drawStringInRect(text.getText() ? text.getText() : "", {2, 1, std::max(0, getWidth() - 2), std::max(0, getHeight() - 1)},
                          0, 0);
}

// --- the animated knob

UAnimatedKnob::UAnimatedKnob(const URect& frame, uint16_t style, UValue* value, UFilmStrip* strip)
    : UKnob(frame, style, value), m_strip(strip)
{
    if (m_strip)
        m_strip->addReference();
}

UAnimatedKnob::UAnimatedKnob(const UAnimatedKnob& other) : UKnob(other), m_strip(other.m_strip)
{
    if (m_strip)
        m_strip->addReference();
}

UAnimatedKnob::~UAnimatedKnob()
{
    if (m_strip)
        m_strip->releaseReference();
}

void UAnimatedKnob::drawHandle(UDrawDevice& port, const UPoint& point, bool partial)
{
    (void)partial;
    if (m_strip && m_strip->getSource()) {
        const URect frame = m_strip->getFrameRectForValue(getValueObject()->getNormalized());
        port.drawBitmap(m_strip->getSource(), uknob_detail::portRect(frame),
                        {0, 0, frame.getWidth(), frame.getHeight()}, UBitmap::kModeNormal);
    }
    setLastHandlePoint(point);
}

// --- the option toggle

namespace uknob_detail {

Orvantide::IPtr<UValue> plainOrGiven(UValue* value)
{
    return value ? Orvantide::IPtr<UValue>::share(value) : Orvantide::IPtr<UValue>::adopt(new UValue);
}

} // namespace uknob_detail

UOptionToggle::UOptionToggle(const URect& frame, uint16_t style, UValue* value, const char* text,
                             uint32_t displayFlags)
    : UTextDisplay(frame, displayFlags, uknob_detail::plainOrGiven(value).get(), text, -1)
{
    (void)style;
    sizeToFit(0, 0);
    updateBounds();
}

bool UOptionToggle::onMouseDown(platform::Point point)
{
    (void)point;
    UValue* value = getValueObject();
    if (!value->isEnabled())
        return true;
    const Orvantide::IPtr<UValue> hold = Orvantide::IPtr<UValue>::share(value);
    const bool bracket = value->getFlagBit13();
    if (bracket)
        value->beginEdit();
    if (value->getValue() >= value->getMax())
        value->setValueNotify(value->getMin(), true);
    else if (value->getMode() == UValue::kModeTwoState)
        value->setValueNotify(value->getMax(), true);
    else
        value->increment();
    if (bracket) {
        redrawControl();
        UViewHost* host = UView::host();
        while (host && host->mouseButtons() != 0 && trackingStep()) {
        }
        value->endEdit();
    }
    return true;
}
