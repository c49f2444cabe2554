#include "ui/composite/uextcustomviewsettings.h"

#include <algorithm>
#include <cctype>
#include <vector>
#include <cstring>

#include "foundation/archive/fattributes.h"
#include "foundation/graphics/upoint.h"
#include "foundation/message/fmessage.h"
#include "foundation/message/fmessenger.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/text/ftranslationtable.h"
#include "foundation/value/uvalue.h"
#include "project/gaction.h"
#include "project/gcommand.h"
#include "project/gcommandmanager.h"
#include "ui/composite/ubaseview.h"
#include "ui/composite/ucustomgroupview.h"
#include "ui/composite/ucustomsettingsitem.h"
#include "ui/composite/ucustomview.h"
#include "ui/composite/ufloatingitemcontroller.h"
#include "ui/window/ucontroller.h"
#include "ui/window/uwindow.h"
#include "ui/window/windowupdatelock.h"

CM_REGISTER_ABSTRACT_CLASS(UExtCustomViewSettings, 0)

UExtCustomViewSettings::UExtCustomViewSettings(const char* name, const char* title)
    : UCustomViewSettings(name, title)
{
    (void)m_groups.setOwnership(CmContainer::kOwned);
}

UExtCustomViewSettings::~UExtCustomViewSettings()
{
    // Floating controllers close their windows.
    CmObject::changed(kDestroyed);
    if (m_commandHandler)
        if (GCommandManager* manager = GCommandManager::existing())
            manager->removeHandler(this);
    if (FMessenger* messenger = FMessenger::instance())
        messenger->cancelPosted(static_cast<CmObject*>(this));
    for (const CmLinkedList* list : {&m_items, &m_variants})
        for (int32_t i = 0; i < list->count(); ++i)
            if (UExtCustomSettingsItem* item = extItemAt(*list, i))
                item->getVisibilityValue()->setTarget(nullptr, 0, false);
}

UExtCustomSettingsItem* UExtCustomViewSettings::extItemAt(const CmLinkedList& list, int32_t index) const
{
    return castTo<UExtCustomSettingsItem>(list.at(index));
}

UValue* UExtCustomViewSettings::connectVisibilityValue(UExtCustomSettingsItem& item)
{
    UValue* value = item.getVisibilityValue();
    if (value->getTarget() != this || value->getTag() != kVisibilityTag)
        value->setTarget(this, kVisibilityTag, false);
    return value;
}

void UExtCustomViewSettings::syncItemValues()
{
    for (int32_t i = 0; i < m_items.count(); ++i) {
        UExtCustomSettingsItem* item = extItemAt(m_items, i);
        if (!item)
            continue;
        UValue* value = item->getVisibilityValue();
        value->setValue(!item->isHidden() && item->getView() ? 1 : 0);
        value->setEnabled(!item->isFixed() && isItemAvailable(*item));
    }
    for (int32_t i = 0; i < m_variants.count(); ++i)
        if (UExtCustomSettingsItem* variant = extItemAt(m_variants, i))
            variant->getVisibilityValue()->setValue(i == getCurrentVariant() ? 1 : 0);
}

void UExtCustomViewSettings::floatItem(UExtCustomSettingsItem* item, bool show)
{
    if (!item)
        return;
    if (!show) {
        if (auto* view = castTo<UBaseView>(item->getView()))
            (void)view->closeWindow();
        return;
    }
    auto controller = Orvantide::IPtr<UFloatingItemController>::adopt(new UFloatingItemController(this));
    UView* built = createItemView(*item, controller.get());
    auto* view = castTo<UBaseView>(built);
    if (!view) {
        // Only a base view can have a window of its own.
        if (built)
            (void)built->releaseReference();
        return;
    }
    view->setName((getName() + "\\" + item->getName() + "\\Floating").c_str());
    // A floating window keeps its place, and its size when that is stored.
    uint32_t style = view->getStyle() == 0 ? 210 : view->getStyle();
    style |= UWindow::kStyleStoreLocation;
    if (style & UWindow::kStyleSizeStored)
        style |= UWindow::kStyleStoreSize;
    view->setStyle(style);
    if (view->getTitle().empty()) {
        std::string title = UFloatingItemController::applicationTitle();
        if (!item->getTitle().empty())
            title += " - " + item->getTitle();
        view->setTitle(title.c_str());
    }
    const URect frame = view->getFrame();
    const bool atOrigin = frame.left == 0 && frame.top == 0;
    if (!atOrigin)
        view->setWindowPosition(platform::Point{frame.left, frame.top});
    if (!view->getController())
        view->setController(controller.get());
    const bool opened = view->setWindowMode(4, atOrigin, true) != nullptr;
    // The window keeps the view; ours goes either way.
    (void)view->releaseReference();
    if (!opened)
        return;
    item->setHidden(false);
    item->setView(view);
    itemViewsBuilt();
}

void UExtCustomViewSettings::closeFloatingWindows()
{
    for (int32_t i = 0; i < m_items.count(); ++i) {
        UExtCustomSettingsItem* item = extItemAt(m_items, i);
        if (item && (item->getFlags() & UCustomSettingsItem::kFloating) && item->getView())
            floatItem(item, false);
    }
}

void UExtCustomViewSettings::itemViewCreated(UCustomSettingsItem& item, UView* view)
{
    if (auto* ext = castTo<UExtCustomSettingsItem>(&item))
        ext->setView(view);
}

bool UExtCustomViewSettings::prepare()
{
    if (!(getFlags() & kRegisterCommands) || m_commandCategory.empty())
        return true;
    GCommandManager& manager = GCommandManager::instance();
    bool any = false;
    for (int32_t i = 0; i < m_items.count(); ++i) {
        UExtCustomSettingsItem* item = extItemAt(m_items, i);
        if (!item || item->getCommandName().empty())
            continue;
        any = true;
        GCommand* command = manager.findOrCreateCommand(m_commandCategory.c_str(), item->getCommandName().c_str(),
                                                        translateText(item->getCommandName().c_str()));
        const UKeyCode& key = item->getKeyCode();
        if (!command || (key.character == 0 && key.keyIndex == 0))
            continue;
        bool known = false;
        for (int32_t k = 0; k < command->countDefaultKeys() && !known; ++k) {
            const UKeyCode other = command->getDefaultKey(k);
            known = other.character == key.character && other.keyIndex == key.keyIndex &&
                    other.modifiers == key.modifiers;
        }
        if (!known)
            (void)command->addDefaultKey(key);
    }
    if (any && !m_commandHandler) {
        manager.addHandler(this);
        m_commandHandler = true;
    }
    return true;
}

void UExtCustomViewSettings::resetState()
{
    closeFloatingWindows();
    UCustomViewSettings::resetState();
    for (int32_t i = 0; i < m_items.count(); ++i)
        if (UExtCustomSettingsItem* item = extItemAt(m_items, i); item && !(item->getFlags() & UCustomSettingsItem::kFloating))
            item->setView(nullptr);
}

void UExtCustomViewSettings::loadSetup()
{
    UCustomViewSettings::loadSetup();
    FAttributes* store = getSetupStore();
    FAttributes* mine = store && !getName().empty() ? store->getAttributes(getName().c_str()) : nullptr;
    auto* window = getView() ? castTo<UWindow>(getView()->getWindow()) : nullptr;
    if (!mine || !window)
        return;
    auto stored = mine->getObject("WindowPos", UPoint::kClassName);
    if (auto* position = castTo<UPoint>(stored.get()))
        window->moveTo(platform::Point{position->x, position->y});
}

void UExtCustomViewSettings::saveSetup()
{
    UCustomViewSettings::saveSetup();
    FAttributes* store = getSetupStore();
    FAttributes* mine = store && !getName().empty() ? store->getAttributes(getName().c_str()) : nullptr;
    auto* window = getView() ? castTo<UWindow>(getView()->getWindow()) : nullptr;
    if (!mine || !window)
        return;
    const platform::Point position = window->getPosition();
    (void)mine->setObject("WindowPos", Orvantide::IPtr<UPoint>::adopt(new UPoint(position.x, position.y)));
}

void UExtCustomViewSettings::setItemVisible(UCustomSettingsItem* item, bool show)
{
    if (!item)
        return;
    auto* ext = castTo<UExtCustomSettingsItem>(item);
    const bool floating = (item->getFlags() & UCustomSettingsItem::kFloating) != 0;
    const bool shown = floating ? (ext && ext->getView()) : !item->isHidden();
    if (shown == show)
        return;
    if (floating) {
        floatItem(ext, show);
        return;
    }
    if (!m_groups.isEmpty() && ext) {
        setGroupedItemVisible(*ext, show);
        itemViewsBuilt();
        return;
    }
    UCustomViewSettings::setItemVisible(item, show);
    itemViewsBuilt();
}

bool UExtCustomViewSettings::addGroup(UCustomSettingsGroup* group)
{
    return group && m_groups.add(group);
}

UCustomSettingsGroup* UExtCustomViewSettings::findGroup(const std::string& name) const
{
    for (int32_t i = 0; i < m_groups.count(); ++i) {
        auto* group = static_cast<UCustomSettingsGroup*>(m_groups.at(i));
        if (group->getName() == name)
            return group;
    }
    return nullptr;
}

bool UExtCustomViewSettings::parentChainLoops(const UCustomSettingsGroup& group) const
{
    const UCustomSettingsGroup* current = group.getParentName().empty() ? nullptr : findGroup(group.getParentName());
    for (int32_t steps = 0; current && steps <= m_groups.count(); ++steps) {
        if (current == &group)
            return true;
        current = current->getParentName().empty() ? nullptr : findGroup(current->getParentName());
    }
    return false;
}

UCustomGroupView* UExtCustomViewSettings::rootGroupView() const
{
    for (int32_t i = 0; i < m_groups.count(); ++i) {
        auto* group = static_cast<UCustomSettingsGroup*>(m_groups.at(i));
        if (group->getParentName().empty() && group->getGroupView())
            return group->getGroupView();
    }
    return nullptr;
}

void UExtCustomViewSettings::buildItemViews()
{
    UCustomView* customView = getView();
    if (m_groups.isEmpty() || !customView) {
        UCustomViewSettings::buildItemViews();
        itemViewsBuilt();
        return;
    }
    const bool resizable = (getFlags() & kResizableGroups) != 0;
    UCustomGroupView* root = nullptr;
    for (int32_t i = 0; i < m_groups.count(); ++i) {
        auto* group = static_cast<UCustomSettingsGroup*>(m_groups.at(i));
        auto* view = new UCustomGroupView(group, resizable);
        view->setAutosizeFlags(static_cast<int16_t>(group->getAttachment() & UView::kAutosizeMask));
        if (group->getParentName().empty()) {
            // The last top-level group is the root.
            if (root)
                (void)root->releaseReference();
            root = view;
        }
        for (int32_t k = 0; k < m_items.count(); ++k) {
            UExtCustomSettingsItem* item = extItemAt(m_items, k);
            if (!item || item->getGroupName() != group->getName())
                continue;
            (void)view->addEntry(item);
            if (item->isHidden() || (item->getFlags() & UCustomSettingsItem::kFloating) || !isItemAvailable(*item))
                continue;
            UView* itemView = createItemView(*item, this);
            item->setView(itemView);
            if (itemView && !view->addView(itemView)) {
                item->setView(nullptr);
                (void)itemView->releaseReference();
            }
        }
    }
    if (!root) {
        auto* group = new UCustomSettingsGroup("root", nullptr, 0, 0);
        (void)m_groups.add(group);
        root = new UCustomGroupView(group, resizable);
        root->setAutosizeFlags(static_cast<int16_t>(UView::kAutosizeMask));
    }
    for (int32_t i = 0; i < m_groups.count(); ++i) {
        auto* group = static_cast<UCustomSettingsGroup*>(m_groups.at(i));
        UCustomGroupView* view = group->getGroupView();
        if (!view || view == root || group->getParentName().empty())
            continue;
        UCustomSettingsGroup* parent = findGroup(group->getParentName());
        // A missing parent, the group itself or a loop of parents: the root takes it.
        UCustomGroupView* into = parent && parent != group && parent->getGroupView() && !parentChainLoops(*group)
                                     ? parent->getGroupView()
                                     : root;
        if (!into->addView(view))
            (void)view->releaseReference();
    }
    if (auto* window = castTo<UWindow>(customView->getWindow()); window && window->isMaximized())
        window->maximize(false);
    const URect before = customView->getFrame();
    if (!customView->addView(root)) {
        (void)root->releaseReference();
        return;
    }
    (void)root->setFrame(URect(0, 0, root->getWidth(), root->getHeight()), false);
    const int32_t dx = root->getWidth() - before.getWidth();
    const int32_t dy = root->getHeight() - before.getHeight();
    if (dx != 0 || dy != 0) {
        // The window first: a panel that follows the window's size would otherwise change twice.
        growWindowBy(dx, dy);
        const URect now = customView->getFrame();
        if (now.getWidth() != root->getWidth() || now.getHeight() != root->getHeight())
            (void)customView->setFrame(URect(now.left, now.top, now.left + root->getWidth(), now.top + root->getHeight()),
                                       false);
    }
    root->updateSizeLimits();
    for (int32_t i = 0; i < m_items.count(); ++i) {
        UExtCustomSettingsItem* item = extItemAt(m_items, i);
        if (item && (item->getFlags() & UCustomSettingsItem::kFloating) && !item->isHidden()) {
            item->setHidden(true);
            setItemVisible(item, true);
        }
    }
}

void UExtCustomViewSettings::growWindowBy(int32_t dx, int32_t dy)
{
    auto* window = getView() ? castTo<UWindow>(getView()->getWindow()) : nullptr;
    if (!window || (dx == 0 && dy == 0))
        return;
    // The limits of the old content would hold the window back; they are set anew afterwards.
    window->setSizeLimits(platform::Rect{1, 1, UCustomGroupView::kUnlimited, UCustomGroupView::kUnlimited});
    const platform::Size size = window->getNormalSize();
    window->setSize(platform::Size{size.width + dx, size.height + dy});
}

void UExtCustomViewSettings::setGroupedItemVisible(UExtCustomSettingsItem& item, bool show)
{
    const URect before = getView() ? getView()->getFrame() : URect();
    changeGroupedItem(item, show);
    if (UCustomView* customView = getView()) {
        const URect after = customView->getFrame();
        growWindowBy(after.getWidth() - before.getWidth(), after.getHeight() - before.getHeight());
        if (UCustomGroupView* root = rootGroupView())
            root->updateSizeLimits();
    }
}

void UExtCustomViewSettings::changeGroupedItem(UExtCustomSettingsItem& item, bool show)
{
    UCustomGroupView* root = rootGroupView();
    UCustomSettingsGroup* group = item.getGroupName().empty() ? nullptr : findGroup(item.getGroupName());
    UCustomGroupView* view = group && group->getGroupView() ? group->getGroupView() : root;
    WindowUpdateLock hold(getView(), false);
    if (show) {
        int32_t position = 0;
        if (!item.getGroupName().empty())
            for (int32_t i = 0; i < m_items.count() && m_items.at(i) != &item; ++i)
                if (UExtCustomSettingsItem* other = extItemAt(m_items, i);
                    other && other->getGroupName() == item.getGroupName() && !other->isHidden() && other->getView())
                    ++position;
        UView* itemView = createItemView(item, this);
        if (!view) {
            if (itemView)
                (void)itemView->releaseReference();
            item.setHidden(false);
            return;
        }
        item.setView(itemView);
        view->insertItem(&item, position);
        item.setHidden(false);
        return;
    }
    std::vector<UExtCustomSettingsItem*> hiding{&item};
    for (size_t next = 0; next < hiding.size(); ++next) {
        UExtCustomSettingsItem* current = hiding[next];
        UCustomSettingsGroup* own = current->getGroupName().empty() ? nullptr : findGroup(current->getGroupName());
        UCustomGroupView* from = own && own->getGroupView() ? own->getGroupView() : root;
        if (from)
            from->removeItem(current);
        current->setHidden(true);
        // Items whose condition names the hidden one and no longer holds go too.
        for (int32_t i = 0; i < m_items.count(); ++i) {
            UExtCustomSettingsItem* other = extItemAt(m_items, i);
            if (!other || other->isHidden() || other->getCondition().empty() ||
                std::find(hiding.begin(), hiding.end(), other) != hiding.end() ||
                other->getCondition().find(current->getName()) == std::string::npos)
                continue;
            if (!isItemAvailable(*other))
                hiding.push_back(other);
        }
    }
}

bool UExtCustomViewSettings::getItemShortcut(const UCustomSettingsItem& item, UKeyCode& key)
{
    const auto* ext = castTo<UExtCustomSettingsItem>(const_cast<UCustomSettingsItem*>(&item));
    GCommandManager* manager = GCommandManager::existing();
    if (!ext || !manager || ext->getCommandName().empty() || m_commandCategory.empty())
        return false;
    GCommand* command = manager->findCommand(m_commandCategory.c_str(), ext->getCommandName().c_str());
    if (!command || command->countDefaultKeys() == 0)
        return false;
    key = command->getDefaultKey(0);
    key.character = static_cast<uint8_t>(std::toupper(key.character));
    return true;
}

void UExtCustomViewSettings::update(CmObject* sender, int32_t message)
{
    auto* value = castTo<UValue>(sender);
    if (!value || value->getTag() != kVisibilityTag) {
        UCustomViewSettings::update(sender, message);
        return;
    }
    for (int32_t i = 0; i < m_items.count(); ++i) {
        UExtCustomSettingsItem* item = extItemAt(m_items, i);
        if (!item || item->getVisibilityValue() != value)
            continue;
        if (value->getValue() == 0 || isItemAvailable(*item)) {
            auto* posted = new FMessage("ShowItem");
            posted->setObjectArg("Item", item);
            if (FMessenger* messenger = FMessenger::instance())
                messenger->post(static_cast<CmObject*>(this), posted);
            else
                (void)posted->releaseReference();
        }
        return;
    }
    for (int32_t i = 0; i < m_variants.count(); ++i) {
        UExtCustomSettingsItem* variant = extItemAt(m_variants, i);
        if (!variant || variant->getVisibilityValue() != value)
            continue;
        if (value->getValue() == 0) {
            // A variant is replaced, never switched off.
            value->setValue(1);
        } else if (i != getCurrentVariant()) {
            auto* posted = new FMessage("SetVariant");
            posted->setInt64Arg("Variant", i);
            if (FMessenger* messenger = FMessenger::instance())
                messenger->post(static_cast<CmObject*>(this), posted);
            else
                (void)posted->releaseReference();
        } else {
            itemViewsBuilt();
        }
        return;
    }
}

int32_t UExtCustomViewSettings::interpret(FMessage& message, bool run)
{
    auto* action = castTo<GAction>(message.getObjectArg("Action"));
    if (!action)
        return -1;
    if (m_commandCategory.empty() || action->getCategory().compare(m_commandCategory.c_str()) != 0)
        return 0;
    for (int32_t i = 0; i < m_items.count(); ++i) {
        UExtCustomSettingsItem* item = extItemAt(m_items, i);
        if (!item || action->getName().compare(item->getName().c_str()) != 0)
            continue;
        const bool on = item->getVisibilityValue()->getValue() != 0;
        const bool toggleable = on || isItemAvailable(*item);
        if (!run)
            return toggleable ? 1 : 0;
        if (toggleable)
            setItemVisible(item, !on);
        return 1;
    }
    return 0;
}

int32_t UExtCustomViewSettings::notify(FMessage& message)
{
    if (message.hasName("Interpret"))
        return interpret(message, true);
    if (message.hasName("CanInterpret"))
        return interpret(message, false);
    if (message.hasName("ShowItem")) {
        auto* item = castTo<UExtCustomSettingsItem>(message.getObjectArg("Item"));
        if (!item)
            return -1;
        if (m_items.indexOf(item) < 0)
            return 0;
        setItemVisible(item, item->getVisibilityValue()->getValue() != 0);
        return 1;
    }
    if (message.hasName("SetVariant")) {
        if (!message.hasArg("Variant"))
            return -1;
        setCurrentVariant(checkedVariant(message.getInt64Arg("Variant")));
        rebuildView();
        return 1;
    }
    return UCustomViewSettings::notify(message);
}

int32_t UExtCustomViewSettings::handleMessage(FMessage& message)
{
    if (message.hasName("Before Close"))
        if (UView* window = castTo<UView>(message.getObjectArg("Window")))
            for (int32_t i = 0; i < m_items.count(); ++i) {
                UExtCustomSettingsItem* item = extItemAt(m_items, i);
                if (!item || !(item->getFlags() & UCustomSettingsItem::kFloating) || !item->getView())
                    continue;
                if (item->getView() == window || item->getView()->getWindow() == window) {
                    item->setHidden(true);
                    item->setView(nullptr);
                    itemViewsBuilt();
                    // Nobody else holds the window made for the item; it goes once the close is over.
                    if (UController* controller = UController::instance())
                        controller->deferRelease(window);
                    break;
                }
            }
    return UCustomViewSettings::handleMessage(message);
}

UValue* UExtCustomViewSettings::findValue(const char* name)
{
    const size_t prefix = std::strlen(kVisiblePrefix);
    if (name && std::strncmp(name, kVisiblePrefix, prefix) == 0 && name[prefix] != 0)
        if (auto* item = castTo<UExtCustomSettingsItem>(findItem(name + prefix)))
            return connectVisibilityValue(*item);
    return UCustomViewSettings::findValue(name);
}

bool UExtCustomViewSettings::checkCondition(const char* name)
{
    for (int32_t i = 0; name && i < m_items.count(); ++i)
        if (UCustomSettingsItem* item = itemAt(i); item->getName() == name)
            return !item->isHidden();
    return UCustomViewSettings::checkCondition(name);
}
