#include "ui/control/ucheckbox.h"

#include <cmath>

#include "files/image/ubitmap.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/value/uvalue.h"
#include "ui/control/uradiobutton.h"
#include "ui/draw/udrawdevice.h"
#include "ui/draw/uiwizard.h"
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

USchemeCheckBox::USchemeCheckBox(const URect& frame, UValue* value, const char* title)
    : UCheckBoxBase(frame, value, title)
{
}

void USchemeCheckBox::drawMark(UDrawDevice& port)
{
    UScheme& scheme = getScheme();
    const platform::Rect box = markBox();
    scheme.drawElement(port, box, isHighlighted() ? UScheme::kElementDialogField : UScheme::kElementDataField,
                       nullptr);
    if (isOn())
        scheme.drawCheckMark(port, {box.x + 3, box.y + 3, box.width - 6, box.height - 6},
                             scheme.getColor(checkbox_detail::kTickPen));
}

UBitmapCheckBox::UBitmapCheckBox(const URect& frame, UValue* value, const char* title, UBitmap* bitmap)
    : UCheckBoxBase(frame, value, title), m_bitmap(bitmap)
{
    if (m_bitmap)
        m_bitmap->addReference();
    sizeToFit(0, 0);
}

UBitmapCheckBox::~UBitmapCheckBox()
{
    if (m_bitmap)
        m_bitmap->releaseReference();
}

int32_t UBitmapCheckBox::getMarkSize() const
{
    return m_bitmap ? m_bitmap->getWidth() : 0;
}

int32_t UBitmapCheckBox::currentState() const
{
    const bool on = isOn();
    if (!getValueObject()->isEnabled())
        return on ? 5 : 2;
    if (on)
        return isPressed() ? 4 : 3;
    return isPressed() ? 1 : 0;
}

void UBitmapCheckBox::drawMark(UDrawDevice& port)
{
    if (!m_bitmap)
        return;
    const int32_t width = m_bitmap->getWidth();
    const int32_t height = m_bitmap->getHeight() / 6;
    if (width <= 0 || height <= 0)
        return;
    const int32_t top = (getHeight() - height) / 2;
    port.drawBitmap(m_bitmap, {0, currentState() * height, width, height}, {0, top, width, height},
                    UBitmap::kModeNormal);
}

UBitmapRadioButton::UBitmapRadioButton(const URect& frame, UValue* value, const char* title, UBitmap* bitmap)
    : UBitmapCheckBox(frame, value, title, bitmap)
{
    setOptions(getOptions() | kRadio);
}

UCheckBoxBase* makeSchemeCheckBox(const URect& frame, UValue* value, const char* title, bool radio)
{
    UBitmap* bitmap = nullptr;
    if (UIWizard* wizard = UIWizard::instance())
        if (USkinDescription* skin = wizard->getDescription())
            bitmap = skin->getBitmap(radio ? "bmRadioButton" : "bmCheckBox", false);
    if (bitmap) {
        if (radio)
            return new UBitmapRadioButton(frame, value, title, bitmap);
        return new UBitmapCheckBox(frame, value, title, bitmap);
    }
    if (radio)
        return new URadioButton(frame, value, title);
    return new UCheckBox(frame, value, title);
}
