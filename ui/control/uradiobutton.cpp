#include "ui/control/uradiobutton.h"

#include "foundation/object/cmclassinfo.h"
#include "ui/draw/udrawdevice.h"
#include "ui/view/uscheme.h"

CM_REGISTER_CLASS(UCustomRadioButton, 0)
CM_REGISTER_CLASS(URadioButton, 0)

namespace radiobutton_detail {

constexpr int32_t kOutlinePen = 8;
constexpr int32_t kShadowPen = 7;
constexpr int32_t kFaceBrush = 12;
constexpr int32_t kDotBrush = 13;

} // namespace radiobutton_detail

UCustomRadioButton::UCustomRadioButton()
{
    setOptions(getOptions() | kRadio);
}

UCustomRadioButton::UCustomRadioButton(const URect& frame, UValue* value, const char* title)
    : UCheckBoxBase(frame, value, title)
{
    setOptions(getOptions() | kRadio);
}

void UCustomRadioButton::drawMark(UDrawDevice& port)
{
    UScheme& scheme = getScheme();
    const platform::Rect box = markBox();
    // Filled circles keep the pen as their outline.
    port.setFill(isHighlighted() ? getViewColor() : scheme.getBrush(radiobutton_detail::kFaceBrush));
    port.setPen(scheme.getPen(radiobutton_detail::kOutlinePen));
    port.fillEllipse(box);
    port.frameEllipse(box);

    // The shadow: the outline again, clipped to its lower right part within the current clip.
    platform::Rect saved;
    port.getClip(saved);
    const platform::Rect shadow = saved.intersected({box.x + 3, box.y + 3, box.width, box.height});
    if (!shadow.isEmpty() && port.clipRect(shadow)) {
        port.setPen(scheme.getPen(radiobutton_detail::kShadowPen));
        port.frameEllipse(box);
    }
    (void)port.clipRect(saved);

    if (!isOn())
        return;
    const platform::Rect dot{box.x + 4, box.y + 4, box.width - 8, box.height - 8};
    if (dot.width <= 0 || dot.height <= 0)
        return;
    port.setPen(scheme.getPen(radiobutton_detail::kOutlinePen));
    port.setFill(
        scheme.getBrush(isPressed() ? radiobutton_detail::kFaceBrush : radiobutton_detail::kDotBrush));
    port.fillEllipse(dot);
    port.frameEllipse(dot);
}

URadioButton::URadioButton(const URect& frame, UValue* value, const char* title)
    : UCustomRadioButton(frame, value, title)
{
    sizeToFit(0, 0);
}
