#include "ui/control/utextbutton.h"

#include <algorithm>

#include "foundation/message/fmessage.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/value/uvalue.h"
#include "ui/control/ucontrolsupport.h"
#include "ui/draw/udrawport.h"
#include "ui/view/uscheme.h"

CM_REGISTER_CLASS(UTextButton, 0)

namespace textbutton_detail {

constexpr int32_t kFrameItem = 6; // "frame": the default button's outline
constexpr int32_t kTitleFont = 1;
constexpr int32_t kTitleColor = 20;    // "labelcolor"
constexpr int32_t kDisabledColor = 21; // "labelcolorinactive"

URect buttonFrame(const URect& frame)
{
    if (!frame.isEmpty())
        return frame;
    const UScheme& scheme = UScheme::currentScheme();
    return URect(0, 0, scheme.getMetric(2), scheme.getMetric(1));
}

bool isPlainKey(const UKey& key, uint8_t index, char character)
{
    if (key.modifiers & (UKeyCode::kAlt | UKeyCode::kCtrl | UKeyCode::kMeta))
        return false;
    return key.keyIndex == index || (key.keyIndex == 0 && key.character == character);
}

} // namespace textbutton_detail

UTextButton::UTextButton()
{
    setWantsFocus(true);
    setResizeAlways(true);
}

UTextButton::UTextButton(const URect& frame, int32_t options, UValue* value, const char* title)
    : UDialogControl(textbutton_detail::buttonFrame(frame), title, value), m_options(options)
{
    setWantsFocus(UView::isEnabled());
    // Placed by its parent's size changes like the native button it replaces.
    setResizeAlways(true);
}

UTextButton::UTextButton(const UTextButton& other)
    : UDialogControl(other), m_options(other.m_options), m_isDefault(other.m_isDefault),
      m_windowActive(other.m_windowActive)
{
}

void UTextButton::setPressed(bool pressed)
{
    if (pressed == m_pressed)
        return;
    m_pressed = pressed;
    redrawControl();
}

void UTextButton::fire()
{
    UValue* value = getValueObject();
    value->setValueAndSend(value->getMax());
}

void UTextButton::setDefaultButton(bool isDefault)
{
    if (isDefault == m_isDefault)
        return;
    m_isDefault = isDefault;
    redrawControl();
}

void UTextButton::setEnabled(bool enabled)
{
    UControl::setEnabled(enabled);
    setWantsFocus(enabled);
}

void UTextButton::update(CmObject* sender, int32_t message)
{
    UControl::update(sender, message);
    const bool enabled = UView::isEnabled();
    setWantsFocus(enabled);
    if (!enabled) {
        m_spaceHeld = false;
        setPressed(false);
    }
}

int32_t UTextButton::notify(FMessage& message)
{
    if (message.hasName("Wheel"))
        return 0;
    return UControl::notify(message);
}

bool UTextButton::onMouseDown(platform::Point point)
{
    if (!getValueObject()->isEnabled())
        return true;
    const bool inside = trackControlPress(*this, {point.x, point.y}, [this](bool in) { setPressed(in); });
    setPressed(false);
    if (inside)
        fire();
    return true;
}

bool UTextButton::keyDown(const UKey& key)
{
    const bool enabled = getValueObject()->isEnabled();
    if (textbutton_detail::isPlainKey(key, UKeyCode::kReturn, '\r')) {
        // A disabled button never fires, also when it is the default button a dialog hands Return to.
        if (enabled)
            fire();
        return true;
    }
    if (textbutton_detail::isPlainKey(key, UKeyCode::kSpace, ' ')) {
        // The auto-repeat of a held Space presses nothing more.
        if (enabled && !m_spaceHeld) {
            m_spaceHeld = true;
            setPressed(true);
        }
        return true;
    }
    return false;
}

bool UTextButton::keyUp(const UKey& key)
{
    if (!textbutton_detail::isPlainKey(key, UKeyCode::kSpace, ' '))
        return false;
    if (!m_spaceHeld)
        return true;
    m_spaceHeld = false;
    setPressed(false);
    if (getValueObject()->isEnabled())
        fire();
    return true;
}

void UTextButton::focusGained()
{
    UControl::focusGained();
    redrawControl();
}

void UTextButton::focusLost()
{
    UControl::focusLost();
    // A Space press that loses the focus is cancelled, as a mouse press let go outside.
    m_spaceHeld = false;
    m_pressed = false;
    redrawControl();
}

bool UTextButton::windowActivated(int32_t state)
{
    m_windowActive = state != 0;
    return UControl::windowActivated(state);
}

void UTextButton::sizeToFit(int32_t rightMargin, int32_t bottomMargin)
{
    (void)rightMargin;
    (void)bottomMargin;
    if (getTitle().empty())
        return;
    const int32_t wanted =
        measureControlText(getScheme().getFont(textbutton_detail::kTitleFont), getTitle()) + kTitlePadding;
    widenControlTo(*this, wanted);
}

void UTextButton::draw(UDrawPort& port, const platform::Rect& update)
{
    (void)update;
    UScheme& scheme = getScheme();
    platform::Rect face{0, 0, getWidth(), getHeight()};
    if (face.isEmpty())
        return;
    if (m_isDefault) {
        port.setPen(scheme.getPen(textbutton_detail::kFrameItem));
        port.frameRect(face);
        face = {1, 1, face.width - 2, face.height - 2};
        if (face.isEmpty())
            return;
    }
    if (m_pressed)
        scheme.drawPressedButton(port, face, nullptr, false);
    else
        scheme.drawButton(port, face, nullptr);
    if (getTitle().empty())
        return;
    UFont font = scheme.getFont(textbutton_detail::kTitleFont);
    font.setColor(udraw::fromPlatform(scheme.getColor(
        getValueObject()->isEnabled() ? textbutton_detail::kTitleColor : textbutton_detail::kDisabledColor)));
    font.setTextMode(0);
    port.setFont(font);
    if (m_pressed)
        face = {face.x + 1, face.y + 1, face.width, face.height};
    port.drawStringInRect(getTitle(), face, 0, 0);
}

void UTextButton::drawFocus(UDrawPort& port, bool hasFocus)
{
    if (!hasFocus || !getValueObject()->isEnabled())
        return;
    const int32_t shift = m_pressed ? 1 : 0;
    const platform::Rect mark{3 + shift, 3 + shift, getWidth() - 7, getHeight() - 7};
    if (mark.width <= 0 || mark.height <= 0)
        return;
    port.setPen(udraw::makePen(udraw::toPlatform(UColor::UColorFromTable(0)), 1, true));
    port.frameRect(mark);
}
