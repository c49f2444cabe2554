#include "ui/menu/umenu.h"

#include "foundation/object/cmclassinfo.h"

CM_REGISTER_CLASS(UMenu, 0)

UMenu::Item& UMenu::addItem(int32_t tag, const char* text, int32_t keyCode, uint32_t modifiers, CmObject* target)
{
    Item item;
    item.tag = tag;
    item.text = text ? text : "";
    item.keyCode = keyCode;
    item.modifiers = modifiers;
    item.target = target;
    m_items.push_back(std::move(item));
    return m_items.back();
}

void UMenu::addSeparator()
{
    addItem(0, "~-~", 0, 0, nullptr);
}

UMenu::Item* UMenu::findItem(int32_t tag)
{
    for (Item& item : m_items)
        if (!item.isSeparator() && item.tag == tag)
            return &item;
    return nullptr;
}

const UMenu::Item* UMenu::findShortcut(int32_t keyCode, uint32_t modifiers) const
{
    if (keyCode == 0)
        return nullptr;
    for (const Item& item : m_items)
        if (item.keyCode == keyCode && item.modifiers == modifiers)
            return &item;
    return nullptr;
}
