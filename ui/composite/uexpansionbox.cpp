#include "ui/composite/uexpansionbox.h"

#include <cstring>

#include "foundation/graphics/ubrush.h"
#include "foundation/graphics/upen.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/startup/finitializer.h"
#include "foundation/value/uvalue.h"
#include "ui/control/udescriptionviews.h"
#include "ui/draw/udrawport.h"
#include "ui/draw/uidescription.h"
#include "ui/view/uscheme.h"

CM_CLASS_WITHOUT_RECORD(UExpansionBox)

namespace uexpansionbox_detail {

const FInitializer s_expansionBoxInitializer(&registerExpansionBox, "UExpansionBox");

} // namespace uexpansionbox_detail

UExpansionBox::UExpansionBox(const URect& frame, UValue* value, uint32_t boxStyle, uint32_t switchOptions)
    : USwitchBase(frame, value, nullptr,
                  (boxStyle & (kAlwaysMinus | kAlwaysPlus)) ? switchOptions : (switchOptions | kToggle)),
      m_boxStyle(boxStyle)
{
}

uint32_t UExpansionBox::boxStyleFromText(const char* text)
{
    const char* t = text ? text : "";
    uint32_t style = std::strstr(t, "transparent") ? kTransparent : kOpaque;
    if (std::strstr(t, "plus"))
        style |= kAlwaysPlus;
    else if (std::strstr(t, "minus"))
        style |= kAlwaysMinus;
    return style;
}

bool UExpansionBox::showsPlus() const
{
    if (m_boxStyle & kAlwaysPlus)
        return true;
    if (m_boxStyle & kAlwaysMinus)
        return false;
    return getValue() <= getMin();
}

void UExpansionBox::draw(UDrawPort& port, const platform::Rect& update)
{
    (void)update;
    const int32_t side = expansionBoxSize();
    const int32_t left = (getWidth() - side) / 2;
    const int32_t top = (getHeight() - side) / 2;
    const platform::Rect box{left, top, side, side};
    if (m_boxStyle & kTransparent) {
        (void)UScheme::currentScheme().drawElement(port, box, UScheme::kElementSunkenFrameNotched, nullptr);
    } else {
        port.setPen(m_penColor ? UPen(*m_penColor) : UPen(0));
        port.setFill(m_backColor ? UBrush(*m_backColor) : UBrush(1));
        port.fillRect(box);
        port.frameRect(box);
    }
    drawExpansionSign(port, box, showsPlus());
}

void UExpansionBox::drawExpansionSign(UDrawPort& port, const platform::Rect& box, bool plus)
{
    port.setPen(m_penColor ? UPen(*m_penColor) : UPen(0));
    const int32_t right = box.x + box.width;
    const int32_t bottom = box.y + box.height;
    const int32_t h = box.width / 2;
    port.moveTo({box.x + 2, box.y + h});
    port.lineTo({right - 3, box.y + h});
    if (plus) {
        port.moveTo({box.x + h, box.y + 2});
        port.lineTo({box.x + h, bottom - 3});
    }
}

UView* createExpansionBox(const URect& frame, const UIDescriptionNode& node, IController* controller)
{
    UValue* value = findDescriptionValue(node.getAttribute("name"), controller);
    const uint32_t style = UExpansionBox::boxStyleFromText(node.getAttribute("boxStyle").c_str());
    auto* box = new UExpansionBox(frame, value, style, USwitchBase::kActOnMouseDown);
    if (value)
        value->releaseReference();
    if (!(style & UExpansionBox::kTransparent) && !node.getAttribute("backCol").empty())
        box->setBackColor(UColor::UColorNamed(node.getAttribute("backCol").c_str(), 1));
    if (!node.getAttribute("penCol").empty())
        box->setPenColor(UColor::UColorNamed(node.getAttribute("penCol").c_str(), 0));
    return box;
}

bool registerExpansionBox()
{
    registerDescriptionView("ExpansionBox", &createExpansionBox);
    return true;
}
