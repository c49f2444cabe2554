#include "ui/control/ucheckboxbase.h"

#include <algorithm>

#include "foundation/object/cmclassinfo.h"
#include "foundation/value/uvalue.h"
#include "ui/control/ucontrolsupport.h"
#include "ui/draw/udrawport.h"
#include "ui/view/uscheme.h"

CM_REGISTER_CLASS(UCheckBoxBase, 0)

namespace checkboxbase_detail {

constexpr int32_t kTitleFont = 1;
constexpr int32_t kTitleColor = 20;    // "labelcolor"
constexpr int32_t kDisabledColor = 21; // "labelcolorinactive"
constexpr int32_t kTitleAllowance = 26;

} // namespace checkboxbase_detail

UCheckBoxBase::UCheckBoxBase()
{
    setWantsFocus(true);
}

UCheckBoxBase::UCheckBoxBase(const URect& frame, UValue* value, const char* title)
    : UControl(frame, title, value)
{
    setWantsFocus(true);
    updateBounds();
    // Not virtual here: the kinds size themselves again once their mark size is known.
    UCheckBoxBase::sizeToFit(0, 0);
}

UCheckBoxBase::UCheckBoxBase(const UCheckBoxBase& other)
    : UControl(other), m_font(other.m_font), m_options(other.m_options)
{
}

void UCheckBoxBase::setFont(const UFont& font)
{
    m_font = font;
    m_options |= kOwnFont;
    invalidate();
}

bool UCheckBoxBase::isOn() const
{
    const UValue* value = getValueObject();
    return value->getValue() != value->getMin();
}

bool UCheckBoxBase::isHighlighted() const
{
    return m_pressed || !getValueObject()->isEnabled();
}

void UCheckBoxBase::drawMark(UDrawDevice& port)
{
    (void)port;
}

platform::Rect UCheckBoxBase::markBox() const
{
    const int32_t size = getMarkSize();
    return {0, (getHeight() - size) / 2, size, size};
}

platform::Rect UCheckBoxBase::titleRect() const
{
    const int32_t left = getMarkSize() + kTitleGap;
    return {left, 0, std::max(0, getWidth() - left), getHeight()};
}

void UCheckBoxBase::draw(UDrawPort& port, const platform::Rect& update)
{
    (void)update;
    if (getWidth() <= 0 || getHeight() <= 0)
        return;
    drawMark(port);
    if (getTitle().empty())
        return;
    const UScheme& scheme = getScheme();
    UFont font = (m_options & kOwnFont) ? m_font : scheme.getFont(checkboxbase_detail::kTitleFont);
    font.setColor(udraw::fromPlatform(scheme.getColor(getValueObject()->isEnabled()
                                                          ? checkboxbase_detail::kTitleColor
                                                          : checkboxbase_detail::kDisabledColor)));
    font.setTextMode(0);
    port.setFont(font);
    port.drawStringInRect(getTitle(), titleRect(), UDrawDevice::kAlignLeft, 0);
}

void UCheckBoxBase::drawFocus(UDrawPort& port, bool hasFocus)
{
    if (!hasFocus || getTitle().empty() || !getValueObject()->isEnabled())
        return;
    const UScheme& scheme = getScheme();
    const int32_t textWidth = measureControlText(
        (m_options & kOwnFont) ? m_font : scheme.getFont(checkboxbase_detail::kTitleFont), getTitle());
    const platform::Rect title = titleRect();
    const platform::Rect mark{title.x - 2, 1, std::min(textWidth + 4, title.width + 2), getHeight() - 2};
    if (mark.width <= 0 || mark.height <= 0)
        return;
    port.setPen(udraw::makePen(udraw::toPlatform(UColor::UColorFromTable(0)), 1, true));
    port.frameRect(mark);
}

void UCheckBoxBase::sizeToFit(int32_t rightMargin, int32_t bottomMargin)
{
    (void)rightMargin;
    (void)bottomMargin;
    int32_t width = getMarkSize() + 1;
    if (!getTitle().empty())
        width = measureControlText(UScheme::defaultScheme().getFont(checkboxbase_detail::kTitleFont),
                                   getTitle()) +
                getMarkSize() + checkboxbase_detail::kTitleAllowance;
    const URect& frame = getFrame();
    if (frame.getWidth() == width)
        return;
    URect fitted = frame;
    fitted.right = fitted.left + width;
    if (UView* parent = getParent())
        (void)parent->setSubviewFrame(this, fitted, isShown());
    else
        (void)setFrame(fitted, false);
}

void UCheckBoxBase::setPressed(bool pressed)
{
    if (pressed == m_pressed)
        return;
    m_pressed = pressed;
    redrawControl();
}

void UCheckBoxBase::act()
{
    UValue* value = getValueObject();
    if (m_options & kPush) {
        value->setValueAndSend(value->getMax());
        value->setValueAndSend(value->getMin());
    } else if (isOn()) {
        if (!(m_options & kRadio))
            value->setValueAndSend(value->getMin());
    } else {
        value->setValueAndSend(value->getMax());
    }
}

bool UCheckBoxBase::onMouseDown(platform::Point point)
{
    if (!getValueObject()->isEnabled())
        return true;
    const bool inside = trackControlPress(*this, {point.x, point.y}, [this](bool in) { setPressed(in); });
    setPressed(false);
    if (inside)
        act();
    return true;
}

bool UCheckBoxBase::keyDown(const UKey& key)
{
    const bool space = key.keyIndex == UKeyCode::kSpace || (key.keyIndex == 0 && key.character == ' ');
    if (!space || (key.modifiers & (UKeyCode::kAlt | UKeyCode::kCtrl | UKeyCode::kMeta)))
        return false;
    UView* window = getWindow();
    if (!window || !window->isA("UModalDialog"))
        return false;
    if (getValueObject()->isEnabled())
        act();
    return true;
}

void UCheckBoxBase::focusGained()
{
    UControl::focusGained();
    invalidate();
}

void UCheckBoxBase::focusLost()
{
    UControl::focusLost();
    m_pressed = false;
    redrawControl();
}
