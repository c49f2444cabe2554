#include "ui/text/ucommandcontainer.h"

#include "foundation/object/cmclassinfo.h"
#include "foundation/value/uvalue.h"
#include "project/gcommand.h"
#include "project/gcommandmanager.h"
#include "ui/control/ucontrol.h"

CM_CLASS_WITHOUT_RECORD(UCommandEntry)
CM_REGISTER_CLASS(UCommandContainer, 0)

namespace commandcontainer_detail {

bool sameText(const FString& a, const char* b)
{
    return a.compare(b ? b : "", Orvantide::kCompareByDefault) == 0;
}

} // namespace commandcontainer_detail

UCommandEntry::UCommandEntry(UValue* value, const char* category, const char* name, int32_t flags)
    : m_category(category), m_name(name), m_value(value), m_flags(flags)
{
    if (m_value) {
        m_value->addReference();
        if (CmObject* target = m_value->getTarget(); target && target->isA("GCommand")) {
            const auto* command = static_cast<const GCommand*>(target);
            m_category = command->getCategory();
            m_name = command->getName();
            m_flags |= kTriggersCommand;
        }
    }
}

UCommandEntry::~UCommandEntry()
{
    if (m_value)
        m_value->releaseReference();
}

void UCommandContainer::add(UValue* value, const char* category, const char* name, int32_t flags)
{
    m_entries.push_back(Orvantide::IPtr<UCommandEntry>::adopt(new UCommandEntry(value, category, name, flags)));
}

const UCommandEntry* UCommandContainer::findEntry(const char* category, const char* name) const
{
    for (const auto& entry : m_entries)
        if (commandcontainer_detail::sameText(entry->getCategory(), category) &&
            commandcontainer_detail::sameText(entry->getName(), name))
            return entry.get();
    return nullptr;
}

UValue* UCommandContainer::findByName(const char* category, const char* name, int32_t* flags)
{
    const UCommandEntry* entry = findEntry(category, name);
    if (flags)
        *flags = entry ? entry->getFlags() : 0;
    return entry ? entry->getValue() : nullptr;
}

bool UCommandContainer::findByValue(const UValue* value, Orvantide::String* category, Orvantide::String* name)
{
    for (const auto& entry : m_entries) {
        if (entry->getValue() != value)
            continue;
        if (category)
            *category = entry->getCategory();
        if (name)
            *name = entry->getName();
        return true;
    }
    return false;
}

bool UCommandContainer::stepCommand(const char* category, const char* name)
{
    int32_t flags = 0;
    UValue* value = findByName(category, name, &flags);
    if (!value || (flags & UCommandEntry::kTriggersCommand))
        return false;
    int32_t next = value->getValue() + 1;
    if (next > value->getMax())
        next = value->getMin();
    value->setValueAndSend(next);
    return true;
}

bool UCommandContainer::commandToolTipText(UControl* control, Orvantide::String* result)
{
    if (!control || !result)
        return false;
    FString category, name;
    if (!findByValue(control->getValueObject(), &category, &name))
        return false;
    GCommandManager* manager = GCommandManager::existing();
    if (!manager || !manager->findCommand(category.getText(), name.getText()))
        return false;
    std::string keys;
    if (!manager->getKeyText(category.getText(), name.getText(), keys))
        keys = "!";
    *result = (control->getTitle() + "    " + keys).c_str();
    return true;
}
