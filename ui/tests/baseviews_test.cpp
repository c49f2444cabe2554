#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "foundation/message/fdependencies.h"
#include "foundation/message/fmessage.h"
#include "foundation/message/fmessenger.h"
#include "foundation/settings/fdefaultpool.h"
#include "foundation/value/fcontroller.h"
#include "foundation/value/uvalue.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/menu.h"
#include "ui/menu/usystemmenu.h"
#include "ui/composite/ubaseview.h"
#include "ui/composite/ucontextmenu.h"
#include "ui/composite/uwindowcontroller.h"
#include "ui/window/ucontroller.h"
#include "ui/window/udocwindow.h"
#include "ui/window/uwindow.h"

namespace baseviews_test {

// Remembers the messages it is handed.
class RecordingController : public FController {
public:
    int32_t handleMessage(FMessage& message) override
    {
        names.emplace_back(message.getName().getText());
        if (message.hasName("Windowized"))
            windowized = castTo<UWindow>(message.getObjectArg("Window"));
        return 0;
    }
    std::vector<std::string> names;
    UWindow* windowized = nullptr;
};

// A frame under a headless display; the menu tracking loop runs `steps` one by one.
class BaseViews : public ::testing::Test {
protected:
    BaseViews() : display(clock), controller(display)
    {
        UController::Setup setup;
        setup.displayName = "BaseViews";
        EXPECT_TRUE(controller.initWindowSystem(setup));
        USystemMenu::setTrackIdleHook([this] {
            if (next >= steps.size())
                return false;
            steps[next++](*USystemMenu::activeTracker());
            return true;
        });
        view = new UBaseView(URect(10, 20, 210, 120), 0x1 | 0x4 | 0x8, "Mixer");
        view->setName(kName);
        FDefaultPool::global().removeDefaults(kName, 0);
    }
    ~BaseViews() override
    {
        USystemMenu::setTrackIdleHook(nullptr);
        (void)view->setWindowMode(0, false, false);
        view->releaseReference();
        controller.onIdle(false);   // the windows that went are released here
        FDefaultPool::global().removeDefaults(kName, 0);
    }
    void press(uint8_t keyIndex)
    {
        platform::DisplayEvent e;
        e.type = platform::EventType::KeyDown;
        e.window = controller.getFrameWindow();
        e.key.record = UKeyCode{0, keyIndex, 0};
        ASSERT_TRUE(display.injectEvent(e));
    }
    // The texts of the open menu's entries ("~-~" for separators, mnemonic marks taken out) and
    // their check marks.
    void readMenu(platform::MenuTracker& tracker)
    {
        shown.clear();
        checked.clear();
        for (const platform::MenuEntry& entry : tracker.levelMenu(0)->entries) {
            std::string text = entry.separator ? "~-~" : entry.text;
            std::erase(text, '&');
            shown.push_back(text);
            checked.push_back(entry.checked);
        }
    }
    void script(std::vector<std::function<void(platform::MenuTracker&)>> s)
    {
        steps = std::move(s);
        next = 0;
    }

    static constexpr const char* kName = "BaseViewsTestView";
    platform::ManualClock clock{0};
    platform::HeadlessDisplay display;
    UController controller;
    UBaseView* view = nullptr;
    std::vector<std::function<void(platform::MenuTracker&)>> steps;
    size_t next = 0;
    std::vector<std::string> shown;
    std::vector<bool> checked;
};

TEST_F(BaseViews, WindowizesIntoEachModeAndComesBack)
{
    struct Case {
        int32_t mode;
        const char* windowClass;
        int32_t plane;
    };
    const Case cases[] = {
        {1, "UDocWindow", UDesktop::kDocument},
        {2, "UPanel", UDesktop::kPanel},
        {3, "UPopupWindow", UDesktop::kPopup},
        {5, "UDialog", UDesktop::kDocument},
    };
    RecordingController recorder;
    view->setController(&recorder);
    for (const Case& c : cases) {
        UWindow* window = view->setWindowMode(c.mode, false, true);
        ASSERT_NE(window, nullptr) << c.mode;
        EXPECT_STREQ(window->getClassName(), c.windowClass);
        EXPECT_EQ(view->getParent(), window);
        EXPECT_EQ(view->getOwnWindow(), window);
        EXPECT_EQ(view->getWindowMode(), c.mode);
        EXPECT_EQ(view->getStoredWindowMode(-1), c.mode);
        EXPECT_EQ(view->getAutosizeFlags(), static_cast<uint32_t>(UView::kAutosizeMask));
        EXPECT_EQ(window->getController(), &recorder);
        EXPECT_EQ(recorder.windowized, window);
        EXPECT_EQ(controller.desktop().planeOf(window), c.plane) << c.mode;
        EXPECT_TRUE(window->isOpen());
        // The content fills the window.
        EXPECT_EQ(view->getFrame().getWidth(), window->getFrame().getWidth());
        EXPECT_EQ(view->getRefCount(), 2);

        EXPECT_EQ(view->setWindowMode(0, false, true), nullptr);
        EXPECT_EQ(view->getParent(), nullptr);
        EXPECT_EQ(view->getWindowMode(), 0);
        EXPECT_EQ(view->getRefCount(), 1);
        EXPECT_EQ(window->countSubviews(), 0);
        EXPECT_FALSE(window->isOpen());
        EXPECT_EQ(view->getFrame().getWidth(), 200) << c.mode;
        controller.onIdle(false);
    }
    view->setController(nullptr);
}

TEST_F(BaseViews, IsNeverInTwoWindows)
{
    UWindow* panel = view->setWindowMode(2, false, true);
    ASSERT_NE(panel, nullptr);
    view->setWindowPosition({40, 50});
    EXPECT_EQ(view->getWindowPosition().x, 40);
    EXPECT_EQ(view->getWindowPosition().y, 50);

    UWindow* document = view->setWindowMode(1, false, true);
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(panel->countSubviews(), 0);
    EXPECT_FALSE(panel->isOpen());
    EXPECT_EQ(view->getParent(), document);
    EXPECT_EQ(view->getRefCount(), 2);
    // The panel's place goes with the view.
    EXPECT_EQ(view->getWindowPosition().x, 40);
    EXPECT_EQ(view->getWindowPosition().y, 50);
}

TEST_F(BaseViews, AModeOutsideTheKnownOnesKeepsTheViewWhereItIs)
{
    UWindow* document = view->setWindowMode(1, false, true);
    ASSERT_NE(document, nullptr);
    for (int32_t mode : {6, 7, -1, 1000}) {
        EXPECT_EQ(view->setWindowMode(mode, false, true), nullptr) << mode;
        EXPECT_EQ(view->getParent(), document) << mode;
        EXPECT_EQ(view->getWindowMode(), 1) << mode;
        EXPECT_TRUE(document->isOpen());
    }
    // A stored mode outside them does the same.
    EXPECT_TRUE(view->setStoredWindowMode(9, true));
    EXPECT_EQ(view->setWindowMode(4, false, true), nullptr);
    EXPECT_EQ(view->getParent(), document);

    // A view still placed in a plain parent opens no empty window.
    (void)view->setWindowMode(0, false, false);
    auto* holder = new UView(URect(0, 0, 400, 400), nullptr);
    view->addReference();
    (void)holder->addView(view);
    EXPECT_EQ(view->setWindowMode(1, false, true), nullptr);
    EXPECT_EQ(view->getParent(), holder);
    holder->releaseReference();
}

TEST_F(BaseViews, TheStoredModeIsKeptUnlessOverwritten)
{
    EXPECT_TRUE(view->setStoredWindowMode(1, false));
    EXPECT_FALSE(view->setStoredWindowMode(2, false));
    EXPECT_EQ(view->getStoredWindowMode(-1), 1);
    EXPECT_TRUE(view->setStoredWindowMode(2, true));
    EXPECT_EQ(view->getStoredWindowMode(-1), 2);

    UWindow* window = view->setWindowMode(4, false, true);
    ASSERT_NE(window, nullptr);
    EXPECT_STREQ(window->getClassName(), "UPanel");
    EXPECT_EQ(view->getModeFlags() & 1, 1u);
}

TEST_F(BaseViews, AlwaysOnTopIsOfferedAfterTheStoredModeAndMovesThePanel)
{
    // Opened straight into a panel: no item, so nothing to show.
    ASSERT_NE(view->setWindowMode(2, false, true), nullptr);
    {
        UContextMenu menu("Context", view);
        script({[&](platform::MenuTracker& t) { readMenu(t); }});
        EXPECT_FALSE(menu.popup(view, false));
        EXPECT_EQ(next, 0u);
    }

    ASSERT_TRUE(view->setStoredWindowMode(2, true));
    ASSERT_NE(view->setWindowMode(4, false, true), nullptr);
    {
        UContextMenu menu("Context", view);
        script({[&](platform::MenuTracker& t) {
            readMenu(t);
            press(UKeyCode::kDown);
            press(UKeyCode::kReturn);
        }});
        EXPECT_TRUE(menu.popup(view, false));
        EXPECT_EQ(shown, std::vector<std::string>{"Always on Top"});
        EXPECT_EQ(checked, std::vector<bool>{true});
    }
    ASSERT_NE(view->getOwnWindow(), nullptr);
    EXPECT_STREQ(view->getOwnWindow()->getClassName(), "UDocWindow");
    EXPECT_EQ(view->getWindowMode(), 1);
    controller.onIdle(false);
    {
        UContextMenu menu("Context", view);
        script({[&](platform::MenuTracker& t) {
            readMenu(t);
            press(UKeyCode::kEscape);
        }});
        EXPECT_TRUE(menu.popup(view, false));
        EXPECT_EQ(shown, std::vector<std::string>{"Always on Top"});
        EXPECT_EQ(checked, std::vector<bool>{false});
    }
    EXPECT_EQ(view->getWindowMode(), 1);
}

TEST_F(BaseViews, FitsAroundItsOnlySubviewAndAsksItsParentToPlaceIt)
{
    auto* holder = new UView(URect(0, 0, 500, 500), nullptr);
    view->addReference();
    (void)holder->addView(view);
    auto* inner = new UView(URect(0, 0, 50, 50), nullptr);
    (void)view->addView(inner);
    EXPECT_TRUE(view->setSubviewFrame(inner, URect(0, 0, 120, 70), false));
    EXPECT_EQ(inner->getFrame(), URect(0, 0, 120, 70));
    EXPECT_EQ(view->getFrame(), URect(10, 20, 130, 90));
    (void)holder->removeView(view);
    view->releaseReference();
    holder->releaseReference();
}

TEST_F(BaseViews, CarriesItsLookAndLimitsIntoItsWindows)
{
    EXPECT_EQ(&view->getScheme(), &UScheme::currentScheme());   // a root answers the current scheme
    auto* scheme = new UScheme;
    view->setScheme(scheme);
    EXPECT_EQ(&view->getScheme(), scheme);
    scheme->releaseReference();
    view->setSizeLimits(URect(150, 60, 900, 700));
    view->setTitle("Mixer Window");
    UWindow* window = view->setWindowMode(1, true, true);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->getSizeLimits().x, 150);
    EXPECT_EQ(window->getSizeLimits().height, 700);
    EXPECT_EQ(window->getTitle(), "Mixer Window");
    view->setTitle("Renamed");
    EXPECT_EQ(window->getTitle(), "Renamed");
    view->setWindowSize({300, 240});
    EXPECT_EQ(view->getWindowSize().x, 300);
    EXPECT_EQ(view->getFrame().getWidth(), 300);   // attached to all four edges
}

// Adds its item and answers as told.
class AnsweringView : public UView {
public:
    AnsweringView(const char* item, int32_t answer) : UView(URect(0, 0, 100, 100), nullptr), item(item), answer(answer) {}
    int32_t notify(FMessage& message) override
    {
        if (message.hasName("MenuCanSelect"))
            return 1;
        if (message.hasName("Interpret")) {
            interpreted.push_back(message.getObjectArg("Action"));
            return 7;
        }
        if (!message.hasName("ContextMenu"))
            return 0;
        ++asked;
        where = message.getObjectArg("Where") != nullptr;
        if (auto* menu = castTo<UContextMenu>(message.getObjectArg("ContextMenu")))
            (void)menu->addNewItem(item, 1, this);
        return answer;
    }
    const char* item;
    int32_t answer;
    int32_t asked = 0;
    bool where = false;
    std::vector<CmObject*> interpreted;
};

TEST_F(BaseViews, TheContextMenuWalkAsksTheViewThenItsAncestors)
{
    struct Case {
        int32_t childAnswer;
        int32_t parentAnswer;
        bool preItem;
        bool shows;
        std::vector<std::string> items;
        int32_t parentAsked;
    };
    const Case cases[] = {
        {2, 1, false, true, {"Child", "~-~", "Parent"}, 1},
        {2, 1, true, true, {"Before", "~-~", "Child", "~-~", "Parent"}, 1},
        {1, 1, false, true, {"Child"}, 0},
        {-1, 1, false, false, {}, 0},
        {2, -1, false, false, {}, 1},
    };
    for (const Case& c : cases) {
        auto* parent = new AnsweringView("Parent", c.parentAnswer);
        auto* child = new AnsweringView("Child", c.childAnswer);
        (void)parent->addView(child);
        UContextMenu menu("Context", child);
        if (c.preItem)
            (void)menu.addNewItem("Before", 5, child);
        shown.clear();
        script({[&](platform::MenuTracker& t) {
            readMenu(t);
            press(UKeyCode::kEscape);
        }});
        EXPECT_EQ(menu.popup(child, false), c.shows) << c.childAnswer << "/" << c.parentAnswer;
        EXPECT_EQ(next, c.shows ? 1u : 0u);
        EXPECT_EQ(shown, c.items) << c.childAnswer << "/" << c.parentAnswer;
        EXPECT_EQ(child->asked, 1);
        EXPECT_TRUE(child->where);
        EXPECT_EQ(parent->asked, c.parentAsked);
        parent->releaseReference();
    }
}

TEST_F(BaseViews, ActionItemsComeBackToTheViewAndForeignTagsReachNoAction)
{
    AnsweringView target("Target", 0);
    CmObject first;
    CmObject second;
    UContextMenu menu("Context", &target);   // after the actions: it releases them as it goes
    ASSERT_NE(menu.addActionItem(&first, "First"), nullptr);
    ASSERT_NE(menu.addActionItem(&second, "Second"), nullptr);
    EXPECT_EQ(menu.countActions(), 2);
    EXPECT_EQ(menu.getMenu()->getItem(1)->getTag(), 1);
    EXPECT_EQ(first.getRefCount(), 2);

    struct Case {
        int64_t tag;
        int32_t answer;
        CmObject* action;
    };
    const Case cases[] = {{0x8001, 0, nullptr}, {2, 0, nullptr}, {0x8000, 0, nullptr},
                          {1, 7, &second},      {0, 7, &first},  {0x10001, 7, &second}};
    for (const Case& c : cases) {
        target.interpreted.clear();
        FMessage select("MenuSelect");
        select.setInt64Arg("Tag", c.tag);
        EXPECT_EQ(menu.notify(select), c.answer) << c.tag;
        if (c.action)
            EXPECT_EQ(target.interpreted, std::vector<CmObject*>{c.action}) << c.tag;
        else
            EXPECT_TRUE(target.interpreted.empty()) << c.tag;
    }
}

// The window's values, with the value changes and posted messages delivered as the loop would.
class WindowValues : public BaseViews {
protected:
    void deliver()
    {
        FDependencies::instance()->deliverDeferredChanges();
        FMessenger::instance()->dispatchPosted();
    }
    void set(const char* name, int32_t value)
    {
        UValue* v = values.findValue(name);
        ASSERT_NE(v, nullptr) << name;
        v->setValue(value);
        deliver();
    }
    UWindow* openWindow(uint32_t style)
    {
        auto* window = new UDocWindow(platform::Rect{20, 20, 300, 200}, style, "Values");
        window->setController(&owner);
        EXPECT_TRUE(window->open());
        values.setRecordedController(&owner);
        return window;
    }
    RecordingController owner;
    UWindowController values;
};

TEST_F(WindowValues, AnswersItsValuesByExactName)
{
    for (const char* name : {"window.minimize", "window.maximize", "window.close", "window.title", "window.opacity"})
        EXPECT_NE(values.findValue(name), nullptr) << name;
    for (const char* name : {"Window.close", "window.closed", "", "close"})
        EXPECT_EQ(values.findValue(name), nullptr) << name;
    EXPECT_EQ(values.findValue(nullptr), nullptr);
    EXPECT_EQ(values.getWindow(), nullptr);
}

TEST_F(WindowValues, CloseActsOnTheRelease)
{
    UWindow* window = openWindow(0x1 | 0x4 | 0x8);
    EXPECT_EQ(values.getWindow(), window);
    set("window.close", 1);
    EXPECT_TRUE(window->isOpen());
    set("window.close", 0);
    EXPECT_FALSE(window->isOpen());
    window->releaseReference();
}

TEST_F(WindowValues, MinimiseMaximiseAndOpacityFollowTheirValues)
{
    UWindow* window = openWindow(0x1 | 0x4 | 0x8 | UWindow::kStyleOpacity | UWindow::kStyleOpacity2);
    set("window.maximize", 1);
    EXPECT_TRUE(window->isMaximized());
    set("window.maximize", 0);
    EXPECT_FALSE(window->isMaximized());
    set("window.opacity", 50);
    EXPECT_FLOAT_EQ(window->getAlpha(), 0.5f);
    set("window.minimize", 1);
    EXPECT_FALSE(window->isMinimized());
    set("window.minimize", 0);
    EXPECT_TRUE(window->isMinimized());
    window->releaseReference();

    // Without the maximise box the value springs back.
    UWindow* plain = openWindow(0x1);
    set("window.maximize", 1);
    EXPECT_FALSE(plain->isMaximized());
    EXPECT_EQ(values.findValue("window.maximize")->getValue(), 0);
    plain->releaseReference();
}

} // namespace baseviews_test
