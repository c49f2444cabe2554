#include "ui/menu/umenu.h"

#include <strings.h>

#include <cctype>
#include <vector>

#include "files/image/ubitmap.h"
#include "foundation/message/fidset.h"
#include "foundation/message/fmessage.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/text/ftranslationtable.h"
#include "foundation/text/ulanguageinfo.h"
#include "ui/menu/imenuhost.h"
#include "ui/menu/usystemmenu.h"

CM_REGISTER_ABSTRACT_CLASS(UMenuItem, 0)
CM_REGISTER_CLASS(UCommandMenuItem, 0)
CM_REGISTER_CLASS(UMenu, 0)

namespace {

// The program-wide pool of command identifiers.
FIDSet& menuCommandIdPool()
{
    static FIDSet pool(100, 256);
    return pool;
}

IMenuDestroyListener* s_menuDestroyListener = nullptr;

bool menuIsDoubleByteLanguage()
{
    return ULanguageInfo::isDoubleByteLanguage(ULanguageInfo::getLanguage());
}

bool menuIsAlpha(uint8_t c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= 0xC0 && c != 0xD7 && c != 0xF7) || c == 0x8A ||
           c == 0x8C || c == 0x8E || c == 0x9A || c == 0x9C || c == 0x9E || c == 0x9F;
}

std::string menuCutTitle(const char* title)
{
    std::string text = title ? title : "";
    if (text.size() > UMenuItem::kMaxTitle)
        text = text.substr(0, 96) + "...";
    return text;
}

} // namespace

void setMenuDestroyListener(IMenuDestroyListener* listener)
{
    s_menuDestroyListener = listener;
}

// --- UMenuItem

UMenuItem::UMenuItem(const char* title, uint32_t flags, UBitmap* icon)
    : FMenuEntry(menuCutTitle(title).c_str(), flags | kEnabled), m_icon(icon)
{
    m_commandId = menuCommandIdPool().takeID();
    if (m_icon)
        m_icon->addReference();
}

UMenuItem::UMenuItem(const UMenuItem& other) : FMenuEntry(other), m_icon(other.m_icon)
{
    m_flags &= ~kInserted;
    m_commandId = menuCommandIdPool().takeID();
    if (m_icon)
        m_icon->addReference();
}

UMenuItem::~UMenuItem()
{
    menuCommandIdPool().releaseID(m_commandId);
    if (m_icon)
        m_icon->releaseReference();
}

void UMenuItem::setEnabled(bool enabled)
{
    if (!enabled && (m_flags & kStaysEnabled) && !(m_flags & kLocked))
        return;
    if (isEnabled() == enabled)
        return;
    setFlags(kEnabled, enabled);
    (void)update(kEnabledChanged);
}

void UMenuItem::setTitle(const char* title)
{
    const std::string text = menuCutTitle(title);
    if (text == m_title)
        return;
    m_title = text;
    (void)update(kTitleChanged);
}

void UMenuItem::setMnemonic(uint16_t mnemonic)
{
    if ((m_flags & kNoMnemonics) || mnemonic == m_mnemonic)
        return;
    m_mnemonic = mnemonic;
    (void)update(kMnemonicChanged);
}

void UMenuItem::setHidden(bool hide)
{
    if ((m_flags & kVisibilityFixed) || isHidden() == hide)
        return;
    setFlags(kHidden, hide);
    if (UMenu* menu = parentMenu())
        menu->showItem(this, !hide);
    else if (auto* bar = dynamic_cast<IMenuBarParent*>(m_parent); bar && getSubmenu())
        bar->showMenu(getSubmenu(), !hide);
}

bool UMenuItem::update(int32_t code)
{
    if (!isInserted())
        return true;
    if (UMenu* menu = parentMenu())
        return !menu->getSystemMenu() || menu->getSystemMenu()->updateItem(*this, code);
    if (auto* bar = dynamic_cast<IMenuBarParent*>(m_parent))
        return bar->updateItem(*this, code);
    return true;
}

int32_t UMenuItem::indexInParent() const
{
    const UMenu* menu = parentMenu();
    return menu ? menu->indexOf(this) : -1;
}

UMenu* UMenuItem::parentMenu() const
{
    return castTo<UMenu>(m_parent);
}

bool UMenuItem::parentSuppressesMnemonics() const
{
    const UMenu* menu = parentMenu();
    return menu && (menu->getFlags() & kNoMnemonics);
}

bool UMenuItem::getPath(std::string& path)
{
    std::vector<UMenuItem*> chain;
    UMenuItem* item = this;
    CmObject* top = nullptr;
    while (item) {
        chain.push_back(item);
        top = item->m_parent;
        item = item->parentMenu();
    }
    path = "/MainMenu";
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        UMenuItem* step = *it;
        if (step->m_name.empty()) {
            const char* key = findKey(step->m_title.c_str());
            step->m_name = key ? key : step->m_title;
        }
        path += '/';
        path += step->m_name;
    }
    return dynamic_cast<const IMenuBarParent*>(top) != nullptr;
}

std::string UMenuItem::getDisplayText() const
{
    std::string text;
    text.reserve(m_title.size() + 16);
    const bool marked = m_mnemonic != 0 && !parentSuppressesMnemonics();
    const bool doubleByte = marked && menuIsDoubleByteLanguage();
    size_t markAt = std::string::npos;
    if (marked && !doubleByte && m_mnemonic < 256)
        markAt = m_title.find(static_cast<char>(m_mnemonic));
    // A literal "&" is doubled, so that only the mnemonic is marked.
    for (size_t i = 0; i < m_title.size(); ++i) {
        if (i == markAt)
            text += '&';
        text += m_title[i];
        if (m_title[i] == '&')
            text += '&';
    }
    if (doubleByte) {
        text += "(&";
        text += static_cast<char>(m_mnemonic);
        text += ')';
    }
    UKeyCode key;
    if (getKeyCommand(key)) {
        text += '\t';
        text += key.toText();
    }
    return text;
}

// --- UCommandMenuItem

UCommandMenuItem::UCommandMenuItem(const char* title, int32_t tag, CmObject* target, UBitmap* icon, uint32_t flags)
    : UMenuItem(title, flags & ~kOwnsTarget, icon), m_target(target), m_tag(tag)
{
}

UCommandMenuItem::UCommandMenuItem(const UCommandMenuItem& other)
    : UMenuItem(other), m_target(other.m_target), m_tag(other.m_tag), m_keyCommand(other.m_keyCommand)
{
    if (m_target && (m_flags & kOwnsTarget))
        m_target->addReference();
}

UCommandMenuItem::~UCommandMenuItem()
{
    if (m_target && (m_flags & kOwnsTarget))
        m_target->releaseReference();
}

void UCommandMenuItem::setChecked(bool checked)
{
    if (isChecked() == checked)
        return;
    setFlags(kChecked, checked);
    (void)update(kCheckedChanged);
}

bool UCommandMenuItem::setTarget(CmObject* target, bool owned)
{
    if (m_target && (m_flags & kOwnsTarget) && m_target != target)
        m_target->releaseReference();
    m_target = target;
    setFlags(kOwnsTarget, owned && target);
    return true;
}

void UCommandMenuItem::setKeyCommand(const UKeyCode& key)
{
    if (key == m_keyCommand)
        return;
    m_keyCommand = key;
    (void)update(kKeyChanged);
}

bool UCommandMenuItem::getKeyCommand(UKeyCode& key) const
{
    if (m_keyCommand.character == 0 && m_keyCommand.keyIndex == 0)
        return false;
    key = m_keyCommand;
    return true;
}

bool UCommandMenuItem::canSelect()
{
    if (m_flags & kFixedState)
        return isEnabled();
    if (!m_target)
        return false;
    FMessage message("MenuCanSelect");
    message.setObjectArg("MenuItem", this);
    message.setInt64Arg("Tag", m_tag);
    const int32_t answer = m_target->notify(message);
    if (answer == 100)
        return isEnabled();
    return answer == 1;
}

bool UCommandMenuItem::select()
{
    if (m_target) {
        // The target may drop the menu that holds this item.
        addReference();
        FMessage message("MenuSelect");
        message.setObjectArg("MenuItem", this);
        message.setInt64Arg("Tag", m_tag);
        (void)m_target->notify(message);
        releaseReference();
    }
    return true;
}

// --- UMenu

UMenu::UMenu(const char* title, uint32_t flags, UBitmap* icon) : UMenuItem(title, flags, icon)
{
}

UMenu::UMenu(const char* title, const char* const* itemTitles, uint32_t flags) : UMenuItem(title, flags, nullptr)
{
    for (const char* const* t = itemTitles; t && *t; ++t)
        (void)addNewItem(*t);
}

UMenu::UMenu(const UMenu& other) : UMenuItem(other)
{
    for (FMenuEntry* entry : other.m_items.entries()) {
        auto* copy = castTo<UMenuItem>(entry->clone());
        if (copy && !insertItem(copy, -1))
            copy->releaseReference();
    }
}

UMenu::~UMenu()
{
    if (s_menuDestroyListener)
        s_menuDestroyListener->menuDestroyed(this);
    detach();
    for (FMenuEntry* entry : m_items.entries())
        static_cast<UMenuItem*>(entry)->setParent(nullptr);
    m_items.clear();
}

bool UMenu::isAncestorOf(const UMenuItem* item) const
{
    for (const UMenuItem* step = item; step; step = step->parentMenu())
        if (step == this)
            return true;
    return false;
}

int32_t UMenu::visiblePosition(const UMenuItem* item) const
{
    int32_t position = 0;
    for (FMenuEntry* entry : m_items.entries()) {
        if (entry == item)
            break;
        if (static_cast<UMenuItem*>(entry)->isInserted())
            ++position;
    }
    return position;
}

bool UMenu::insertIntoSystemMenu(UMenuItem& item)
{
    if (!m_systemMenu || !m_systemMenu->insertItem(item, visiblePosition(&item)))
        return false;
    item.setFlags(kInserted, true);
    return true;
}

UMenuItem* UMenu::insertItem(UMenuItem* item, int32_t index)
{
    // A menu never holds itself or a menu above it, and an item lies in one menu only.
    if (!item || item == this || item->getParent() ||
        (item->getSubmenu() && item->getSubmenu()->isAncestorOf(this)))
        return nullptr;
    if (UMenu* sub = item->getSubmenu())
        sub->setFlags(kNoMnemonics, (m_flags & kNoMnemonics) != 0);
    item->setParent(this);
    (void)m_items.insert(item, index);
    if (m_systemMenu && !item->isHidden()) {
        assignMnemonics();
        item->attach();
        (void)insertIntoSystemMenu(*item);
    }
    return item;
}

UCommandMenuItem* UMenu::insertNewItem(int32_t index, const char* title, int32_t tag, CmObject* target, UBitmap* icon,
                                       uint32_t flags)
{
    if (!title)
        return nullptr;
    auto* item = new UCommandMenuItem(title, tag, target, icon, flags);
    if (!insertItem(item, index)) {
        item->releaseReference();
        return nullptr;
    }
    return item;
}

bool UMenu::removeItem(UMenuItem* item)
{
    if (!item)
        return false;
    if (m_systemMenu && item->isInserted()) {
        (void)m_systemMenu->removeItem(*item);
        item->setFlags(kInserted, false);
        item->detach();
    }
    if (m_items.indexOf(item) >= 0) {
        item->setParent(nullptr);
        (void)m_items.remove(item);
    }
    return true;
}

void UMenu::removeAllItems()
{
    while (countItems() > 0)
        (void)removeItem(getItem(0));
}

void UMenu::showItem(UMenuItem* item, bool show)
{
    if (!m_systemMenu || !item)
        return;
    if (show && !item->isInserted()) {
        assignMnemonics();
        item->attach();
        (void)insertIntoSystemMenu(*item);
    } else if (!show && item->isInserted()) {
        (void)m_systemMenu->removeItem(*item);
        item->setFlags(kInserted, false);
        item->detach();
    }
}

void UMenu::attach()
{
    if (m_systemMenu)
        return;
    assignMnemonics();
    m_systemMenu = std::make_unique<USystemMenu>(false);
    for (FMenuEntry* entry : m_items.entries()) {
        auto* item = static_cast<UMenuItem*>(entry);
        if (item->isHidden())
            continue;
        item->attach();
        (void)insertIntoSystemMenu(*item);
    }
}

void UMenu::detach()
{
    if (!m_systemMenu)
        return;
    for (FMenuEntry* entry : m_items.entries()) {
        auto* item = static_cast<UMenuItem*>(entry);
        item->detach();
        item->setFlags(kInserted, false);
    }
    m_systemMenu.reset();
}

bool UMenu::canSelect()
{
    if (m_flags & kLocked)
        return false;
    if (m_flags & kFixedState)
        return isEnabled();
    for (FMenuEntry* entry : m_items.entries()) {
        auto* item = static_cast<UMenuItem*>(entry);
        if (item->canSelect())
            item->setEnabled(true);
        else if (!item->getSubmenu())
            item->setEnabled(false);
    }
    if (!dynamic_cast<IMenuBarParent*>(m_parent))
        setEnabled(countItems() > 0);
    return isEnabled();
}

void UMenu::tidy()
{
    if (m_flags & kNoTidy)
        return;
    for (FMenuEntry* entry : m_items.entries()) {
        auto* item = static_cast<UMenuItem*>(entry);
        UMenu* sub = item->getSubmenu();
        if (!sub || (sub->getFlags() & kNoTidy))
            continue;
        sub->tidy();
        if (sub->countVisible() == 0 && !(sub->getFlags() & (kVisibilityFixed | kHidden)))
            sub->setHidden(true);
    }
    UMenuItem* remembered = nullptr;
    for (FMenuEntry* entry : m_items.entries()) {
        auto* item = static_cast<UMenuItem*>(entry);
        if (item->isSeparator() && !(item->getFlags() & kVisibilityFixed)) {
            const bool afterItem = remembered && !remembered->isSeparator();
            if (item->isHidden() && afterItem)
                item->setHidden(false);
            else if (!item->isHidden() && !afterItem)
                item->setHidden(true);
        }
        if (!item->isHidden())
            remembered = item;
    }
    if (remembered && remembered->isSeparator())
        remembered->setHidden(true);
}

UMenuItem* UMenu::findItemByName(const char* name) const
{
    if (!name)
        return nullptr;
    for (FMenuEntry* entry : m_items.entries())
        if (strcasecmp(entry->getName().c_str(), name) == 0)
            return static_cast<UMenuItem*>(entry);
    return nullptr;
}

UMenuItem* UMenu::findItemByTitle(const char* title) const
{
    if (!title)
        return nullptr;
    for (FMenuEntry* entry : m_items.entries())
        if (entry->getTitle() == title)
            return static_cast<UMenuItem*>(entry);
    return nullptr;
}

UMenuItem* UMenu::findItemById(int32_t commandId) const
{
    for (FMenuEntry* entry : m_items.entries()) {
        auto* item = static_cast<UMenuItem*>(entry);
        if (item->getCommandId() == commandId)
            return item;
        if (UMenu* sub = item->getSubmenu())
            if (UMenuItem* found = sub->findItemById(commandId))
                return found;
    }
    return nullptr;
}

int32_t UMenu::countAll() const
{
    int32_t n = countItems();
    for (FMenuEntry* entry : m_items.entries())
        if (UMenu* sub = static_cast<UMenuItem*>(entry)->getSubmenu())
            n += sub->countAll();
    return n;
}

int32_t UMenu::countVisible() const
{
    int32_t n = 0;
    for (FMenuEntry* entry : m_items.entries()) {
        auto* item = static_cast<UMenuItem*>(entry);
        if (item->isHidden())
            continue;
        if (UMenu* sub = item->getSubmenu())
            n += sub->countVisible();
        else if (!item->isSeparator())
            ++n;
    }
    return n;
}

bool UMenu::handleKey(const UKeyCode& key)
{
    for (FMenuEntry* entry : m_items.entries()) {
        auto* item = static_cast<UMenuItem*>(entry);
        UKeyCode own;
        if (item->getKeyCommand(own)) {
            if (own.normalised() == key.normalised()) {
                (void)item->select();
                return true;
            }
        } else if (UMenu* sub = item->getSubmenu()) {
            if (sub->handleKey(key))
                return true;
        }
    }
    return false;
}

void UMenu::assignMnemonics()
{
    assignMenuMnemonics(m_items.entries());
}

void assignMenuMnemonics(const std::vector<FMenuEntry*>& items)
{
    bool used[256] = {};
    const bool doubleByte = menuIsDoubleByteLanguage();
    for (FMenuEntry* entry : items) {
        auto* item = static_cast<UMenuItem*>(entry);
        const char* source = item->getTitle().c_str();
        if (doubleByte)
            if (const char* key = findKey(source))
                source = key;
        uint16_t mnemonic = 0;
        for (const char* p = source; *p; ++p) {
            uint8_t c = static_cast<uint8_t>(*p);
            if (!menuIsAlpha(c))
                continue;
            if (doubleByte && c < 128)
                c = static_cast<uint8_t>(std::toupper(c));
            if (used[c])
                continue;
            used[c] = true;
            mnemonic = c;
            break;
        }
        item->setMnemonic(mnemonic);
    }
}

int32_t UMenu::popup(platform::Point screen, int32_t checkIndex, int32_t* outTag, int32_t tagToOpen, UMenuItem** outItem)
{
    if (countItems() == 0 || platform::MenuTracker::isTracking())
        return -1;
    if (checkIndex != -1)
        if (UMenuItem* item = getItem(checkIndex))
            item->setChecked(true);
    addReference();
    const bool wasBuilt = isBuilt();
    attach();
    if (tagToOpen != kNoTagToOpen) {
        UMenuItem* child = findItemByTag(tagToOpen);
        while (child && child != this) {
            UMenu* parent = child->parentMenu();
            if (parent && parent->getSystemMenu())
                parent->getSystemMenu()->setDefaultItem(parent->visiblePosition(child));
            child = parent;
        }
    }
    platform::MenuTrackOptions options;
    if (IMenuHost* host = IMenuHost::installed())
        options.secondaryButton = (host->display().mouseButtons() & 0x4u) != 0;
    const int32_t id = USystemMenu::track(m_systemMenu->list(), screen, options);
    UMenuItem* chosen = id == platform::kMenuNone ? nullptr : findItemById(id);
    int32_t answer = -1;
    if (chosen) {
        chosen->addReference();
        if (outTag)
            *outTag = chosen->getTag();
        answer = leafIndex(chosen);
        if (outItem)
            *outItem = chosen;
        else
            (void)chosen->select();
        chosen->releaseReference();
    }
    if (!wasBuilt)
        detach();
    else if (m_systemMenu)
        m_systemMenu->setDefaultItem(-1);
    releaseReference();
    return answer;
}
