#include "ui/control/uradiogroup.h"

#include <algorithm>

#include "foundation/object/cmclassinfo.h"
#include "foundation/value/uvalue.h"

CM_REGISTER_CLASS(URadioGroup, 0)

URadioGroup::URadioGroup(const URect& frame, const char* title, UValue* selection, int32_t groupOptions)
    : UControl(frame, title, selection), m_groupOptions(groupOptions)
{
    UValue* value = getValueObject();
    if (!value->getTarget() && !(m_groupOptions & kFixMaximumOnAttach))
        value->setMax(0);
}

URadioGroup::~URadioGroup()
{
    for (UValue* member : m_members) {
        member->removeDependent(this);
        member->releaseReference();
    }
}

UValue* URadioGroup::getMember(int32_t index) const
{
    return index >= 0 && index < countMembers() ? m_members[static_cast<size_t>(index)] : nullptr;
}

int32_t URadioGroup::indexOfMember(const UValue* value) const
{
    const auto found = std::find(m_members.begin(), m_members.end(), value);
    return found == m_members.end() ? -1 : static_cast<int32_t>(found - m_members.begin());
}

bool URadioGroup::addView(UView* view)
{
    if (view && view->isA("UControl")) {
        UValue* member = static_cast<UControl*>(view)->getValueObject();
        if (member && indexOfMember(member) < 0) {
            member->addReference();
            member->addDependent(this);
            m_members.push_back(member);
            const int32_t index = countMembers() - 1;
            UValue* selection = getValueObject();
            if (!(m_groupOptions & kFixMaximumOnAttach) && selection->getMax() < index)
                selection->setMax(index);
            if (selection->getTarget())
                member->setValue(index == selection->getValue() ? member->getMax() : member->getMin());
            else if (member->getValue() != member->getMin())
                selection->setValue(index);
            if (!selection->isEnabled())
                member->setEnabled(false);
        }
    }
    return UControl::addView(view);
}

void URadioGroup::attached(UView* to)
{
    if (m_groupOptions & kFixMaximumOnAttach)
        getValueObject()->setMax(countMembers() - 1);
    UControl::attached(to);
}

void URadioGroup::update(CmObject* sender, int32_t message)
{
    UValue* selection = getValueObject();
    int32_t index = -1;
    for (int32_t i = 0; i < countMembers() && sender != selection; ++i)
        if (static_cast<CmObject*>(m_members[static_cast<size_t>(i)]) == sender)
            index = i;
    if (index >= 0) {
        UValue* member = m_members[static_cast<size_t>(index)];
        if (message == UValue::kMessageDestroyed || member->getValue() == member->getMin())
            return;
        for (UValue* other : m_members)
            if (other != member)
                other->setValue(other->getMin());
        if (selection->getValue() != index) {
            selection->beginEdit();
            selection->setValueAndSend(index);
            selection->endEdit();
        }
        return;
    }
    if (sender != selection || message != UValue::kMessageChanged) {
        UControl::update(sender, message);
        return;
    }
    const int32_t chosen = selection->getValue();
    for (int32_t i = 0; i < countMembers(); ++i) {
        UValue* member = m_members[static_cast<size_t>(i)];
        if (i != chosen) {
            member->setValue(member->getMin());
        } else if (member->getValue() != member->getMax() && member->isEnabled()) {
            member->beginEdit();
            member->setValueAndSend(member->getMax());
            member->endEdit();
        }
    }
    const bool enabled = selection->isEnabled();
    if (enabled != UView::isEnabled()) {
        UView::setEnabled(enabled);
        for (UValue* member : m_members)
            member->setEnabled(enabled);
        if (!enabled && hasFocus())
            host()->setFocusView(nullptr);
    }
}

UControl* findNthControl(const UView& parent, int32_t n)
{
    if (n < 0)
        return nullptr;
    for (UView* view : parent.subviews())
        if (view->isA("UControl") && n-- == 0)
            return static_cast<UControl*>(view);
    return nullptr;
}

UControl* findControlByTag(const UView& parent, int32_t tag)
{
    for (UView* view : parent.subviews())
        if (view->isA("UControl") && static_cast<UControl*>(view)->getTag() == tag)
            return static_cast<UControl*>(view);
    return nullptr;
}
