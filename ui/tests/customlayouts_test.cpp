#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/message/fmessage.h"
#include "foundation/settings/fdefaultpool.h"
#include "foundation/value/fcontroller.h"
#include "foundation/value/uvalue.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "ui/composite/ubaseview.h"
#include "ui/composite/ucontextmenu.h"
#include "ui/composite/ucustomgroupview.h"
#include "ui/composite/ucustomsettingsitem.h"
#include "ui/composite/ucustomview.h"
#include "ui/composite/ucustomviewlayouts.h"
#include "ui/composite/uextcustomviewsettings.h"
#include "ui/composite/ucustomviewsetupcontroller.h"
#include "ui/composite/ufloatingitemcontroller.h"
#include "ui/draw/ucursor.h"
#include "ui/draw/uiwizard.h"
#include "ui/menu/umenu.h"
#include "ui/window/ucontroller.h"
#include "ui/window/udesktop.h"
#include "ui/window/udocwindow.h"
#include "ui/window/uwindow.h"

namespace customlayouts_test {

namespace {

class QuietHost : public FController {
public:
    void retain() override {}
    void releaseController() override {}
};

// A frame under a headless display.
class HeadlessFrame : public ::testing::Test {
protected:
    HeadlessFrame() : display(clock), controller(display)
    {
        UController::Setup setup;
        setup.displayName = "CustomLayouts";
        EXPECT_TRUE(controller.initWindowSystem(setup));
    }

    platform::ManualClock clock{0};
    platform::HeadlessDisplay display;
    UController controller;
    QuietHost host;
};

// The item "EQ" floats, "Fader" sits in the panel. The settings "Mix" come from a one-layout panel
// "MixPanel".
class FloatingItems : public HeadlessFrame {
protected:
    static constexpr const char* kFloatingName = "Mix\\EQ\\Floating";

    FloatingItems()
    {
        FDefaultPool::global().removeDefaults(kFloatingName, 0);
        UIWizard& wizard = UIWizard::getOrCreate();
        wizard.registerTemplate("EQ", [](IController*) { return new UBaseView(URect(0, 0, 120, 80), 0, ""); });
        wizard.registerTemplate("Fader", [](IController*) { return new UView(URect(0, 0, 20, 80), "Fader"); });
        wizard.registerCustomViewSettings("Mix", [] {
            auto* settings = new UExtCustomViewSettings("Mix", "Mix");
            (void)settings->addItem(new UExtCustomSettingsItem("Fader", "Fader"));
            (void)settings->addItem(
                new UExtCustomSettingsItem("EQ", "Equalizer", UCustomSettingsItem::kFloating | UCustomSettingsItem::kHidden));
            return settings;
        });
        std::vector<Orvantide::IPtr<CmObject>> layouts;
        layouts.push_back(Orvantide::IPtr<CmObject>::adopt(new UCustomLayoutItem("Mix", "Mix", 0)));
        wizard.registerCustomViewLayouts("MixPanel", layouts);
        UFloatingItemController::setApplicationTitleSource([] { return std::string("Studio"); });
        panel = Orvantide::IPtr<UExtCustomView>::adopt(
            new UExtCustomView(UCustomViewLayouts::create("MixPanel"), &host, URect(0, 0, 200, 80)));
        settings = castTo<UExtCustomViewSettings>(panel->getSettings());
        eq = settings ? castTo<UExtCustomSettingsItem>(settings->findItem("EQ")) : nullptr;
    }
    ~FloatingItems() override
    {
        panel = nullptr;
        controller.onIdle(false);
        UFloatingItemController::setApplicationTitleSource(nullptr);
        UIWizard::destroy();
        FDefaultPool::global().removeDefaults(kFloatingName, 0);
    }
    UWindow* floatingWindow() const
    {
        auto* view = eq ? castTo<UBaseView>(eq->getView()) : nullptr;
        return view ? view->getContainingWindow() : nullptr;
    }

    Orvantide::IPtr<UExtCustomView> panel;
    UExtCustomViewSettings* settings = nullptr;
    UExtCustomSettingsItem* eq = nullptr;
};

} // namespace

TEST_F(FloatingItems, AFloatingItemOpensANamedWindowOfItsOwn)
{
    ASSERT_NE(eq, nullptr);
    settings->rebuildView();
    EXPECT_EQ(panel->countSubviews(), 1) << "a floating item never takes a place in the panel";
    UValue* value = settings->findValue("customview.visible.EQ");
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->getValue(), 0);

    settings->setItemVisible(eq, true);
    auto* view = castTo<UBaseView>(eq->getView());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getName(), kFloatingName);
    EXPECT_EQ(view->getTitle(), "Studio - Equalizer");
    ASSERT_NE(floatingWindow(), nullptr);
    EXPECT_TRUE(floatingWindow()->isOpen());
    EXPECT_FALSE(eq->isHidden());
    EXPECT_EQ(value->getValue(), 1);

    settings->setItemVisible(eq, true);
    EXPECT_EQ(eq->getView(), view) << "already shown: nothing happens";
    EXPECT_EQ(panel->countSubviews(), 1);
}

TEST_F(FloatingItems, FloatingWindowsKeepTheirPlaceAndStoredSize)
{
    ASSERT_NE(eq, nullptr);
    struct Case {
        uint32_t style;
        uint32_t expected;
    };
    const Case cases[] = {{0, 210 | 0x2000}, {0x1, 0x1 | 0x2000 | 0x1000}, {0x4, 0x4 | 0x2000}, {0x2001, 0x3001}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << c.style);
        const uint32_t style = c.style;
        UIWizard::getOrCreate().registerTemplate(
            "EQ", [style](IController*) { return new UBaseView(URect(0, 0, 120, 80), style, ""); });
        settings->setItemVisible(eq, true);
        auto* view = castTo<UBaseView>(eq->getView());
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->getStyle(), c.expected);
        settings->setItemVisible(eq, false);
        EXPECT_EQ(eq->getView(), nullptr);
        controller.onIdle(false);
    }
}

TEST_F(FloatingItems, ClosingTheWindowUnticksTheItem)
{
    ASSERT_NE(eq, nullptr);
    settings->setItemVisible(eq, true);
    UWindow* window = floatingWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->close());
    EXPECT_TRUE(eq->isHidden());
    EXPECT_EQ(eq->getView(), nullptr);
    EXPECT_EQ(settings->findValue("customview.visible.EQ")->getValue(), 0);
    auto menu = Orvantide::IPtr<UMenu>::adopt(settings->buildContextMenu());
    ASSERT_NE(menu->findItemByTag(2), nullptr);
    EXPECT_FALSE(menu->findItemByTag(2)->isChecked());
    controller.onIdle(false);
}

TEST_F(FloatingItems, ClosingThePanelClosesTheFloatingWindow)
{
    ASSERT_NE(eq, nullptr);
    settings->setItemVisible(eq, true);
    UWindow* window = floatingWindow();
    ASSERT_NE(window, nullptr);
    window->addReference();
    panel = nullptr;
    EXPECT_FALSE(window->isOpen());
    window->releaseReference();
}

TEST_F(FloatingItems, FloatingContextMenusOfferLayoutBeforeCustomizeView)
{
    ASSERT_NE(settings, nullptr);
    auto floating = Orvantide::IPtr<UFloatingItemController>::adopt(new UFloatingItemController(settings));
    EXPECT_TRUE(floating->checkCondition("isFloatingItem"));
    EXPECT_EQ(floating->findObject("floating"), floating->getWindowController());
    auto contextMenu = Orvantide::IPtr<UContextMenu>::adopt(new UContextMenu("Context", panel.get()));
    FMessage message("ContextMenu");
    message.setObjectArg("ContextMenu", contextMenu.get());
    (void)floating->handleMessage(message);
    UMenu* menu = contextMenu->getMenu();
    ASSERT_EQ(menu->countItems(), 2);
    EXPECT_EQ(menu->getItem(0)->title(), "Layout");
    EXPECT_EQ(menu->getItem(1)->title(), "Customize View");
}

namespace {

// A panel "Panel" inside a document window; items are 40 x 30 ("Nothing" builds no view, "S" is
// 20 x 30 and attached right and bottom).
class GroupedPanel : public HeadlessFrame {
protected:
    GroupedPanel()
    {
        UIWizard& wizard = UIWizard::getOrCreate();
        for (const char* name : {"A", "B", "C", "D"})
            wizard.registerTemplate(name, [name](IController*) { return new UView(URect(0, 0, 40, 30), name); });
        wizard.registerTemplate("S", [](IController*) {
            auto* view = new UView(URect(0, 0, 20, 30), "S");
            view->setAutosizeFlags(static_cast<int16_t>(UView::kAttachRight | UView::kAttachBottom));
            return view;
        });
        wizard.registerTemplate("Nothing", [](IController*) -> UView* { return nullptr; });
        settings = new UExtCustomViewSettings("Panel", "Panel");
        holder = new UBaseView(URect(0, 0, 300, 200), 0, "Holder");
        holder->setName("CustomLayoutsHolder");
        FDefaultPool::global().removeDefaults("CustomLayoutsHolder", 0);
    }
    ~GroupedPanel() override
    {
        (void)holder->setWindowMode(0, false, false);
        holder->releaseReference();
        controller.onIdle(false);
        UIWizard::destroy();
        FDefaultPool::global().removeDefaults("CustomLayoutsHolder", 0);
    }
    UExtCustomSettingsItem* add(const char* name, const char* group, uint32_t flags = 0, const char* condition = nullptr)
    {
        auto* item = new UExtCustomSettingsItem(name, name, flags, condition);
        item->setGroupName(group);
        (void)settings->addItem(item);
        return item;
    }
    // The panel goes into the holder, the holder into a window; then the panel is built.
    UWindow* open()
    {
        view = new UCustomView(settings, &host, URect(0, 0, 300, 200));
        (void)holder->addView(view);
        UWindow* window = holder->setWindowMode(1, false, true);
        settings->rebuildView();
        return window;
    }
    UCustomGroupView* root() const { return castTo<UCustomGroupView>(view->getFirstSubview()); }

    UExtCustomViewSettings* settings = nullptr;   // the view's
    UBaseView* holder = nullptr;
    UCustomView* view = nullptr;                  // the holder's
};

std::vector<std::string> groupNames(const UView& view)
{
    std::vector<std::string> names;
    for (UView* subview : view.subviews())
        if (auto* group = castTo<UCustomGroupView>(subview))
            names.push_back(group->getGroup()->getName());
    return names;
}

} // namespace

TEST_F(GroupedPanel, ShowingAnItemInAFullRowWidensRowViewAndWindow)
{
    (void)settings->addGroup(new UCustomSettingsGroup("Main", nullptr, 0, 0));
    add("A", "Main");
    add("Nothing", "Main");
    add("B", "Main");
    UExtCustomSettingsItem* c = add("C", "Main", UCustomSettingsItem::kHidden);
    UWindow* window = open();
    ASSERT_NE(window, nullptr);
    ASSERT_NE(root(), nullptr);
    EXPECT_EQ(root()->countSubviews(), 2) << "the template that builds nothing leaves the rest built";
    EXPECT_EQ(root()->getWidth(), 80);
    EXPECT_EQ(view->getWidth(), 80);
    const int32_t windowWidth = window->getNormalSize().width;

    settings->setItemVisible(c, true);
    EXPECT_EQ(root()->getWidth(), 120);
    EXPECT_EQ(view->getWidth(), 120);
    EXPECT_EQ(window->getNormalSize().width, windowWidth + 40);
    EXPECT_EQ(root()->subviews().back()->title(), "C");

    settings->setItemVisible(c, false);
    EXPECT_EQ(root()->getWidth(), 80);
    EXPECT_EQ(window->getNormalSize().width, windowWidth);
    EXPECT_EQ(c->getView(), nullptr);
}

TEST_F(GroupedPanel, SizeLimitsSaturateAndFollowTheContent)
{
    (void)settings->addGroup(new UCustomSettingsGroup("Main", nullptr, UCustomSettingsGroup::kColumn, 0));
    add("S", "Main", UCustomSettingsItem::kStretch);
    UExtCustomSettingsItem* b = add("B", "Main", UCustomSettingsItem::kHidden);
    UWindow* window = open();
    ASSERT_NE(window, nullptr);
    const UCustomGroupView::Limits limits = root()->computeSizeLimits();
    EXPECT_EQ(limits.minWidth, 20);
    EXPECT_EQ(limits.maxWidth, UCustomGroupView::kUnlimited);
    EXPECT_EQ(limits.maxHeight, UCustomGroupView::kUnlimited);
    EXPECT_EQ(window->getSizeLimits().width, 2147483647) << "unlimited plus the window's room saturates";
    EXPECT_EQ(window->getSizeLimits().height, 2147483647);

    settings->setItemVisible(b, true);
    EXPECT_EQ(root()->computeSizeLimits().maxWidth, 40) << "a fixed member bounds the column's width";
    EXPECT_LT(window->getSizeLimits().width, 2147483647);
    EXPECT_EQ(root()->computeSizeLimits().maxHeight, UCustomGroupView::kUnlimited);
}

// A group of A (40 x 30), a fixed member and S (stretch, at least 20 x 30).
class LeastSizePanel : public GroupedPanel {
protected:
    void expectLeastSize(uint32_t options, const char* fixed, int32_t minWidth, int32_t minHeight)
    {
        UIWizard& wizard = UIWizard::getOrCreate();
        wizard.registerTemplate("Tall", [](IController*) { return new UView(URect(0, 0, 40, 60), "Tall"); });
        wizard.registerTemplate("Wide", [](IController*) { return new UView(URect(0, 0, 80, 30), "Wide"); });
        (void)settings->addGroup(new UCustomSettingsGroup("Main", nullptr, options, 0));
        add("A", "Main");
        add(fixed, "Main");
        add("S", "Main", UCustomSettingsItem::kStretch);
        UWindow* window = open();
        ASSERT_NE(window, nullptr);
        ASSERT_NE(root(), nullptr);
        const UCustomGroupView::Limits limits = root()->computeSizeLimits();
        EXPECT_EQ(limits.minWidth, minWidth);
        EXPECT_EQ(limits.minHeight, minHeight);
        EXPECT_GE(limits.maxWidth, limits.minWidth);
        EXPECT_GE(limits.maxHeight, limits.minHeight);
        // The window's least size leaves the group its own.
        const platform::Size size = window->getNormalSize();
        EXPECT_GE(window->getSizeLimits().x, size.width - root()->getWidth() + minWidth);
        EXPECT_GE(window->getSizeLimits().y, size.height - root()->getHeight() + minHeight);
    }
};

TEST_F(LeastSizePanel, ARowIsNoLowerThanItsTallestFixedMember)
{
    expectLeastSize(0, "Tall", 100, 60);
}

TEST_F(LeastSizePanel, AColumnIsNoNarrowerThanItsWidestFixedMember)
{
    expectLeastSize(UCustomSettingsGroup::kColumn, "Wide", 80, 90);
}

// A panel that follows its window's size and starts larger than its content.
TEST_F(HeadlessFrame, APanelFollowingItsWindowTakesTheContentsSizeOnce)
{
    UIWizard& wizard = UIWizard::getOrCreate();
    wizard.registerTemplate("A", [](IController*) { return new UView(URect(0, 0, 40, 30), "A"); });
    wizard.registerTemplate("Tall", [](IController*) { return new UView(URect(0, 0, 40, 60), "Tall"); });
    auto* settings = new UExtCustomViewSettings("Follow", "Follow");
    (void)settings->addGroup(new UCustomSettingsGroup("Main", nullptr, 0, 0));
    for (const char* name : {"A", "Tall"}) {
        auto* item = new UExtCustomSettingsItem(name, name, 0);
        item->setGroupName("Main");
        (void)settings->addItem(item);
    }
    {
        UDocWindow window(platform::Rect{60, 60, 300, 200}, UWindow::kStyleSizeStored, "Follow");
        auto* panel = new UCustomView(settings, &host, URect(0, 0, 300, 200));
        panel->setAutosizeFlags(static_cast<int16_t>(UView::kAutosizeMask));
        ASSERT_TRUE(window.addView(panel));
        ASSERT_TRUE(window.open());
        settings->rebuildView();
        UView* root = panel->getFirstSubview();
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->getWidth(), 80);
        EXPECT_EQ(root->getHeight(), 60);
        EXPECT_EQ(panel->getWidth(), root->getWidth()) << "the panel holds the whole row";
        EXPECT_EQ(panel->getHeight(), root->getHeight());
        EXPECT_EQ(window.getNormalSize().width, 80);
        EXPECT_EQ(window.getNormalSize().height, 60);
        controller.onIdle(false);
    }
    UIWizard::destroy();
}

TEST_F(GroupedPanel, GroupsWithoutAProperParentGoIntoTheRoot)
{
    for (auto [name, parent] : {std::pair{"A", "B"}, {"B", "A"}, {"Self", "Self"}, {"Orphan", "Nowhere"}, {"Child", "A"}})
        (void)settings->addGroup(new UCustomSettingsGroup(name, parent, 0, 0));
    add("A", "Child");
    ASSERT_NE(open(), nullptr);
    ASSERT_NE(root(), nullptr);
    EXPECT_EQ(root()->getGroup()->getName(), "root") << "no group is top-level: one is made up";
    EXPECT_EQ(groupNames(*root()), (std::vector<std::string>{"A", "B", "Self", "Orphan"}));
    auto* a = castTo<UCustomSettingsGroup>(settings->findGroup("A"));
    ASSERT_NE(a->getGroupView(), nullptr);
    EXPECT_EQ(groupNames(*a->getGroupView()), std::vector<std::string>{"Child"}) << "Child is not in the loop";
    settings->rebuildView();
    EXPECT_EQ(groupNames(*root()), (std::vector<std::string>{"A", "B", "Self", "Orphan"})) << "the made-up root stays";
}

TEST_F(GroupedPanel, HidingAnItemHidesTheItemsWhoseConditionNeedsIt)
{
    (void)settings->addGroup(new UCustomSettingsGroup("Main", nullptr, 0, 0));
    add("A", "Main");
    UExtCustomSettingsItem* b = add("B", "Main");
    UExtCustomSettingsItem* d = add("D", "Main", 0, "B");
    ASSERT_NE(open(), nullptr);
    EXPECT_EQ(root()->countSubviews(), 3);
    settings->setItemVisible(b, false);
    EXPECT_TRUE(b->isHidden());
    EXPECT_TRUE(d->isHidden());
    EXPECT_EQ(root()->countSubviews(), 1);
    EXPECT_EQ(settings->findValue("customview.visible.D")->getValue(), 0);
}

namespace {

// The frame's window system with a scripted mouse: held while positions (in the given view's
// coordinates) remain, one per tracking step; the cursors asked for are kept.
class ScriptedMouse : public UViewHost {
public:
    explicit ScriptedMouse(const UView& over) : m_host(*UView::host()), m_over(over) { UView::setHost(this); }
    ~ScriptedMouse() override { UView::setHost(&m_host); }
    ScriptedMouse(const ScriptedMouse&) = delete;

    bool isWindow(const UView* root) const override { return m_host.isWindow(root); }
    bool isWindowOpen(const UView* window) const override { return m_host.isWindowOpen(window); }
    UView* focusView() const override { return m_host.focusView(); }
    void setFocusView(UView* view) override { m_host.setFocusView(view); }
    uint32_t lastButtons() const override { return 1; }
    bool invalidateWindow(UView* window, const Orvantide::Rect& rect) override
    {
        return m_host.invalidateWindow(window, rect);
    }
    bool validateWindow(UView* window, const Orvantide::Rect& rect) override { return m_host.validateWindow(window, rect); }
    bool paintWindow(UView* window) override { return m_host.paintWindow(window); }
    bool windowScreenOrigin(const UView* window, Orvantide::Point& origin) const override
    {
        return m_host.windowScreenOrigin(window, origin);
    }
    uint32_t mouseButtons() const override { return step < path.size() ? 1u : 0u; }
    Orvantide::Point mousePosition() const override
    {
        Orvantide::Point at = step == 0 ? Orvantide::Point{} : path[step - 1];
        return m_over.localToScreen(at);
    }
    bool trackingStep() override
    {
        ++step;
        return true;
    }
    void setCursor(UView*, UCursor* cursor) override { cursors.push_back(cursor); }

    std::vector<Orvantide::Point> path;
    size_t step = 0;
    std::vector<UCursor*> cursors;

private:
    UViewHost& m_host;
    const UView& m_over;
};

} // namespace

TEST_F(GroupedPanel, BoundaryDragsStopAtTheTemplateMinimum)
{
    UIWizard::getOrCreate().registerTemplate("T", [](IController*) {
        auto* view = new UView(URect(0, 0, 20, 30), "T");
        view->setAutosizeFlags(static_cast<int16_t>(UView::kAttachRight | UView::kAttachBottom));
        return view;
    });
    settings->setFlags(UCustomViewSettings::kResizableGroups);
    (void)settings->addGroup(new UCustomSettingsGroup("Main", nullptr, 0, 0));
    UExtCustomSettingsItem* s = add("S", "Main", UCustomSettingsItem::kStretch);
    UExtCustomSettingsItem* t = add("T", "Main", UCustomSettingsItem::kStretch);
    ASSERT_NE(open(), nullptr);
    ASSERT_TRUE(root() && s->getView() && t->getView());
    ASSERT_TRUE(root()->isResizable());
    // S is widened past its template's 20; T stands at its template's 20.
    auto place = [&] {
        (void)s->getView()->setFrame(URect(0, 0, 80, 30), false);
        (void)t->getView()->setFrame(URect(80, 0, 100, 30), false);
    };
    struct Case {
        int32_t to;
        int32_t boundary;
    };
    const Case cases[] = {{40, 40}, {0, 20}, {-300, 20}, {100, 80}, {80, 80}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "dragged to " << c.to);
        place();
        ScriptedMouse mouse(*root());
        mouse.path = {{60, 15}, {c.to, 15}};
        EXPECT_TRUE(root()->onMouseDown({80, 15}));
        EXPECT_EQ(s->getView()->getFrame().right, c.boundary);
        EXPECT_EQ(t->getView()->getFrame().left, c.boundary);
        EXPECT_EQ(t->getView()->getFrame().right, 100) << "the far edge stays";
    }

    place();
    ScriptedMouse mouse(*root());
    UCursor* rowCursor = UCursor::get(UCustomGroupView::kRowBoundaryCursor);
    EXPECT_TRUE(root()->updateCursor({83, 15}));
    ASSERT_FALSE(mouse.cursors.empty());
    EXPECT_EQ(mouse.cursors.back(), rowCursor);
    EXPECT_FALSE(root()->updateCursor({40, 15})) << "inside one member: no boundary";
    EXPECT_EQ(mouse.cursors.back(), nullptr) << "the arrow comes back";
    (void)rowCursor->releaseReference();

    mouse.path = {{0, 15}};
    (void)root()->onMouseDown({40, 15});
    EXPECT_EQ(s->getView()->getFrame().right, 80) << "a press away from any boundary drags nothing";
}

TEST_F(GroupedPanel, ColumnBoundariesDragVerticallyUnderCursorSeven)
{
    settings->setFlags(UCustomViewSettings::kResizableGroups);
    (void)settings->addGroup(new UCustomSettingsGroup("Main", nullptr, UCustomSettingsGroup::kColumn, 0));
    UExtCustomSettingsItem* upper = add("S", "Main", UCustomSettingsItem::kStretch);
    UIWizard::getOrCreate().registerTemplate("T", [](IController*) {
        auto* view = new UView(URect(0, 0, 20, 30), "T");
        view->setAutosizeFlags(static_cast<int16_t>(UView::kAttachRight | UView::kAttachBottom));
        return view;
    });
    UExtCustomSettingsItem* lower = add("T", "Main", UCustomSettingsItem::kStretch);
    ASSERT_NE(open(), nullptr);
    ASSERT_TRUE(root() && upper->getView() && lower->getView());
    (void)upper->getView()->setFrame(URect(0, 0, 20, 90), false);
    (void)lower->getView()->setFrame(URect(0, 90, 20, 110), false);
    ScriptedMouse mouse(*root());
    UCursor* columnCursor = UCursor::get(UCustomGroupView::kColumnBoundaryCursor);
    EXPECT_TRUE(root()->updateCursor({20, 88}));
    ASSERT_FALSE(mouse.cursors.empty());
    EXPECT_EQ(mouse.cursors.back(), columnCursor);
    (void)columnCursor->releaseReference();
    mouse.path = {{20, 10}};
    EXPECT_TRUE(root()->onMouseDown({20, 90}));
    EXPECT_EQ(upper->getView()->getFrame().bottom, 30) << "stops at the upper template's 30";
    EXPECT_EQ(lower->getView()->getFrame().top, 30);
    EXPECT_EQ(lower->getView()->getFrame().bottom, 110);
}

TEST_F(GroupedPanel, BoundariesStayPutWithoutResizableGroups)
{
    (void)settings->addGroup(new UCustomSettingsGroup("Main", nullptr, UCustomSettingsGroup::kColumn, 0));
    add("A", "Main");
    UExtCustomSettingsItem* s = add("S", "Main", UCustomSettingsItem::kStretch);
    ASSERT_NE(open(), nullptr);
    ASSERT_FALSE(root()->isResizable());
    const URect before = s->getView()->getFrame();
    ScriptedMouse mouse(*root());
    mouse.path = {{10, 0}};
    (void)root()->onMouseDown({10, before.top});
    EXPECT_EQ(s->getView()->getFrame(), before);
    EXPECT_FALSE(root()->updateCursor({10, before.top}));
    EXPECT_TRUE(mouse.cursors.empty());
}

TEST_F(GroupedPanel, TheWindowMaximizesOnlyWhileTheContentIsUnbounded)
{
    (void)settings->addGroup(new UCustomSettingsGroup("Main", nullptr, UCustomSettingsGroup::kColumn, 0));
    add("S", "Main", UCustomSettingsItem::kStretch);
    UExtCustomSettingsItem* b = add("B", "Main", UCustomSettingsItem::kHidden);
    UWindow* window = open();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->canMaximize()) << "both maxima unlimited";
    window->maximize(true);

    settings->setItemVisible(b, true);
    EXPECT_FALSE(window->canMaximize()) << "a fixed member bounds the width";
    EXPECT_FALSE(window->isMaximized()) << "a bounded window leaves its maximised state";

    settings->setItemVisible(b, false);
    EXPECT_TRUE(window->canMaximize());
}

TEST_F(HeadlessFrame, SetupDialogClosesItsWindowOnTagOne)
{
    auto* settings = new UExtCustomViewSettings("Setup", "Setup");
    auto setup = Orvantide::IPtr<UCustomViewSetupController>::adopt(new UCustomViewSetupController("CustomViewSetup", settings));
    (void)settings->releaseReference();
    auto* dialog = new UBaseView(URect(0, 0, 100, 60), 0, "Setup");
    dialog->setController(setup.get());
    UWindow* window = dialog->setWindowMode(1, false, true);
    dialog->releaseReference();   // the window's now
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(controller.desktop().findWindowByController(setup.get()), window);
    UValue other;
    other.setTarget(setup.get(), 7, false);
    other.setValueAndSend(1);
    EXPECT_EQ(controller.desktop().findWindowByController(setup.get()), window) << "other tags leave it open";
    UValue close;
    close.setTarget(setup.get(), UCustomViewSetupController::kClose, false);
    close.setValueAndSend(1);
    EXPECT_EQ(controller.desktop().findWindowByController(setup.get()), nullptr);
    EXPECT_FALSE(window->isOpen());
    controller.deferRelease(window);   // whoever opens a window holds it
    controller.onIdle(false);
}

} // namespace customlayouts_test
