#include "ui/control/uradiogroupcontrol.h"

#include "files/image/ubitmap.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/fstring.h"
#include "foundation/value/uintvalue.h"
#include "foundation/value/ustringlistvalue.h"
#include "foundation/value/uvalue.h"
#include "ui/control/uradiobutton.h"
#include "ui/control/uradiogroup.h"
#include "ui/control/uswitch.h"

CM_REGISTER_CLASS(URadioGroupControl, 0)

namespace radiogroupcontrol_detail {

UValue* orIntValue(UValue* value)
{
    return value ? value : new UIntValue(0, 1);
}

} // namespace radiogroupcontrol_detail

URadioGroupControl::URadioGroupControl() = default;

URadioGroupControl::URadioGroupControl(UValue* value) : UControl(URect(), nullptr, value)
{
    if (!value) {
        // The control holds the only reference to a value of its own.
        setValueObject(radiogroupcontrol_detail::orIntValue(nullptr));
        getValueObject()->releaseReference();
    }
}

URadioGroupControl::URadioGroupControl(const URect& frame, int16_t layout, UValue* value,
                                       const std::vector<UBitmap*>& bitmaps)
    : UControl(frame, nullptr, value), m_layout(layout)
{
    for (UBitmap* bitmap : bitmaps)
        m_bitmaps.push_back(Orvantide::IPtr<UBitmap>::share(bitmap));
    if (!value) {
        setValueObject(new UStringListValue);
        getValueObject()->releaseReference();
        return;
    }
    UValue* group = getValueObject();
    const int32_t previous = group->getValue();
    const int32_t count = group->getMax() + 1;
    if (count <= 0 || count > 4096)
        return;
    const bool sideBySide = (m_layout & kSideBySide) != 0;
    const int32_t cellWidth = sideBySide ? frame.getWidth() / count : frame.getWidth();
    const int32_t cellHeight = sideBySide ? frame.getHeight() : frame.getHeight() / count;
    for (int32_t i = 0; i < count; ++i) {
        const URect cell = sideBySide ? URect(i * cellWidth, 0, (i + 1) * cellWidth, cellHeight)
                                      : URect(0, i * cellHeight, cellWidth, (i + 1) * cellHeight);
        group->setValue(i);
        Orvantide::String text;
        group->toString(text);
        auto* own = new UValue;
        UControl* button = nullptr;
        if (static_cast<size_t>(i) < m_bitmaps.size()) {
            button = new USwitch(cell, own, m_bitmaps[static_cast<size_t>(i)].get(), USwitchBase::kToggle);
        } else {
            button = new URadioButton(cell, own, text.getText());
            // The cell decides the button's size, not its title.
            (void)button->setFrame(cell, false);
        }
        own->releaseReference();
        button->getValueObject()->addDependent(this);
        (void)addView(button);
    }
    group->setValue(previous);
}

URadioGroupControl::~URadioGroupControl()
{
    for (UView* view : subviews())
        if (view->isA("UControl"))
            static_cast<UControl*>(view)->getValueObject()->removeDependent(this);
}

int32_t URadioGroupControl::indexOfButtonValue(const CmObject* value) const
{
    int32_t index = 0;
    for (UView* view : subviews()) {
        if (!view->isA("UControl"))
            continue;
        if (static_cast<CmObject*>(static_cast<UControl*>(view)->getValueObject()) == value)
            return index;
        ++index;
    }
    return -1;
}

void URadioGroupControl::update(CmObject* sender, int32_t message)
{
    UValue* group = getValueObject();
    if (sender == group) {
        if (message == UValue::kMessageDestroyed) {
            UControl::update(sender, message);
            return;
        }
        if (message != UValue::kMessageChanged)
            return;
        if (UControl* button = findNthControl(*this, group->getValue())) {
            UValue* value = button->getValueObject();
            if (value->getValue() == value->getMin()) {
                value->beginEdit();
                value->setValueAndSend(value->getMax());
                value->endEdit();
            }
        }
        UControl::update(sender, message);
        return;
    }
    const int32_t index = indexOfButtonValue(sender);
    if (index < 0)
        return;
    UControl* button = findNthControl(*this, index);
    if (message == UValue::kMessageDestroyed) {
        sender->removeDependent(this);
        if (removeView(button))
            button->releaseReference();
        return;
    }
    UValue* value = button->getValueObject();
    if (message != UValue::kMessageChanged || value->getValue() <= value->getMin())
        return;
    int32_t i = 0;
    for (UView* view : subviews()) {
        if (!view->isA("UControl"))
            continue;
        if (i++ != index)
            static_cast<UControl*>(view)->setValue(static_cast<UControl*>(view)->getMin());
    }
    if (group->getValue() != index) {
        group->beginEdit();
        group->setValueAndSend(index);
        group->endEdit();
    }
}
