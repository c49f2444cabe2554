#include "ui/control/ucustomswitch.h"

#include "foundation/object/cmclassinfo.h"

CM_REGISTER_CLASS(UCustomSwitch, 0)

UCustomSwitch::UCustomSwitch(const URect& frame, DrawFunction draw, uint32_t style, UBitmap* bitmap)
    : UCustomSwitch(frame, nullptr, std::move(draw), style, bitmap)
{
}

UCustomSwitch::UCustomSwitch(const URect& frame, UValue* value, DrawFunction draw, uint32_t style, UBitmap* bitmap)
    : USwitch(frame, value, bitmap, style), m_draw(std::move(draw))
{
}

void UCustomSwitch::draw(UDrawPort& port, const platform::Rect& update)
{
    (void)update;
    drawFrame(port, false);
    if (m_draw)
        m_draw(port, getSizeRect(), currentSubframe() == 1, getValueObject());
}
