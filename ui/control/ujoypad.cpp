#include "ui/control/ujoypad.h"

#include <algorithm>
#include <cmath>

#include "files/image/ubitmap.h"
#include "foundation/message/fmessage.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/value/uvalue.h"
#include "ui/draw/udrawport.h"
#include "ui/view/uscheme.h"

CM_REGISTER_CLASS(UJoyPad, 0)
CM_REGISTER_CLASS(UBitmapJoyPad, 0)

namespace ujoypad_detail {

constexpr uint32_t kReversedMode = 0x4;
constexpr int32_t kModeHandleImage = 256;

platform::Rect portRect(const URect& r)
{
    return {r.left, r.top, std::max(0, r.getWidth()), std::max(0, r.getHeight())};
}

bool enabled(const UValue* value)
{
    return value && value->isEnabled();
}

// A value moved to a normalized position inside its own edit gesture.
void setNormalizedInEdit(UValue* value, double x)
{
    if (!enabled(value))
        return;
    value->beginEdit();
    value->setNormalizedAndSend(static_cast<float>(std::clamp(x, 0.0, 1.0)), true);
    value->endEdit();
}

} // namespace ujoypad_detail

UJoyPad::UJoyPad()
{
    initGeometry();
}

UJoyPad::UJoyPad(const URect& frame, UValue* xValue, UValue* yValue, uint32_t style)
    : UControl(frame, nullptr, nullptr), m_style(style)
{
    bindAxis(m_x, xValue);
    bindAxis(m_y, yValue);
    m_drawnX = positionX();
    m_drawnY = positionY();
    m_drawnEnabled = bothEnabled();
    initGeometry();
}

UJoyPad::UJoyPad(const UJoyPad& other)
    : UControl(other), m_style(other.m_style), m_handleSize(other.m_handleSize), m_centreX(other.m_centreX),
      m_centreY(other.m_centreY), m_drawnX(other.m_drawnX), m_drawnY(other.m_drawnY),
      m_drawnEnabled(other.m_drawnEnabled)
{
    bindAxis(m_x, other.m_x);
    bindAxis(m_y, other.m_y);
}

UJoyPad::~UJoyPad()
{
    forgetAxis(m_x);
    forgetAxis(m_y);
}

void UJoyPad::bindAxis(UValue*& slot, UValue* value)
{
    slot = value;
    if (!value)
        return;
    value->addReference();
    value->addDependent(this);
}

void UJoyPad::forgetAxis(UValue*& slot)
{
    UValue* value = slot;
    slot = nullptr;
    if (!value)
        return;
    value->removeDependent(this);
    value->releaseReference();
}

bool UJoyPad::bothEnabled() const
{
    return ujoypad_detail::enabled(m_x) && ujoypad_detail::enabled(m_y);
}

bool UJoyPad::isXReversed() const
{
    return m_x && (m_x->getMode() & ujoypad_detail::kReversedMode) && !(m_style & kNotUseXReversed);
}

bool UJoyPad::isYReversed() const
{
    return m_y && (m_y->getMode() & ujoypad_detail::kReversedMode) && !(m_style & kNotUseYReversed);
}

void UJoyPad::setCentre(float x, float y)
{
    m_centreX = x;
    m_centreY = y;
}

float UJoyPad::positionX() const
{
    if (!m_x)
        return 0.0f;
    const float x = m_x->getNormalized();
    return isXReversed() ? 1.0f - x : x;
}

float UJoyPad::positionY() const
{
    if (!m_y)
        return 0.0f;
    const float y = m_y->getNormalized();
    return isYReversed() ? 1.0f - y : y;
}

void UJoyPad::initGeometry()
{
    m_handleSize = kDefaultHandleSize;
    updateBounds();
    setWantsFocus(true);
}

void UJoyPad::updateBounds()
{
    URect bounds = getFrameSizeRect();
    if (m_style & kBorder)
        bounds.inset(kBorderInset);
    bounds.right = std::max(bounds.left, bounds.right);
    bounds.bottom = std::max(bounds.top, bounds.bottom);
    setContent(bounds);
}

void UJoyPad::getHandleRect(URect& out, float x, float y) const
{
    const int32_t size = getHandleSize();
    const int32_t travelX = std::max(0, getWidth() - size);
    const int32_t travelY = std::max(0, getHeight() - size);
    // A whole value's position in float falls a hair short of its pixel (0.22f * 100 is
    // 21.99999...): a thousandth of a pixel keeps one pixel per step.
    const int32_t left = static_cast<int32_t>(travelX * static_cast<double>(x) + 1e-3);
    const int32_t top = static_cast<int32_t>(travelY * static_cast<double>(y) + 1e-3);
    out.set(left, top, left + size + 1, top + size + 1);
}

// --- values

void UJoyPad::update(CmObject* sender, int32_t message)
{
    if (sender && (sender == m_x || sender == m_y)) {
        UValue*& slot = sender == m_x ? m_x : m_y;
        if (message == UValue::kMessageDestroyed) {
            UValue* dying = slot;
            slot = nullptr;
            dying->removeDependent(this);
            // At one reference or less the value is already on its way out.
            if (dying->getRefCount() > 1)
                dying->releaseReference();
            return;
        }
        (void)updateRect(getSizeRect());
        return;
    }
    UControl::update(sender, message);
}

int32_t UJoyPad::notify(FMessage& message)
{
    if (!message.hasName("Wheel"))
        return UControl::notify(message);
    const uint32_t modifiers = currentModifiers();
    int64_t axis = message.getInt64Arg("Axis");
    if (axis == 0)
        axis = (modifiers & UKeyCode::kCtrl) ? 2 : 1;
    if (axis != 2)
        axis = 1;
    const double step = static_cast<double>(message.getInt64Arg("Distance")) *
                        ((modifiers & UKeyCode::kShift) ? 0.002 : 0.01);
    if (axis == 1 && m_x)
        ujoypad_detail::setNormalizedInEdit(m_x, m_x->getNormalized() + step);
    else if (axis == 2 && m_y)
        ujoypad_detail::setNormalizedInEdit(m_y, m_y->getNormalized() - step);
    return 1;
}

// --- the mouse

bool UJoyPad::onMouseDown(platform::Point where)
{
    if (m_x && m_y && !m_x->isEnabled() && !m_y->isEnabled())
        return true;
    const Orvantide::Point click{where.x, where.y};
    // The values may go with a target that reacts; the pad keeps them for the gesture.
    const Orvantide::IPtr<UValue> holdX = Orvantide::IPtr<UValue>::share(m_x);
    const Orvantide::IPtr<UValue> holdY = Orvantide::IPtr<UValue>::share(m_y);
    if (currentModifiers() & UKeyCode::kCtrl) {
        if (m_x && m_x->getNormalized() != m_centreX)
            ujoypad_detail::setNormalizedInEdit(m_x, m_centreX);
        if (m_y && m_y->getNormalized() != m_centreY)
            ujoypad_detail::setNormalizedInEdit(m_y, m_centreY);
        return true;
    }
    URect handle;
    getHandleRect(handle, positionX(), positionY());
    const int32_t size = getHandleSize();
    Orvantide::Point grab{size / 2, size / 2};
    if (handle.pointInside(click)) {
        // A press on the handle that ends before the mouse moves changes nothing.
        UViewHost* host = UView::host();
        for (;;) {
            if (!host || host->mouseButtons() == 0)
                return true;
            Orvantide::Point now;
            getMousePosition(now);
            if (now.x != click.x || now.y != click.y)
                break;
            if (!trackingStep())
                return true;
        }
        grab = {click.x - handle.left, click.y - handle.top};
    }
    dragLoop(click, grab);
    return true;
}

void UJoyPad::dragLoop(const Orvantide::Point& click, const Orvantide::Point& grab)
{
    UViewHost* host = UView::host();
    const int32_t size = getHandleSize();
    const int32_t travelX = getWidth() - size;
    const int32_t travelY = getHeight() - size;
    const auto minOf = [](const UValue* v) { return v ? static_cast<double>(v->getMin()) : 0.0; };
    const auto maxOf = [](const UValue* v) { return v ? static_cast<double>(v->getMax()) : 0.0; };
    // A pad no larger than its handle has no pixels to divide the range by: nothing moves.
    const double ux = travelX > 0 ? (maxOf(m_x) - minOf(m_x)) / travelX : 0.0;
    const double uy = travelY > 0 ? (maxOf(m_y) - minOf(m_y)) / travelY : 0.0;
    const bool reversedX = isXReversed();
    const bool reversedY = isYReversed();
    const double x0 = m_x ? m_x->getValue() : 0.0;
    const double y0 = m_y ? m_y->getValue() : 0.0;
    double anchorX = x0;
    double anchorY = y0;
    Orvantide::Point anchorPoint = click;
    int32_t lastX = static_cast<int32_t>(x0);
    int32_t lastY = static_cast<int32_t>(y0);

    const bool editX = ujoypad_detail::enabled(m_x);
    const bool editY = ujoypad_detail::enabled(m_y);
    if (editX)
        m_x->beginEdit();
    if (editY)
        m_y->beginEdit();
    for (;;) {
        Orvantide::Point mouse;
        getMousePosition(mouse);
        const uint32_t modifiers = currentModifiers();
        double x;
        double y;
        if (modifiers == UKeyCode::kShift) {
            const double dx = (mouse.x - anchorPoint.x) * ux * kFineFactor;
            const double dy = (mouse.y - anchorPoint.y) * uy * kFineFactor;
            x = reversedX ? anchorX - dx : anchorX + dx;
            y = reversedY ? anchorY - dy : anchorY + dy;
        } else {
            const double px = (mouse.x - grab.x) * ux;
            const double py = (mouse.y - grab.y) * uy;
            x = reversedX ? maxOf(m_x) - px : minOf(m_x) + px;
            y = reversedY ? maxOf(m_y) - py : minOf(m_y) + py;
            if (travelX <= 0)
                x = x0;
            if (travelY <= 0)
                y = y0;
            anchorX = x;
            anchorY = y;
            anchorPoint = mouse;
        }
        x = std::clamp(x, minOf(m_x), maxOf(m_x));
        y = std::clamp(y, minOf(m_y), maxOf(m_y));
        if (modifiers == UKeyCode::kAlt)
            y = y0;
        else if (modifiers == (UKeyCode::kShift | UKeyCode::kAlt))
            x = x0;
        const int32_t newX = static_cast<int32_t>(std::lround(x));
        const int32_t newY = static_cast<int32_t>(std::lround(y));
        if (newX != lastX && editX && m_x)
            m_x->setValueNotify(newX, true);
        if (newY != lastY && editY && m_y)
            m_y->setValueNotify(newY, true);
        lastX = newX;
        lastY = newY;
        if (!host || host->mouseButtons() == 0 || !trackingStep())
            break;
    }
    if (editX && m_x)
        m_x->endEdit();
    if (editY && m_y)
        m_y->endEdit();
}

// --- drawing

void UJoyPad::draw(UDrawPort& port, const platform::Rect& update)
{
    drawBackground(port, URect(update.x, update.y, update.right(), update.bottom()), false);
    if (m_x && m_y) {
        m_drawnX = positionX();
        m_drawnY = positionY();
        m_drawnEnabled = bothEnabled();
        URect handle;
        getHandleRect(handle, m_drawnX, m_drawnY);
        drawHandle(port, handle, false);
    }
}

void UJoyPad::drawBefore(UDrawPort& port, const URect& rect)
{
    (void)rect;
    if (!(m_style & kBorder))
        return;
    const URect whole = getFrameSizeRect();
    port.setFill(getViewColor());
    port.fillRect(ujoypad_detail::portRect(whole));
    (void)getScheme().drawElement(port, ujoypad_detail::portRect(whole), UScheme::kElementDialogField, nullptr);
}

void UJoyPad::drawBackground(UDrawDevice& port, const URect& rect, bool partial)
{
    if ((m_style & kTransparent) && !partial)
        return;
    port.setFill(getViewColor());
    port.fillRect(ujoypad_detail::portRect(rect));
}

void UJoyPad::drawHandle(UDrawDevice& port, const URect& handle, bool partial)
{
    (void)partial;
    URect inner = handle;
    inner.inset(1);
    if (inner.isEmpty())
        return;
    UScheme& scheme = getScheme();
    port.setFill(scheme.getBrush(0));
    port.fillRect(ujoypad_detail::portRect(inner));
    (void)scheme.drawElement(port, ujoypad_detail::portRect(inner), UScheme::kElementButton, nullptr);
}

bool UJoyPad::updateRect(const URect& rect)
{
    if (!isShown())
        return false;
    if (drawsDeferred() || (m_style & kTransparent))
        return UView::updateRect(rect);
    const float x = positionX();
    const float y = positionY();
    const bool enabled = bothEnabled();
    if (x == m_drawnX && y == m_drawnY && enabled == m_drawnEnabled)
        return true;
    URect area;
    getHandleRect(area, x, y);
    URect old;
    getHandleRect(old, m_drawnX, m_drawnY);
    area.unite(old);
    m_drawnX = x;
    m_drawnY = y;
    m_drawnEnabled = enabled;
    return UView::updateRect(area);
}

// --- the bitmap joypad

UBitmapJoyPad::UBitmapJoyPad(const URect& frame, UValue* xValue, UValue* yValue, UBitmap* handle,
                             UBitmap* background, const UPoint& backgroundOffset, uint32_t style)
    : UJoyPad(frame, xValue, yValue, style), m_background(background), m_handle(handle), m_offset(backgroundOffset)
{
    retainPictures();
    if (m_handle)
        setHandleSize(std::max(m_handle->getWidth(), m_handle->getHeight()));
}

UBitmapJoyPad::UBitmapJoyPad(const UBitmapJoyPad& other)
    : UJoyPad(other), m_background(other.m_background), m_handle(other.m_handle), m_offset(other.m_offset)
{
    retainPictures();
}

UBitmapJoyPad::~UBitmapJoyPad()
{
    if (m_background)
        m_background->releaseReference();
    if (m_handle)
        m_handle->releaseReference();
}

void UBitmapJoyPad::retainPictures()
{
    if (m_background)
        m_background->addReference();
    if (m_handle)
        m_handle->addReference();
}

void UBitmapJoyPad::drawBackground(UDrawDevice& port, const URect& rect, bool partial)
{
    if ((getStyle() & kTransparent) && !partial)
        return;
    if (!m_background) {
        UJoyPad::drawBackground(port, rect, true);
        return;
    }
    const platform::Rect source{rect.left + m_offset.x, rect.top + m_offset.y, rect.getWidth(), rect.getHeight()};
    port.drawBitmap(m_background, source, ujoypad_detail::portRect(rect), UBitmap::kModeNormal);
}

void UBitmapJoyPad::drawHandle(UDrawDevice& port, const URect& handle, bool partial)
{
    if (!m_handle) {
        UJoyPad::drawHandle(port, handle, partial);
        return;
    }
    const bool disabled = getXValue() && getYValue() && !getXValue()->isEnabled() && !getYValue()->isEnabled();
    port.drawBitmapAt(m_handle, {handle.left, handle.top},
                      disabled ? UBitmap::kModeDisabled : ujoypad_detail::kModeHandleImage);
}
