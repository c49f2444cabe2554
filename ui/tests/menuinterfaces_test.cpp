#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "foundation/component/imenu.h"
#include "foundation/message/fmessage.h"
#include "foundation/object/fhostclasses.h"
#include "foundation/value/imenupopupselector.h"
#include "foundation/value/uintvalue.h"
#include "foundation/value/umenuvalue.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/menu.h"
#include "project/gcommand.h"
#include "project/gcommandmanager.h"
#include "project/gkeycommand.h"
#include "ui/control/uoptionmenu.h"
#include "ui/menu/umenu.h"
#include "ui/menu/upluginmenutarget.h"
#include "ui/menu/usystemmenu.h"
#include "ui/window/ucontroller.h"
#include "ui/window/umenubar.h"

namespace menuinterfaces_test {

using Orvantide::IMenu;
using Orvantide::IMenuBar;
using Orvantide::IMenuItem;
using Orvantide::IMenuPopup;
using Orvantide::IMenuTarget;
using Orvantide::kInvalidArgument;
using Orvantide::kNotImplemented;
using Orvantide::kResultFalse;
using Orvantide::kResultOk;
using Orvantide::tresult;

// A component's target: counts its own references, answers canSelect with a set result and
// records the items it was told were selected.
class ComponentTarget : public IMenuTarget {
public:
    tresult queryInterface(const Orvantide::TUID iid, void** obj) override
    {
        if (Orvantide::sameIid(iid, IMenuTarget::iid) || Orvantide::sameIid(iid, Orvantide::FUnknown::iid)) {
            *obj = this;
            addRef();
            return kResultOk;
        }
        *obj = nullptr;
        return Orvantide::kNoInterface;
    }
    uint32_t addRef() override { return ++refs; }
    uint32_t release() override { return --refs; }
    tresult select(IMenuItem* item) override
    {
        selected.push_back(item);
        return kResultOk;
    }
    tresult canSelect(IMenuItem* item) override
    {
        asked.push_back(item);
        return answer;
    }

    uint32_t refs = 1;
    tresult answer = kResultOk;
    std::vector<IMenuItem*> selected;
    std::vector<IMenuItem*> asked;
};

// A component's own item class: the program cannot hold it in a menu.
class ForeignItem : public IMenuItem {
public:
    tresult queryInterface(const Orvantide::TUID, void** obj) override
    {
        *obj = nullptr;
        return Orvantide::kNoInterface;
    }
    uint32_t addRef() override { return 2; }
    uint32_t release() override { return 1; }
    int32_t getType() override { return kLeaf; }
    const char* getTitle() override { return "Foreign"; }
    tresult setTitle(const char*) override { return kResultOk; }
    IMenu* getParentMenu() override { return nullptr; }
    int32_t getState() override { return kStateEnabled; }
    tresult setState(int32_t) override { return kResultOk; }
    int32_t getTag() override { return 0; }
    tresult setTag(int32_t) override { return kResultOk; }
    tresult setTarget(IMenuTarget*) override { return kResultOk; }
    IMenuTarget* getTarget() override { return nullptr; }
};

struct MenuRef {
    explicit MenuRef(UMenu* m = new UMenu("Menu")) : menu(m) {}
    ~MenuRef() { menu->releaseReference(); }
    UMenu* operator->() const { return menu; }
    UMenu* menu;
};

template <class T>
T* query(Orvantide::FUnknown* unknown)
{
    void* obj = nullptr;
    if (unknown->queryInterface(T::iid, &obj) != kResultOk)
        return nullptr;
    return static_cast<T*>(obj);
}

TEST(MenuInterfaces, EachObjectAnswersItsInterfacesCountedOnItself)
{
    MenuRef menu;
    UCommandMenuItem* leaf = menu->addNewItem("Leaf");
    ASSERT_TRUE(leaf);

    IMenu* asMenu = query<IMenu>(menu.menu);
    ASSERT_EQ(asMenu, menu->getMenuInterface());
    EXPECT_EQ(menu->getRefCount(), 2);
    EXPECT_EQ(query<IMenuPopup>(asMenu), menu->getPopupInterface());
    EXPECT_EQ(query<IMenuItem>(asMenu), menu->getItemInterface());
    EXPECT_EQ(asMenu->release(), 3u);
    EXPECT_EQ(menu->getPopupInterface()->release(), 2u);
    EXPECT_EQ(menu->getItemInterface()->release(), 1u);

    EXPECT_EQ(query<IMenuItem>(leaf), leaf->getItemInterface());
    leaf->getItemInterface()->release();
    EXPECT_EQ(query<IMenu>(leaf), nullptr);
    EXPECT_EQ(query<IMenuPopup>(leaf->getItemInterface()), nullptr);
    EXPECT_EQ(UMenuItem::fromInterface(leaf->getItemInterface()), leaf);
    ForeignItem foreign;
    EXPECT_EQ(UMenuItem::fromInterface(&foreign), nullptr);
    EXPECT_EQ(UMenuItem::fromInterface(nullptr), nullptr);
}

TEST(MenuInterfaces, ItemFaceReadsAndChangesTheItem)
{
    MenuRef menu;
    UCommandMenuItem* leaf = menu->addNewItem("Leaf", 7);
    menu->addSeparator();
    auto* sub = new UMenu("Sub");
    menu->addItem(sub);

    struct Case {
        UMenuItem* item;
        int32_t type;
        int32_t tag;
    };
    const Case cases[] = {{leaf, IMenuItem::kLeaf, 7}, {menu->getItem(1), IMenuItem::kSeparator, 0},
                          {sub, IMenuItem::kSubmenu, 0}};
    for (const Case& c : cases) {
        IMenuItem* face = c.item->getItemInterface();
        EXPECT_EQ(face->getType(), c.type) << c.item->getTitle();
        EXPECT_EQ(face->getTag(), c.tag) << c.item->getTitle();
        EXPECT_EQ(face->getParentMenu(), menu->getMenuInterface()) << c.item->getTitle();
    }
    EXPECT_EQ(menu->getItemInterface()->getParentMenu(), nullptr);

    IMenuItem* face = leaf->getItemInterface();
    EXPECT_EQ(face->setTitle(nullptr), kInvalidArgument);
    EXPECT_STREQ(face->getTitle(), "Leaf");
    EXPECT_EQ(face->setTitle(std::string(120, 'x').c_str()), kResultOk);
    EXPECT_EQ(leaf->getTitle(), std::string(96, 'x') + "...");

    EXPECT_EQ(face->getState(), IMenuItem::kStateEnabled);
    EXPECT_EQ(face->setState(IMenuItem::kStateChecked), kResultOk);
    EXPECT_FALSE(leaf->isEnabled());
    EXPECT_TRUE(leaf->isChecked());
    EXPECT_EQ(face->getState(), IMenuItem::kStateChecked);

    EXPECT_EQ(face->setTag(12), kResultOk);
    EXPECT_EQ(leaf->getTag(), 12);
    // A menu carries no tag and no target.
    EXPECT_EQ(sub->getItemInterface()->setTag(3), kResultFalse);
    EXPECT_EQ(sub->getItemInterface()->getTag(), 0);
}

TEST(MenuInterfaces, ComponentTargetsGetTheItemsInterface)
{
    ComponentTarget target;
    MenuRef menu;
    UCommandMenuItem* item = menu->addNewItem("Item", 4);
    IMenuItem* face = item->getItemInterface();
    ASSERT_EQ(face->setTarget(&target), kResultOk);
    EXPECT_EQ(target.refs, 2u);
    EXPECT_EQ(face->getTarget(), &target);
    EXPECT_TRUE(castTo<UPluginMenuTarget>(item->getTarget()));

    // canSelect: yes, keep the state, anything else no.
    struct Case {
        tresult answer;
        bool enabledBefore;
        bool enabledAfter;
    };
    const Case cases[] = {{kResultOk, false, true},       {kNotImplemented, true, true},
                          {kNotImplemented, false, false}, {kResultFalse, true, false},
                          {kInvalidArgument, true, false}};
    for (const Case& c : cases) {
        target.answer = c.answer;
        item->setEnabled(c.enabledBefore);
        ASSERT_EQ(item->isEnabled(), c.enabledBefore);
        (void)menu->canSelect();
        EXPECT_EQ(item->isEnabled(), c.enabledAfter) << c.answer << " " << c.enabledBefore;
    }
    ASSERT_FALSE(target.asked.empty());
    EXPECT_EQ(target.asked.back(), face);

    EXPECT_TRUE(item->select());
    EXPECT_EQ(target.selected, (std::vector<IMenuItem*>{face}));

    // Replacing the target releases the wrapper and with it the component's target.
    EXPECT_EQ(face->setTarget(nullptr), kResultOk);
    EXPECT_EQ(target.refs, 1u);
    EXPECT_EQ(face->getTarget(), nullptr);
    EXPECT_FALSE(item->canSelect());

    // An item that takes no target refuses without keeping a reference.
    EXPECT_EQ(menu->getItemInterface()->setTarget(&target), kResultFalse);
    EXPECT_EQ(target.refs, 1u);

    // The item going releases the target too.
    ASSERT_EQ(face->setTarget(&target), kResultOk);
    EXPECT_TRUE(menu->removeItem(item));
    EXPECT_EQ(target.refs, 1u);
}

TEST(MenuInterfaces, WrappedTargetAnswersTheItemMessages)
{
    ComponentTarget component;
    auto* wrapped = new UPluginMenuTarget(&component);
    auto* empty = new UPluginMenuTarget(nullptr);
    auto* item = new UCommandMenuItem("Item", 9);

    struct Case {
        UPluginMenuTarget* target;
        const char* name;
        CmObject* itemArg;
        int32_t answer;
    };
    const Case cases[] = {
        {empty, "MenuSelect", item, -1},   {empty, "MenuCanSelect", item, -1}, {wrapped, "MenuCanSelect", nullptr, 0},
        {wrapped, "MenuCanSelect", item, 1}, {wrapped, "MenuSelect", item, 1},  {wrapped, "Other", item, 0},
    };
    for (const Case& c : cases) {
        FMessage message(c.name);
        if (c.itemArg)
            message.setObjectArg("MenuItem", c.itemArg);
        EXPECT_EQ(c.target->notify(message), c.answer) << c.name;
    }
    EXPECT_EQ(component.selected, (std::vector<IMenuItem*>{item->getItemInterface()}));
    item->releaseReference();
    empty->releaseReference();
    wrapped->releaseReference();
    EXPECT_EQ(component.refs, 1u);
}

TEST(MenuInterfaces, MenuFaceInsertsRemovesAndFinds)
{
    MenuRef menu;
    IMenu* face = menu->getMenuInterface();
    EXPECT_EQ(face->insertItem(nullptr, -1), kResultOk);
    EXPECT_TRUE(menu->getItem(0)->isSeparator());

    auto* made = new UCommandMenuItem("Made", 5);
    EXPECT_EQ(face->insertItem(made->getItemInterface(), 0), kResultOk);
    EXPECT_EQ(made->getRefCount(), 2) << "the menu holds its own reference";
    EXPECT_EQ(face->insertItem(made->getItemInterface(), -1), kInvalidArgument) << "already in a menu";
    EXPECT_EQ(face->countItems(), 2);

    auto* sub = new UMenu("Sub");
    auto* deep = sub->addNewItem("Deep", 6);
    EXPECT_EQ(face->insertItem(sub->getItemInterface(), -1), kResultOk);
    sub->releaseReference();
    // A menu inside itself or inside its own submenu is refused and nothing changes.
    EXPECT_EQ(face->insertItem(menu->getItemInterface(), -1), kInvalidArgument);
    EXPECT_EQ(sub->getMenuInterface()->insertItem(menu->getItemInterface(), -1), kInvalidArgument);
    ForeignItem foreign;
    EXPECT_EQ(face->insertItem(&foreign, -1), kInvalidArgument);
    EXPECT_EQ(face->countItems(), 3);
    EXPECT_EQ(menu->getRefCount(), 1);

    EXPECT_EQ(face->getItemAt(0), made->getItemInterface());
    EXPECT_EQ(face->getItemAt(3), nullptr);
    EXPECT_EQ(face->findItemByTag(6), deep->getItemInterface());
    EXPECT_EQ(face->findItemByTag(99), nullptr);
    EXPECT_EQ(face->countLeaves(), 3);
    EXPECT_EQ(face->getLeafAt(2), deep->getItemInterface());
    EXPECT_EQ(face->getLeafIndex(deep->getItemInterface()), 2);
    EXPECT_EQ(face->getLeafIndex(&foreign), -1);
    EXPECT_EQ(face->getLeafIndex(nullptr), -1);

    EXPECT_EQ(face->removeItem(deep->getItemInterface()), kInvalidArgument) << "not an item of this menu";
    EXPECT_EQ(face->removeItem(made->getItemInterface()), kResultOk);
    EXPECT_EQ(made->getRefCount(), 1);
    EXPECT_EQ(made->getParent(), nullptr);
    made->releaseReference();
    EXPECT_EQ(face->removeAllItems(), kResultOk);
    EXPECT_EQ(face->countItems(), 0);
}

TEST(MenuInterfaces, HostClassesMakeItemsAndMenus)
{
    runStartupFunctions();
    auto* item = static_cast<IMenuItem*>(createHostClassObject(IMenuItem::iid));
    ASSERT_TRUE(item);
    auto* own = UMenuItem::fromInterface(item);
    ASSERT_TRUE(castTo<UCommandMenuItem>(own));
    EXPECT_STREQ(item->getTitle(), "");

    auto* menu = static_cast<IMenu*>(createHostClassObject(IMenu::iid));
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->countItems(), 0);
    EXPECT_EQ(menu->insertItem(item, -1), kResultOk);
    EXPECT_EQ(item->getParentMenu(), menu);
    item->release();
    EXPECT_EQ(menu->countItems(), 1);
    menu->release();
}

TEST(MenuInterfaces, CommandItemsComeFromTheKeyCommandTable)
{
    GCommandManager& manager = GCommandManager::instance();
    const char* category = "Menu Interfaces";
    manager.newCommand(category, "Keep", nullptr, "Keep It");
    ASSERT_TRUE(manager.assignKey(category, "Keep", UKeyCode{'k', 0, UKeyCode::kCtrl}));
    ASSERT_TRUE(manager.assignKey(category, "Keep", UKeyCode{0, static_cast<uint8_t>(UKeyCode::kF1 + 1), UKeyCode::kShift}));

    MenuRef menu;
    UCommandMenuItem* item = menu->addCommandItem(category, "Keep", nullptr, 21);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->getTitle(), "Keep It");
    EXPECT_EQ(item->getTag(), 21);
    EXPECT_EQ(item->getTarget(), manager.findCommand(category, "Keep"));
    EXPECT_TRUE(item->flags() & UMenuItem::kVisibilityFixed);
    std::vector<GKeyCommand*> keys;
    ASSERT_TRUE(manager.findKeysOfCommand(category, "Keep", keys));
    UKeyCode expected = keys.back()->getKeyCode();
    if (expected.character >= 'a' && expected.character <= 'z')
        expected.character = static_cast<uint8_t>(expected.character - 32);
    UKeyCode shown;
    ASSERT_TRUE(item->getKeyCommand(shown));
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(item->getDisplayText().substr(item->getDisplayText().find('\t')), "\t" + expected.toText());

    // A command not in the table yet is added to it; a given title wins; no keys, no key text.
    UCommandMenuItem* fresh = menu->addCommandItem(category, "Fresh", "Given", 0, nullptr, 0);
    ASSERT_TRUE(fresh);
    EXPECT_EQ(menu->indexOf(fresh), 0);
    EXPECT_TRUE(manager.findCommand(category, "Fresh"));
    EXPECT_EQ(fresh->getTitle(), "Given");
    EXPECT_FALSE(fresh->getKeyCommand(shown));

    // The item keeps its command even when the table lets go of it.
    manager.removeCommand(category, "Fresh");
    EXPECT_TRUE(fresh->getTarget());
    (void)fresh->canSelect();

    // Through the interface, and with missing names.
    IMenuItem* byFace = menu->getMenuInterface()->addCommandItem(category, "Keep", -1);
    ASSERT_TRUE(byFace);
    EXPECT_STREQ(byFace->getTitle(), "Keep It");
    EXPECT_EQ(menu->addCommandItem(nullptr, "Keep"), nullptr);
    EXPECT_EQ(menu->addCommandItem(category, ""), nullptr);
    EXPECT_EQ(menu->getMenuInterface()->addCommandItem(category, nullptr, -1), nullptr);
    EXPECT_EQ(menu->countItems(), 3);
    manager.removeCommand(category, "Keep");
}

class MenuBarFace : public ::testing::Test {
protected:
    MenuBarFace() : bar(new UMenuBar(UMenuBar::kNoSystemMenu))
    {
        file = new UMenu("File");
        file->setName("File");
        auto* recent = new UMenu("Recent");
        recent->setName("Recent");
        recent->addNewItem("One", 1)->setName("One");
        file->addItem(recent);
        file->addNewItem("Open", 2)->setName("Open");
        EXPECT_TRUE(bar->addMenu(file));
    }
    ~MenuBarFace() override { bar->releaseReference(); }

    UMenuBar* bar;
    UMenu* file;
};

TEST_F(MenuBarFace, FindsMenusByPath)
{
    IMenuBar* face = bar->getBarInterface();
    EXPECT_EQ(face->countMenus(), 1);
    EXPECT_EQ(face->getMenuAt(0), file->getMenuInterface());
    EXPECT_EQ(face->getMenuAt(1), nullptr);
    struct Case {
        const char* path;
        bool found;
        const char* title;
    };
    const Case cases[] = {{"file", true, "File"},     {"File/recent", true, "Recent"}, {"File/Open", false, ""},
                          {"File/Missing", false, ""}, {"Edit", false, ""},             {"File/Recent/One", false, ""},
                          {"", false, ""},             {nullptr, false, ""}};
    for (const Case& c : cases) {
        IMenu* menu = face->findMenuByPath(c.path);
        EXPECT_EQ(menu != nullptr, c.found) << (c.path ? c.path : "null");
        if (menu && c.found) {
            EXPECT_EQ(UMenuItem::fromInterface(menu)->getTitle(), c.title);
        }
    }
}

TEST_F(MenuBarFace, AddsRemovesAndUpdates)
{
    IMenuBar* face = bar->getBarInterface();
    MenuRef edit(new UMenu("Edit"));
    EXPECT_EQ(face->addMenu(edit->getMenuInterface()), kResultOk);
    EXPECT_EQ(edit->getRefCount(), 2);
    EXPECT_EQ(face->addMenu(edit->getMenuInterface()), kResultFalse) << "already in the bar";
    EXPECT_EQ(face->addMenu(nullptr), kResultFalse);
    EXPECT_EQ(face->countMenus(), 2);

    EXPECT_EQ(face->removeMenu(edit->getMenuInterface()), kResultOk);
    EXPECT_EQ(edit->getRefCount(), 1);
    EXPECT_EQ(face->removeMenu(edit->getMenuInterface()), kResultFalse);
    EXPECT_EQ(face->countMenus(), 1);

    bar->setUpdateQueued(true);
    const int32_t updates = bar->updateCount();
    EXPECT_EQ(face->update(), kResultOk);
    EXPECT_FALSE(bar->isUpdateQueued());
    EXPECT_EQ(bar->updateCount(), updates + 1);
}

TEST(MenuInterfaces, WindowsBrowserItemNeedsAnOpener)
{
    static std::vector<bool> s_opened;
    s_opened.clear();
    UMenuBar::setWindowsBrowserOpener(nullptr);
    auto* bar = new UMenuBar(UMenuBar::kNoSystemMenu);
    ASSERT_TRUE(bar->createWindowMenu());
    UMenuItem* windows = bar->getWindowMenu()->findItemByTag(UMenuBar::kWindows);
    ASSERT_TRUE(windows);
    EXPECT_FALSE(windows->isEnabled());

    UMenuBar::setWindowsBrowserOpener([](bool modal) { s_opened.push_back(modal); });
    bar->onInitMenuPopup(bar->getWindowMenu());
    EXPECT_TRUE(windows->isEnabled());
    EXPECT_TRUE(windows->select());
    // Without a window system the mode is not the document-area one: not modal.
    EXPECT_EQ(s_opened, (std::vector<bool>{false}));
    UMenuBar::setWindowsBrowserOpener(nullptr);
    bar->releaseReference();
}

// The application's bar through the host classes, and a pop-up through IMenuPopup.
class MenuInterfacesWindowed : public ::testing::Test {
protected:
    MenuInterfacesWindowed() : display(clock), controller(display)
    {
        UController::Setup setup;
        setup.displayName = "Menu interfaces";
        EXPECT_TRUE(controller.initWindowSystem(setup));
        USystemMenu::setTrackIdleHook([this] {
            if (!step)
                return false;
            auto run = std::move(step);
            step = nullptr;
            run();
            return true;
        });
    }
    ~MenuInterfacesWindowed() override { USystemMenu::setTrackIdleHook(nullptr); }
    void press(uint8_t keyIndex)
    {
        platform::DisplayEvent e;
        e.type = platform::EventType::KeyDown;
        e.window = controller.getFrameWindow();
        e.key.record = UKeyCode{0, keyIndex, 0};
        ASSERT_TRUE(display.injectEvent(e));
    }

    platform::ManualClock clock{0};
    platform::HeadlessDisplay display;
    UController controller;
    std::function<void()> step;
};

TEST_F(MenuInterfacesWindowed, HostClassAnswersTheApplicationsMenuBar)
{
    runStartupFunctions();
    auto* bar = new UMenuBar(UMenuBar::kNoSystemMenu);
    controller.setMenuBar(bar);
    auto* face = static_cast<IMenuBar*>(createHostClassObject(IMenuBar::iid));
    EXPECT_EQ(face, bar->getBarInterface());
    EXPECT_EQ(bar->getRefCount(), 3);
    if (face)
        face->release();
    controller.setMenuBar(nullptr);
    EXPECT_EQ(createHostClassObject(IMenuBar::iid), nullptr);
    bar->releaseReference();
}

TEST_F(MenuInterfacesWindowed, PopupAnswersOkOnlyForAChoice)
{
    ComponentTarget target;   // outlives the menu, whose item holds it
    MenuRef menu;
    UCommandMenuItem* alpha = menu->addNewItem("Alpha", 1);
    menu->addNewItem("Beta", 2);
    ASSERT_EQ(alpha->getItemInterface()->setTarget(&target), kResultOk);
    IMenuPopup* popup = menu->getPopupInterface();

    step = [this] { press(UKeyCode::kEscape); };
    int32_t tag = -5;
    EXPECT_EQ(popup->popup(40, 40, -1, &tag, UMenu::kNoTagToOpen), kResultFalse);
    EXPECT_EQ(tag, -5);
    EXPECT_TRUE(target.selected.empty());

    step = [this] {
        press(UKeyCode::kDown);
        press(UKeyCode::kReturn);
    };
    EXPECT_EQ(popup->popup(40, 40, -1, &tag, UMenu::kNoTagToOpen), kResultOk);
    EXPECT_EQ(tag, 1);
    EXPECT_EQ(target.selected, (std::vector<IMenuItem*>{alpha->getItemInterface()}));

    MenuRef empty;
    EXPECT_EQ(empty->getPopupInterface()->popup(40, 40, -1, nullptr, UMenu::kNoTagToOpen), kResultFalse);
}

// A menu value with a chooser of its own, which records where it was asked to open.
class ChooserValue : public UMenuValue {
public:
    explicit ChooserValue(FMenuEntry* menu) : UMenuValue(menu, false) {}
    tresult queryInterface(const Orvantide::TUID iid, void** obj) override
    {
        if (Orvantide::offerInterface(iid, obj, this, {{Orvantide::IMenuPopupSelector::iid, &selector}}))
            return kResultOk;
        return UMenuValue::queryInterface(iid, obj);
    }

    class Selector : public Orvantide::InnerInterface<Orvantide::IMenuPopupSelector> {
    public:
        using InnerInterface::InnerInterface;
        tresult runPopup(int32_t x, int32_t y) override
        {
            points.push_back({x, y});
            return kResultOk;
        }
        std::vector<platform::Point> points;
    } selector{*this};
};

TEST_F(MenuInterfacesWindowed, ListModeOpensAValuesOwnChooserInstead)
{
    MenuRef menu;
    menu->addNewItem("One", 1);
    menu->addNewItem("Two", 2);
    auto value = Orvantide::IPtr<ChooserValue>::adopt(new ChooserValue(menu.menu));
    value->setValue(1);
    auto control = Orvantide::IPtr<UOptionMenu>::adopt(
        new UOptionMenu(URect(10, 10, 110, 30), UOptionMenu::kListMode, value.get(), "", 80));
    bool tracked = false;
    step = [&] {
        tracked = true;
        press(UKeyCode::kEscape);
    };
    const int32_t references = value->getRefCount();
    EXPECT_TRUE(control->onMouseDown({0, 0}));
    EXPECT_FALSE(tracked) << "no list opens";
    EXPECT_EQ(value->selector.points.size(), 1u);
    EXPECT_EQ(value->getValue(), 1);
    EXPECT_EQ(value->getRefCount(), references) << "the chooser's reference is given back";
}

TEST_F(MenuInterfacesWindowed, ALongPopupListScrollsInsteadOfSpreadingIntoColumns)
{
    auto value = Orvantide::IPtr<UIntValue>::adopt(new UIntValue(0, 1999));
    value->setValue(1500);
    auto control = Orvantide::IPtr<UOptionMenu>::adopt(
        new UOptionMenu(URect(10, 10, 110, 30), UOptionMenu::kListMode, value.get(), "", 80));
    platform::Rect shown;
    platform::Rect current;
    int32_t levels = 0;
    step = [&] {
        platform::MenuTracker& tracker = *USystemMenu::activeTracker();
        levels = tracker.levelCount();
        shown = tracker.levelRect(0);
        current = tracker.entryRect(0, 1500);
        press(UKeyCode::kDown);
        press(UKeyCode::kReturn);
    };
    EXPECT_TRUE(control->onMouseDown({0, 0}));
    EXPECT_EQ(levels, 1);
    EXPECT_LE(shown.height, 100) << "the list's default height";
    EXPECT_LT(shown.width, 400) << "one column";
    EXPECT_GT(current.height, 0) << "the current row is in view";
    EXPECT_EQ(value->getValue(), 0);
}

} // namespace menuinterfaces_test
