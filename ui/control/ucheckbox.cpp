#include "ui/control/ucheckbox.h"

#include <cmath>

#include "foundation/object/cmclassinfo.h"
#include "ui/draw/udrawdevice.h"
#include "ui/view/uscheme.h"

CM_REGISTER_CLASS(UCustomCheckBox, 0)
CM_REGISTER_CLASS(UCheckBox, 0)

namespace checkbox_detail {

constexpr int32_t kTickPen = 13;

int32_t roundHalfUp(double x)
{
    return static_cast<int32_t>(std::floor(x + 0.5));
}

} // namespace checkbox_detail

UCustomCheckBox::UCustomCheckBox(const URect& frame, UValue* value, const char* title)
    : UCheckBoxBase(frame, value, title)
{
}

void UCustomCheckBox::drawMark(UDrawDevice& port)
{
    UScheme& scheme = getScheme();
    const platform::Rect box = markBox();
    scheme.drawElement(port, box, isHighlighted() ? UScheme::kElementDialogField : UScheme::kElementDataField,
                       nullptr);
    if (!isOn())
        return;
    const int32_t left = box.x + 3;
    const int32_t top = box.y + 3;
    const int32_t right = box.right() - 3;
    const int32_t bottom = box.bottom() - 3;
    if (right <= left || bottom <= top)
        return;
    const int32_t x1 = checkbox_detail::roundHalfUp((3.0 * left + right) / 4.0);
    const int32_t ym = checkbox_detail::roundHalfUp((top + bottom - 4) / 2.0);
    port.setPen(scheme.getPen(checkbox_detail::kTickPen));
    for (int32_t k = 0; k < 3; ++k) {
        port.moveTo({right, top + k - 1});
        port.lineTo({x1, bottom - 3 + k});
        port.lineTo({left, ym + k});
    }
}

UCheckBox::UCheckBox(const URect& frame, UValue* value, const char* title)
    : UCustomCheckBox(frame, value, title)
{
    sizeToFit(0, 0);
}
