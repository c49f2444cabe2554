#include "ui/control/uiconswitch.h"

#include "files/image/ubitmap.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/value/uvalue.h"
#include "ui/draw/udrawport.h"

CM_REGISTER_CLASS(UIconSwitch, 0)

UIconSwitch::UIconSwitch(const URect& frame, UBitmap* bitmap, UBitmap* icon, uint32_t style)
    : UIconSwitch(frame, bitmap, icon, style, nullptr)
{
}

UIconSwitch::UIconSwitch(const URect& frame, UBitmap* bitmap, UBitmap* icon, uint32_t style, UValue* value)
    : USwitch(frame, value, bitmap, style), m_icon(icon)
{
    if (m_icon)
        m_icon->addReference();
}

UIconSwitch::UIconSwitch(const UIconSwitch& other) : USwitch(other), m_icon(other.m_icon), m_iconOffset(other.m_iconOffset)
{
    if (m_icon)
        m_icon->addReference();
}

UIconSwitch::~UIconSwitch()
{
    if (m_icon)
        m_icon->releaseReference();
}

void UIconSwitch::setIcon(UBitmap* icon)
{
    if (icon)
        icon->addReference();
    if (m_icon)
        m_icon->releaseReference();
    m_icon = icon;
    if (isWindowOpen() && isShown())
        redrawSwitch();
}

void UIconSwitch::draw(UDrawPort& port, const platform::Rect& update)
{
    (void)update;
    drawFrame(port, true);
    if (m_icon && m_icon->isValid()) {
        const platform::Point at{(getWidth() - m_icon->getWidth()) / 2 + m_iconOffset.x,
                                 (getHeight() - m_icon->getHeight()) / 2 + m_iconOffset.y};
        port.drawBitmapAt(m_icon, at,
                          getValueObject()->isEnabled() ? UBitmap::kModeTransparent : UBitmap::kModeDisabledDefault);
    }
}
