// The component faces of menu items and menus, command items of the key-command table, and the host
// classes that make items and menus for components.

#include <vector>

#include "foundation/object/fhostclasses.h"
#include "project/gcommand.h"
#include "project/gcommandmanager.h"
#include "project/gkeycommand.h"
#include "ui/menu/umenu.h"
#include "ui/menu/upluginmenutarget.h"

using Orvantide::kInvalidArgument;
using Orvantide::kResultFalse;
using Orvantide::kResultOk;
using Orvantide::tresult;

namespace umenuinterfaces_detail {

Orvantide::FUnknown* createMenuItemForComponent()
{
    return (new UCommandMenuItem)->getItemInterface();
}

Orvantide::FUnknown* createMenuForComponent()
{
    return (new UMenu)->getMenuInterface();
}

void registerMenuHostClasses()
{
    (void)registerHostClass(FUID(Orvantide::IMenuItem::iid), &createMenuItemForComponent);
    (void)registerHostClass(FUID(Orvantide::IMenu::iid), &createMenuForComponent);
}

const int32_t s_menuHostClasses = registerStartupFunction(0, &registerMenuHostClasses);

Orvantide::IMenuItem* faceOf(UMenuItem* item)
{
    return item ? item->getItemInterface() : nullptr;
}

} // namespace umenuinterfaces_detail

using umenuinterfaces_detail::faceOf;

// --- UMenuItem

UMenuItem* UMenuItem::fromInterface(Orvantide::FUnknown* unknown)
{
    return castTo<UMenuItem>(cmObjectOf(unknown));
}

tresult UMenuItem::queryInterface(const Orvantide::TUID iid, void** obj)
{
    if (Orvantide::offerInterface(iid, obj, this, {{Orvantide::IMenuItem::iid, &m_itemFace}}))
        return kResultOk;
    return FMenuEntry::queryInterface(iid, obj);
}

int32_t UMenuItem::ItemFace::getType()
{
    if (m_item.getSubmenu())
        return kSubmenu;
    return m_item.isSeparator() ? kSeparator : kLeaf;
}

tresult UMenuItem::ItemFace::setTitle(const char* title)
{
    if (!title)
        return kInvalidArgument;
    m_item.setTitle(title);
    return kResultOk;
}

Orvantide::IMenu* UMenuItem::ItemFace::getParentMenu()
{
    UMenu* menu = m_item.parentMenu();
    return menu ? menu->getMenuInterface() : nullptr;
}

int32_t UMenuItem::ItemFace::getState()
{
    return (m_item.isEnabled() ? kStateEnabled : 0) | (m_item.isChecked() ? kStateChecked : 0);
}

tresult UMenuItem::ItemFace::setState(int32_t state)
{
    const bool enabled = (state & kStateEnabled) != 0;
    const bool checked = (state & kStateChecked) != 0;
    if (enabled != m_item.isEnabled())
        m_item.setEnabled(enabled);
    if (checked != m_item.isChecked())
        m_item.setChecked(checked);
    return kResultOk;
}

tresult UMenuItem::ItemFace::setTag(int32_t tag)
{
    auto* command = castTo<UCommandMenuItem>(&m_item);
    if (!command)
        return kResultFalse;
    command->setTag(tag);
    return kResultOk;
}

tresult UMenuItem::ItemFace::setTarget(Orvantide::IMenuTarget* target)
{
    CmObject* wrapped = target ? new UPluginMenuTarget(target) : nullptr;
    if (m_item.setTarget(wrapped, true))
        return kResultOk;
    if (wrapped)
        wrapped->releaseReference();
    return kResultFalse;
}

Orvantide::IMenuTarget* UMenuItem::ItemFace::getTarget()
{
    auto* wrapped = castTo<UPluginMenuTarget>(m_item.getTarget());
    return wrapped ? wrapped->getTarget() : nullptr;
}

// --- UMenu

tresult UMenu::queryInterface(const Orvantide::TUID iid, void** obj)
{
    if (Orvantide::offerInterface(iid, obj, this,
                                  {{Orvantide::IMenu::iid, &m_menuFace}, {Orvantide::IMenuPopup::iid, &m_popupFace}}))
        return kResultOk;
    return UMenuItem::queryInterface(iid, obj);
}

UCommandMenuItem* UMenu::addCommandItem(const char* category, const char* action, const char* title, int32_t tag,
                                        UBitmap* icon, int32_t index)
{
    if (!category || !*category || !action || !*action)
        return nullptr;
    GCommandManager& manager = GCommandManager::instance();
    GCommand* command = manager.findOrCreateCommand(category, action, nullptr);
    if (!command)
        return nullptr;
    // The program's commands have no hidden state of their own: their items keep their visibility.
    auto* item = new UCommandMenuItem(title ? title : command->getTitle().getText(), tag, nullptr, icon,
                                      kVisibilityFixed);
    // The item holds its command, so that a command taken out of the table never leaves it
    // pointing nowhere.
    command->addReference();
    (void)item->setTarget(command, true);
    std::vector<GKeyCommand*> keys;
    if (manager.findKeysOfCommand(category, action, keys) && !keys.empty()) {
        UKeyCode key = keys.back()->getKeyCode();
        if (key.character >= 'a' && key.character <= 'z')
            key.character = static_cast<uint8_t>(key.character - 'a' + 'A');
        item->setKeyCommand(key);
    }
    if (!insertItem(item, index)) {
        item->releaseReference();
        return nullptr;
    }
    return item;
}

tresult UMenu::MenuFace::insertItem(Orvantide::IMenuItem* item, int32_t index)
{
    if (!item) {
        auto* separator = new UCommandMenuItem("~-~");
        if (m_menu.insertItem(separator, index))
            return kResultOk;
        separator->releaseReference();
        return kResultFalse;
    }
    UMenuItem* own = UMenuItem::fromInterface(item);
    if (!own || own->getParent())
        return kInvalidArgument;
    own->addReference();
    if (m_menu.insertItem(own, index))
        return kResultOk;
    own->releaseReference();
    return kInvalidArgument;
}

Orvantide::IMenuItem* UMenu::MenuFace::addCommandItem(const char* category, const char* action, int32_t index)
{
    return faceOf(m_menu.addCommandItem(category, action, nullptr, 0, nullptr, index));
}

tresult UMenu::MenuFace::removeItem(Orvantide::IMenuItem* item)
{
    UMenuItem* own = UMenuItem::fromInterface(item);
    if (!own || m_menu.indexOf(own) < 0)
        return kInvalidArgument;
    (void)m_menu.removeItem(own);
    return kResultOk;
}

tresult UMenu::MenuFace::removeAllItems()
{
    m_menu.removeAllItems();
    return kResultOk;
}

Orvantide::IMenuItem* UMenu::MenuFace::findItemByTag(int32_t tag)
{
    return faceOf(m_menu.findItemByTag(tag));
}

Orvantide::IMenuItem* UMenu::MenuFace::getItemAt(int32_t index)
{
    return faceOf(m_menu.getItem(index));
}

Orvantide::IMenuItem* UMenu::MenuFace::getLeafAt(int32_t index)
{
    return faceOf(m_menu.leafAt(index));
}

int32_t UMenu::MenuFace::getLeafIndex(Orvantide::IMenuItem* item)
{
    UMenuItem* own = UMenuItem::fromInterface(item);
    return own ? m_menu.leafIndex(own) : -1;
}

tresult UMenu::PopupFace::popup(int32_t x, int32_t y, int32_t checkIndex, int32_t* outTag, int32_t tagToOpen)
{
    return m_menu.popup(platform::Point{x, y}, checkIndex, outTag, tagToOpen, nullptr) >= 0 ? kResultOk
                                                                                          : kResultFalse;
}
