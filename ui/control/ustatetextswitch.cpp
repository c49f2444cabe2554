#include "ui/control/ustatetextswitch.h"

#include "foundation/object/cmclassinfo.h"
#include "foundation/value/uvalue.h"
#include "ui/draw/udrawport.h"

CM_REGISTER_CLASS(UStateTextSwitch, 0)

UStateTextSwitch::UStateTextSwitch(const URect& frame, UBitmap* bitmap, const char* offText, const char* onText,
                                   uint32_t style)
    : UStateTextSwitch(frame, bitmap, offText, onText, nullptr, style)
{
}

UStateTextSwitch::UStateTextSwitch(const URect& frame, UBitmap* bitmap, const char* offText, const char* onText,
                                   UValue* value, uint32_t style)
    : USwitch(frame, value, bitmap, style), m_onText(onText ? onText : ""), m_offText(offText ? offText : "")
{
    resetFonts();
}

void UStateTextSwitch::resetFonts()
{
    UFont font = getScheme().getFont(6);
    font.setColor(UColor::UColorFromTable(0));
    m_onFont = font;
    m_offFont = font;
}

bool UStateTextSwitch::showsOnText() const
{
    switch (getKind()) {
    case kMomentary:
    case kMomentaryQuiet:
        return currentSubframe() != 0;
    case kToggle:
    case kSetOn: {
        const int32_t frame = currentFrame();
        return frame == 1 || frame == 2;
    }
    default:
        return false;
    }
}

void UStateTextSwitch::draw(UDrawPort& port, const platform::Rect& update)
{
    (void)update;
    const int32_t kind = getKind();
    if (!getValueObject()->isEnabled() ||
        (kind != kMomentary && kind != kMomentaryQuiet && kind != kToggle && kind != kSetOn))
        return;
    const bool on = showsOnText();
    const URect area = m_textRect.getWidth() > 0 && m_textRect.getHeight() > 0 ? m_textRect : getSizeRect();
    port.setFont(on ? m_onFont : m_offFont);
    port.drawStringInRect(on ? m_onText : m_offText, {area.left, area.top, area.getWidth(), area.getHeight()}, 0, 0);
}
