#include "ui/menu/umenubar.h"

#include <cctype>

#include "foundation/message/fmessage.h"
#include "foundation/object/cmclassinfo.h"
#include "ui/menu/umenu.h"

CM_REGISTER_CLASS(UMenuBar, 0)

UMenuBar::~UMenuBar()
{
    for (UMenu* menu : m_menus)
        menu->releaseReference();
}

void UMenuBar::addMenu(UMenu* menu)
{
    if (menu)
        m_menus.push_back(menu);
}

UMenu* UMenuBar::menuAt(int32_t index) const
{
    return index < 0 || index >= countMenus() ? nullptr : m_menus[static_cast<size_t>(index)];
}

bool UMenuBar::handleShortcut(const UKey& key)
{
    // Shortcuts name letters and digits by their upper-case character, other keys by their index.
    int32_t code = key.keyIndex >= UKeyCode::kDigit0 ? key.keyIndex - 80 : key.keyIndex;
    if (code == 0)
        code = key.character >= 'a' && key.character <= 'z' ? key.character - 'a' + 'A' : key.character;
    for (UMenu* menu : m_menus) {
        const UMenu::Item* item = menu->findShortcut(code, key.modifiers & 7u);
        if (!item || !item->target)
            continue;
        FMessage message("MenuSelect");
        message.setInt64Arg("Tag", item->tag);
        (void)item->target->notify(message);
        return true;
    }
    return false;
}

void UMenuBar::update()
{
    m_updateQueued = false;
    ++m_updates;
}
