#include <gtest/gtest.h>

#include <string>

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
#include "ui/composite/ufloatingitemcontroller.h"
#include "ui/draw/uiwizard.h"
#include "ui/menu/umenu.h"
#include "ui/window/ucontroller.h"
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

} // namespace customlayouts_test
