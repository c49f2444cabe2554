#include "ui/control/utextswitch.h"

#include "foundation/message/fmessage.h"
#include "foundation/message/fmessenger.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/fstring.h"
#include "foundation/value/ustringvalue.h"
#include "foundation/value/uvalue.h"
#include "ui/control/ucontrolsupport.h"
#include "ui/draw/udrawport.h"
#include "ui/view/uscheme.h"
#include "ui/window/ucontroller.h"

CM_REGISTER_CLASS(UTextSwitch, 0)

namespace textswitch_detail {

constexpr const char* kRemoveEditControl = "Remove EditControl";
constexpr int32_t kTitleFont = 1;
constexpr int32_t kTextColor = 20;
constexpr int32_t kDisabledColor = 21;

std::string textOf(const UValue* value)
{
    if (!value)
        return {};
    Orvantide::String text;
    value->toString(text);
    return text.getText() ? text.getText() : "";
}

} // namespace textswitch_detail

UTextSwitch::UTextSwitch() = default;

UTextSwitch::UTextSwitch(const URect& frame, UBitmap* bitmap, const char* text, uint32_t style)
    : USwitch(frame, bitmap, style), m_textValue(new UStringValue(text))
{
    const int32_t kind = static_cast<int32_t>(style & kKindMask);
    initText(text, kind >= kToggle && kind <= kSetOff);
}

UTextSwitch::UTextSwitch(const URect& frame, UBitmap* bitmap, const char* text, uint32_t style, UValue* value)
    : USwitch(frame, value, bitmap, style), m_textValue(new UStringValue(text))
{
    initText(text, false);
}

UTextSwitch::UTextSwitch(const URect& frame, UBitmap* bitmap, uint32_t style, UValue* value,
                         UValue* textValue)
    : USwitch(frame, value, bitmap, style), m_textValue(textValue ? textValue : new UStringValue)
{
    if (textValue)
        textValue->addReference();
    initText(textswitch_detail::textOf(m_textValue).c_str(), false);
}

UTextSwitch::UTextSwitch(const UTextSwitch& other)
    : USwitch(other), m_font(other.m_font), m_textOffset(other.m_textOffset), m_textValue(other.m_textValue),
      m_textAlignment(other.m_textAlignment)
{
    if (m_textValue)
        m_textValue->addReference();
}

UTextSwitch::~UTextSwitch()
{
    if (FMessenger* messenger = FMessenger::instance())
        messenger->cancelPosted(this);
    if (m_editField) {
        m_editField->removeDependent(this);
        if (removeView(m_editField))
            m_editField->releaseReference();
        m_editField = nullptr;
    }
    if (m_textValue)
        m_textValue->releaseReference();
}

void UTextSwitch::initText(const char* text, bool titleColor)
{
    m_font = UScheme::currentScheme().getFont(textswitch_detail::kTitleFont);
    if (titleColor)
        m_font.setColor(
            udraw::fromPlatform(UScheme::currentScheme().getColor(textswitch_detail::kTextColor)));
    setTitle(text);
}

void UTextSwitch::setTitle(const char* title)
{
    const std::string text = title ? title : "";
    if (text == getTitle())
        return;
    USwitch::setTitle(text.c_str());
    redrawControl();
}

bool UTextSwitch::isOnForDrawing() const
{
    const UValue* value = getValueObject();
    const bool atMax = value->getValue() == value->getMax();
    const int32_t kind = getKind();
    if (kind == kToggle || kind == kSetOn)
        return atMax != isPressed();
    return atMax || isPressed();
}

void UTextSwitch::draw(UDrawPort& port, const platform::Rect& update)
{
    const platform::Rect all{0, 0, getWidth(), getHeight()};
    if (all.isEmpty())
        return;
    UScheme& scheme = getScheme();
    const bool on = isOnForDrawing();
    const bool rollover = (getStyle() & kRollover) != 0;
    const bool enabled = getValueObject()->isEnabled();
    UColor chosen = UColor::UColorFromTable(0);
    if (getBitmap()) {
        USwitch::draw(port, update);
    } else if (rollover) {
        if (isHighlighted() || on) {
            port.setFill(UBrush(scheme.getNamedColorOrItem("rolloverButton", 0)));
            port.fillRect(all);
            scheme.drawBevel(port, {0, 0, all.width - 1, all.height - 1}, on);
        } else {
            chosen = udraw::fromPlatform(scheme.getColor(textswitch_detail::kTextColor));
        }
    } else if (!(getStyle() & kFlat)) {
        const int32_t kind = getKind();
        int32_t element = UScheme::kElementButton;
        if (kind == kToggle)
            element = on ? UScheme::kElementPressedButtonHighlighted : UScheme::kElementButton;
        else if (kind != kSetOff)
            element = on ? UScheme::kElementPressedButton : UScheme::kElementButton;
        scheme.drawElement(port, all, element, nullptr);
    }
    if (!enabled && (getStyle() & kNoTextWhileDisabled))
        return;
    if (getTitle().empty())
        return;
    platform::Rect text{m_textOffset.x, m_textOffset.y, all.width, all.height};
    if (rollover)
        text.x += 3;
    if ((getKind() == kMomentary || getKind() == kMomentaryQuiet) && on) {
        text.x += 1;
        text.y += 1;
    }
    UFont font = m_font;
    if (!enabled)
        font.setColor(udraw::fromPlatform(scheme.getColor(textswitch_detail::kDisabledColor)));
    else if (m_font.getColor().equals(UColor::UColorFromTable(0)))
        font.setColor(chosen);
    font.setTextMode(0);
    if (m_textOffset.x != 0)
        m_textAlignment |= UDrawDevice::kAlignLeft;
    if (m_textOffset.y != 0)
        m_textAlignment |= UDrawDevice::kAlignTop;
    port.setFont(font);
    port.drawStringInRect(getTitle(), text, m_textAlignment, 0);
}

bool UTextSwitch::onMouseDown(platform::Point point)
{
    if (!getValueObject()->isEnabled())
        return true;
    if ((getStyle() & kPassClickOn) && s_editFieldMaker && !m_editField) {
        UController* controller = UController::instance();
        if (controller && controller->isDoubleClick()) {
            if (UView* field = s_editFieldMaker(URect(getWidth(), getHeight()), m_textValue, m_font)) {
                m_editField = field;
                field->addDependent(this);
                (void)addView(field);
                if (UViewHost* host = UView::host())
                    host->setFocusView(field);
                return true;
            }
        }
    }
    return USwitch::onMouseDown(point);
}

void UTextSwitch::sizeToFit(int32_t rightMargin, int32_t bottomMargin)
{
    (void)rightMargin;
    (void)bottomMargin;
    if (getTitle().empty() || getBitmap())
        return;
    const int32_t wanted = measureControlText(m_font, getTitle()) + kTitlePadding;
    widenControlTo(*this, wanted);
}

void UTextSwitch::update(CmObject* sender, int32_t message)
{
    if (m_editField && sender == m_editField) {
        if (FMessenger* messenger = FMessenger::instance())
            messenger->post(this, new FMessage(textswitch_detail::kRemoveEditControl), true);
        return;
    }
    USwitch::update(sender, message);
}

void UTextSwitch::endEditing()
{
    if (!m_editField)
        return;
    UView* field = m_editField;
    m_editField = nullptr;
    field->removeDependent(this);
    if (removeView(field))
        field->releaseReference();
    setTitle(textswitch_detail::textOf(m_textValue).c_str());
}

int32_t UTextSwitch::notify(FMessage& message)
{
    if (message.hasName(textswitch_detail::kRemoveEditControl)) {
        endEditing();
        return 1;
    }
    if (message.hasName("Wheel"))
        return 0;
    return UControl::notify(message);
}
