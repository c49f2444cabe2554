#include "foundation/value/uradiovaluegroup.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "foundation/object/cmclassinfo.h"
#include "foundation/value/uvalue.h"

CM_REGISTER_CLASS(URadioValueGroup, 0)

URadioValueGroup::URadioValueGroup() : m_index(new UStringListValue)
{
    m_index->setTarget(this, kIndexTag, false);
}

URadioValueGroup::URadioValueGroup(const URadioValueGroup& other)
    : CmObject(other), IController(other), m_members(other.m_members), m_index(other.m_index)
{
    for (UValue* member : m_members) {
        member->addReference();
        member->addDependent(this);
    }
    m_index->addReference();
}

URadioValueGroup::~URadioValueGroup()
{
    for (UValue* member : m_members) {
        member->removeDependent(this);
        member->releaseReference();
    }
    if (m_index->getTarget() == this)
        m_index->setTarget(nullptr, kIndexTag, false);
    m_index->releaseReference();
}

void URadioValueGroup::addValue(UValue* value, const char* name)
{
    if (!value)
        return;
    value->addReference();
    value->addDependent(this);
    m_members.push_back(value);
    const std::string item = name && *name ? std::string(name) : std::to_string(m_members.size() - 1);
    m_index->addItem(item.c_str());
}

UValue* URadioValueGroup::getValue(int32_t index) const
{
    return index >= 0 && index < countValues() ? m_members[static_cast<size_t>(index)] : nullptr;
}

UValue* URadioValueGroup::findValue(const char* name)
{
    if (!name || !*name)
        return nullptr;
    if (std::string_view(name) == "index")
        return m_index;
    int64_t n = 0;
    for (const char* c = name; *c; ++c) {
        if (*c < '0' || *c > '9' || n > countValues())
            return nullptr;
        n = n * 10 + (*c - '0');
    }
    return n < countValues() ? getValue(static_cast<int32_t>(n)) : nullptr;
}

void URadioValueGroup::update(CmObject* sender, int32_t message)
{
    if (message != UValue::kMessageChanged)
        return;
    if (sender == m_index) {
        if (UValue* member = getValue(m_index->getValue())) {
            member->beginEdit();
            member->setValueAndSend(member->getMax());
            member->endEdit();
        }
        return;
    }
    const auto found = std::find(m_members.begin(), m_members.end(), sender);
    if (found == m_members.end())
        return;
    UValue* changed = *found;
    if (changed->getValue() == changed->getMin())
        return;
    for (UValue* other : m_members)
        if (other != changed)
            other->setValue(other->getMin());
    m_index->setValue(static_cast<int32_t>(found - m_members.begin()));
}
