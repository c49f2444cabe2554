#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/archive/fattributes.h"
#include "foundation/message/fmessage.h"
#include "foundation/message/fmessenger.h"
#include "foundation/object/cmstring.h"
#include "foundation/value/fcontroller.h"
#include "foundation/value/uvalue.h"
#include "foundation/value/uvalueproxy.h"
#include "project/gaction.h"
#include "ui/composite/ucustomsettingsitem.h"
#include "ui/composite/ucustomview.h"
#include "ui/composite/ucustomviewlayouts.h"
#include "ui/composite/ucustomviewsettings.h"
#include "ui/composite/uextcustomviewsettings.h"
#include "ui/composite/ucustomitemlistdef.h"
#include "ui/composite/ucustomviewsetupcontroller.h"
#include "ui/draw/udrawport.h"
#include "ui/draw/uidescription.h"
#include "ui/draw/uphysicaldrawdevice.h"
#include "ui/lists/umatrixview.h"
#include "ui/draw/uiwizard.h"
#include "ui/menu/umenu.h"
#include "studio/pluginhost/fpresetpool.h"
#include "ui/view/uview.h"

namespace customviews_test {

namespace {

// The host: answers one value of its own and records the messages it receives.
class HostController : public FController {
public:
    // Lives on the test's stack: nobody counts it.
    void retain() override {}
    void releaseController() override {}
    UValue* findValue(const char* name) override { return std::string(name) == "host.value" ? &own : nullptr; }
    int32_t handleMessage(FMessage& message) override
    {
        messages.emplace_back(message.getName().getText());
        return 0;
    }
    int count(const char* name) const
    {
        int n = 0;
        for (const std::string& m : messages)
            n += m == name ? 1 : 0;
        return n;
    }
    UValue own;
    std::vector<std::string> messages;
};

std::vector<std::string> namesOf(const UCustomViewSettings& settings)
{
    std::vector<std::string> names;
    for (int32_t i = 0; i < settings.getItems().count(); ++i)
        names.push_back(static_cast<UCustomSettingsItem*>(settings.getItems().at(i))->getName());
    return names;
}

std::vector<int32_t> tagsOf(UMenu& menu)
{
    std::vector<int32_t> tags;
    for (int32_t i = 0; i < menu.countItems(); ++i)
        if (!menu.getItem(i)->isSeparator())
            tags.push_back(menu.getItem(i)->getTag());
    return tags;
}

class CustomViewsTest : public ::testing::Test {
protected:
    CustomViewsTest()
    {
        UIWizard& wizard = UIWizard::getOrCreate();
        // "Nothing" builds no view; every other item template a 20 x 10 view titled after it.
        for (const char* name : {"A", "B", "C", "V0", "V1"})
            wizard.registerTemplate(name, [name](IController*) { return new UView(URect(0, 0, 20, 10), name); });
        wizard.registerTemplate("Nothing", [](IController*) -> UView* { return nullptr; });
        UCustomViewSettings::setSetupStore(store.get());
    }
    ~CustomViewsTest() override
    {
        UCustomViewSettings::setSetupStore(nullptr);
        FPresetPool::global().clear();
        if (FMessenger* messenger = FMessenger::instance())
            messenger->dispatchPosted();
        UIWizard::destroy();
    }

    // Items A, B, C (fixed when asked); variants V0 and V1.
    static UExtCustomViewSettings* makeSettings(const char* name, uint32_t flagsOfA = 0)
    {
        auto* settings = new UExtCustomViewSettings(name, name);
        (void)settings->addItem(new UExtCustomSettingsItem("A", "Item A", flagsOfA));
        (void)settings->addItem(new UExtCustomSettingsItem("B", "Item B"));
        (void)settings->addItem(new UExtCustomSettingsItem("C", "Item C"));
        for (const char* variant : {"V0", "V1"})
            (void)settings->addVariant(new UExtCustomSettingsItem(variant, variant, UCustomSettingsItem::kVariant));
        return settings;
    }

    Orvantide::IPtr<FAttributes> store = Orvantide::IPtr<FAttributes>::adopt(new FAttributes);
    HostController host;
};

struct StoredItem {
    const char* name;
    int64_t order;   // -100: no "Order"
    bool hidden;
};

Orvantide::IPtr<FAttributes> storedSetup(const std::vector<StoredItem>& items)
{
    auto setup = Orvantide::IPtr<FAttributes>::adopt(new FAttributes);
    for (const StoredItem& item : items) {
        auto entry = Orvantide::IPtr<FAttributes>::adopt(new FAttributes);
        if (item.order != -100)
            (void)entry->setInt64("Order", item.order);
        if (item.hidden)
            (void)entry->setInt64("Hidden", 1);
        (void)setup->setObject(item.name, entry);
    }
    return setup;
}

} // namespace

TEST_F(CustomViewsTest, RestoreItemsAppliesTheOrderOnlyWhenEveryItemHasItsOwnSlot)
{
    struct Case {
        const char* what;
        std::vector<StoredItem> stored;
        bool fixedA;
        std::vector<std::string> order;
        bool aHidden;
    };
    const std::vector<std::string> unchanged{"A", "B", "C"};
    const Case cases[] = {
        {"complete and consistent", {{"A", 0, false}, {"B", 1, true}, {"C", 2, false}}, false, unchanged, false},
        {"order changed", {{"A", 2, false}, {"B", 0, false}, {"C", 1, false}}, false, {"B", "C", "A"}, false},
        {"Order 5 for 3 items", {{"A", 5, false}, {"B", 0, false}, {"C", 1, false}}, false, {"B", "C", "A"}, false},
        {"large gap below the limit", {{"A", 65535, false}, {"B", 0, false}, {"C", 1, false}}, false, {"B", "C", "A"}, false},
        {"order at the limit", {{"A", 65536, true}, {"B", 0, false}, {"C", 1, false}}, false, unchanged, true},
        {"absurd order", {{"A", int64_t(1) << 40, false}, {"B", 0, false}, {"C", 1, false}}, false, unchanged, false},
        {"negative counts as 0", {{"A", 2, false}, {"B", -7, false}, {"C", 1, false}}, false, {"B", "C", "A"}, false},
        {"repeated order", {{"A", 1, true}, {"B", 1, false}, {"C", 0, false}}, false, unchanged, true},
        {"missing item", {{"A", 1, true}, {"B", 0, false}}, false, unchanged, true},
        {"missing Order", {{"A", -100, false}, {"B", 0, false}, {"C", 1, false}}, false, unchanged, false},
        {"moved fixed item", {{"A", 2, true}, {"B", 0, false}, {"C", 1, false}}, true, unchanged, false},
    };
    for (const Case& c : cases) {
        auto settings = Orvantide::IPtr<UExtCustomViewSettings>::adopt(
            makeSettings("Strip", c.fixedA ? UCustomSettingsItem::kFixed : 0));
        settings->setCurrentVariant(1);
        settings->restoreItems(*storedSetup(c.stored));
        EXPECT_EQ(namesOf(*settings), c.order) << c.what;
        EXPECT_EQ(settings->findItem("A")->isHidden(), c.aHidden) << c.what;
        EXPECT_EQ(settings->getCurrentVariant(), -1) << c.what;
    }
}

TEST_F(CustomViewsTest, StoredSetupRoundTripsAndBadVariantsReadAsNone)
{
    {
        auto settings = Orvantide::IPtr<UExtCustomViewSettings>::adopt(makeSettings("Strip"));
        CmLinkedList moved;
        (void)moved.add(settings->findItem("C"));
        (void)moved.add(settings->findItem("A"));
        settings->moveItemsBefore(settings->findItem("A"), moved);
        settings->findItem("B")->setHidden(true);
        settings->setCurrentVariant(1);
        settings->saveSetup();
    }
    auto settings = Orvantide::IPtr<UExtCustomViewSettings>::adopt(makeSettings("Strip"));
    settings->loadSetup();
    EXPECT_EQ(namesOf(*settings), (std::vector<std::string>{"C", "A", "B"}));
    EXPECT_TRUE(settings->findItem("B")->isHidden());
    EXPECT_EQ(settings->getCurrentVariant(), 1);

    const std::pair<int64_t, int16_t> variants[] = {{-1, -1}, {0, 0}, {1, 1}, {2, -1}, {-2, -1}, {65537, -1}, {-65535, -1}};
    for (const auto& [stored, read] : variants) {
        (void)store->getAttributes("Strip")->getAttributes("Setup")->setInt64("Variant", stored);
        settings->loadSetup();
        EXPECT_EQ(settings->getCurrentVariant(), read) << stored;
    }
}

TEST_F(CustomViewsTest, MenuTagsFollowItemsVariantsPresetsAndSetup)
{
    auto settings = Orvantide::IPtr<UExtCustomViewSettings>::adopt(makeSettings("Strip", UCustomSettingsItem::kFixed));
    settings->findItem("C")->setHidden(true);
    auto* presets = castTo<CmContainer>(FPresetPool::global().getPresetList("Strip", 0));
    ASSERT_NE(presets, nullptr);
    std::vector<Orvantide::IPtr<FAttributes>> kept;
    for (int i = 0; i < 30; ++i) {
        kept.push_back(Orvantide::IPtr<FAttributes>::adopt(new FAttributes));
        (void)kept.back()->setText("Name", ("P" + std::to_string(i)).c_str());
        (void)presets->add(kept.back().get());
    }
    std::vector<int32_t> expected{2, 3, 1001, 2001, 1002, 1003};
    for (int32_t tag = 2002; tag <= 2022; ++tag)
        expected.push_back(tag);
    auto menu = Orvantide::IPtr<UMenu>::adopt(settings->buildContextMenu());
    EXPECT_EQ(tagsOf(*menu), expected) << "fixed A has no entry; 21 of the 30 presets";
    EXPECT_TRUE(menu->findItemByTag(2)->isChecked());
    EXPECT_FALSE(menu->findItemByTag(3)->isChecked()) << "C is hidden";
    EXPECT_TRUE(menu->findItemByTag(1001)->isEnabled()) << "C is hidden";
    EXPECT_EQ(menu->findItemByTag(2002)->title(), "P0");

    UIWizard::getOrCreate().registerTemplate("CustomViewSetup", [](IController*) -> UView* { return nullptr; });
    menu = Orvantide::IPtr<UMenu>::adopt(settings->buildContextMenu());
    expected.push_back(2023);
    EXPECT_EQ(tagsOf(*menu), expected);
}

TEST_F(CustomViewsTest, ItemsPastPosition999GetNoMenuEntry)
{
    auto settings = Orvantide::IPtr<UCustomViewSettings>::adopt(new UCustomViewSettings("", ""));
    for (int i = 0; i < 1003; ++i)
        (void)settings->addItem(new UCustomSettingsItem(("I" + std::to_string(i)).c_str(), "x", "", 0));
    auto menu = Orvantide::IPtr<UMenu>::adopt(settings->buildContextMenu());
    const std::vector<int32_t> tags = tagsOf(*menu);
    ASSERT_EQ(tags.size(), 1002u);
    EXPECT_EQ(tags[999], 1000);
    EXPECT_EQ(tags[1000], 1001) << "Show All once, right after the last item";
    EXPECT_EQ(tags[1001], 2001);
}

TEST_F(CustomViewsTest, MenuChoicesShowHideAndSwitchVariants)
{
    auto settings = makeSettings("Strip");
    auto view = Orvantide::IPtr<UCustomView>::adopt(new UCustomView(settings, &host, URect(0, 0, 100, 10)));
    settings->rebuildView();
    ASSERT_EQ(view->countSubviews(), 3);
    EXPECT_EQ(host.count("Reset State"), 1);

    settings->handleMenuItem(1);
    settings->handleMenuItem(2);
    EXPECT_EQ(view->countSubviews(), 1);
    settings->handleMenuItem(3);
    EXPECT_EQ(view->countSubviews(), 1) << "hiding the last shown item is refused";
    EXPECT_FALSE(settings->findItem("C")->isHidden());

    settings->handleMenuItem(1003);
    ASSERT_EQ(view->countSubviews(), 1);
    EXPECT_EQ(view->getFirstSubview()->title(), "V1");
    settings->handleMenuItem(1001);
    EXPECT_EQ(settings->getCurrentVariant(), -1);
    EXPECT_EQ(view->countSubviews(), 3);
}

TEST_F(CustomViewsTest, DefaultRestoresTheDescribedArrangement)
{
    UIWizard::getOrCreate().registerCustomViewSettings("Strip", [] { return makeSettings("Strip"); });
    auto settings = makeSettings("Strip");
    auto view = Orvantide::IPtr<UCustomView>::adopt(new UCustomView(settings, &host, URect(0, 0, 100, 10)));
    settings->restoreItems(*storedSetup({{"A", 2, true}, {"B", 0, false}, {"C", 1, false}}));
    ASSERT_EQ(namesOf(*settings), (std::vector<std::string>{"B", "C", "A"}));
    settings->handleMenuItem(UCustomViewSettings::kDefaultTag);
    EXPECT_EQ(namesOf(*settings), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_FALSE(settings->findItem("A")->isHidden());
    EXPECT_EQ(view->countSubviews(), 3);
}

TEST_F(CustomViewsTest, VisibilityValuesPostTheirChanges)
{
    auto settings = makeSettings("Strip");
    auto view = Orvantide::IPtr<UCustomView>::adopt(new UCustomView(settings, &host, URect(0, 0, 100, 10)));
    settings->rebuildView();
    UValue* b = settings->findValue("customview.visible.B");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->getTag(), UExtCustomViewSettings::kVisibilityTag);
    EXPECT_EQ(b->getValue(), 1);
    EXPECT_EQ(settings->findValue("customview.visible.Nope"), nullptr);
    EXPECT_EQ(settings->findValue("host.value"), &host.own) << "other names go to the host";
    EXPECT_TRUE(settings->checkCondition("B"));

    b->setValueAndSend(0);
    EXPECT_FALSE(settings->findItem("B")->isHidden()) << "not inside the notice";
    FMessenger::instance()->dispatchPosted();
    EXPECT_TRUE(settings->findItem("B")->isHidden());
    EXPECT_FALSE(settings->checkCondition("B"));
    EXPECT_EQ(view->countSubviews(), 2);

    UValue* v1 = settings->findValue("customview.visible.V1");
    ASSERT_NE(v1, nullptr);
    v1->setValueAndSend(1);
    EXPECT_EQ(settings->getCurrentVariant(), -1);
    FMessenger::instance()->dispatchPosted();
    EXPECT_EQ(settings->getCurrentVariant(), 1);
    EXPECT_EQ(v1->getValue(), 1);
    v1->setValueAndSend(0);
    EXPECT_EQ(v1->getValue(), 1) << "a variant is replaced, never switched off";
}

TEST_F(CustomViewsTest, KeyCommandsToggleItemsThroughInterpret)
{
    auto settings = makeSettings("Strip");
    settings->setCommandCategory("Strip Items");
    auto view = Orvantide::IPtr<UCustomView>::adopt(new UCustomView(settings, &host, URect(0, 0, 100, 10)));
    settings->rebuildView();
    auto interpret = [&](const char* name, const char* category, const char* command) {
        FMessage message(name);
        auto action = Orvantide::IPtr<GAction>::adopt(new GAction(category, command));
        message.setObjectArg("Action", action.get());
        return settings->notify(message);
    };
    EXPECT_EQ(interpret("CanInterpret", "Strip Items", "B"), 1);
    EXPECT_EQ(interpret("Interpret", "Other", "B"), 0);
    EXPECT_FALSE(settings->findItem("B")->isHidden());
    EXPECT_EQ(interpret("Interpret", "Strip Items", "B"), 1);
    EXPECT_TRUE(settings->findItem("B")->isHidden());
    EXPECT_EQ(interpret("Interpret", "Strip Items", "Unknown"), 0);
    FMessage bare("Interpret");
    EXPECT_EQ(settings->notify(bare), -1);
    FMessage noItem("ShowItem");
    EXPECT_EQ(settings->notify(noItem), -1);
}

TEST_F(CustomViewsTest, TemplatesThatBuildNothingLeaveTheRestBuilt)
{
    auto settings = new UExtCustomViewSettings("Strip", "Strip");
    (void)settings->addItem(new UExtCustomSettingsItem("Nothing", "N"));
    (void)settings->addItem(new UExtCustomSettingsItem("Missing", "M"));
    (void)settings->addItem(new UExtCustomSettingsItem("B", "B"));
    (void)settings->addVariant(new UExtCustomSettingsItem("Nothing", "N", UCustomSettingsItem::kVariant));
    auto view = Orvantide::IPtr<UCustomView>::adopt(new UCustomView(settings, &host, URect(0, 0, 100, 10)));
    settings->rebuildView();
    ASSERT_EQ(view->countSubviews(), 1);
    EXPECT_EQ(view->getFirstSubview()->title(), "B");
    settings->handleMenuItem(1002);
    EXPECT_EQ(view->countSubviews(), 0);
}

TEST_F(CustomViewsTest, LayoutsSwitchSettingsAndKeepProxiesBound)
{
    UIWizard& wizard = UIWizard::getOrCreate();
    wizard.registerCustomViewSettings("Wide", [] { return makeSettings("Wide"); });
    wizard.registerCustomViewSettings("Narrow", [] {
        auto* settings = new UExtCustomViewSettings("Narrow", "Narrow");
        (void)settings->addItem(new UExtCustomSettingsItem("A", "A"));
        return settings;
    });
    std::vector<Orvantide::IPtr<CmObject>> layouts;
    layouts.push_back(Orvantide::IPtr<CmObject>::adopt(new UCustomLayoutItem("Narrow", "Narrow", 0)));
    layouts.push_back(Orvantide::IPtr<CmObject>::adopt(new UCustomLayoutItem("Wide", "Wide", UCustomLayoutItem::kDefault)));
    wizard.registerCustomViewLayouts("Panel", layouts);

    {
        auto view = Orvantide::IPtr<UExtCustomView>::adopt(
            new UExtCustomView(UCustomViewLayouts::create("Panel"), &host, URect(0, 0, 100, 10)));
        UCustomViewLayouts* panel = view->getLayouts();
        ASSERT_NE(view->getSettings(), nullptr);
        EXPECT_EQ(view->getSettings()->getName(), "Wide") << "the default layout";
        EXPECT_EQ(panel->findValue("customview.visible.Zzz"), nullptr);
        UValue* proxyB = panel->findValue("customview.visible.B");
        ASSERT_NE(proxyB, nullptr);
        EXPECT_EQ(panel->findValue("customview.visible.B"), proxyB);
        auto* wide = view->getSettings();
        EXPECT_EQ(castTo<UValueProxy>(proxyB)->getProxiedValue(), wide->findValue("customview.visible.B"));

        const int resetsBefore = host.count("Reset State");
        panel->switchLayout(panel->findLayout("Wide"));
        EXPECT_EQ(view->getSettings(), wide) << "the shown layout: nothing happens";
        EXPECT_EQ(host.count("Reset State"), resetsBefore);

        auto menu = Orvantide::IPtr<UMenu>::adopt(panel->buildLayoutMenu());
        EXPECT_TRUE(menu->findItemByTag(1)->isChecked());
        FMessage select("MenuSelect");
        select.setInt64Arg("Tag", 0);
        EXPECT_EQ(panel->notify(select), 1);
        ASSERT_NE(view->getSettings(), nullptr);
        EXPECT_EQ(view->getSettings()->getName(), "Narrow");
        EXPECT_EQ(castTo<UValueProxy>(proxyB)->getProxiedValue(), nullptr) << "Narrow has no B";
        UValue* proxyA = panel->findValue("customview.visible.A");
        ASSERT_NE(proxyA, nullptr);
        EXPECT_EQ(castTo<UValueProxy>(proxyA)->getProxiedValue(), view->getSettings()->findValue("customview.visible.A"));
    }
    auto again = Orvantide::IPtr<UExtCustomView>::adopt(
        new UExtCustomView(UCustomViewLayouts::create("Panel"), &host, URect(0, 0, 100, 10)));
    ASSERT_NE(again->getSettings(), nullptr);
    EXPECT_EQ(again->getSettings()->getName(), "Narrow") << "the layout chosen last";
}

TEST_F(CustomViewsTest, SetupDialogShowsHidesAndMovesTheSelectedItems)
{
    UIWizard::getOrCreate().registerTemplate("D", [](IController*) { return new UView(URect(0, 0, 20, 10), "D"); });
    auto settings = makeSettings("Strip", UCustomSettingsItem::kFixed);
    (void)settings->addItem(new UExtCustomSettingsItem("D", "Item D"));
    auto view = Orvantide::IPtr<UCustomView>::adopt(new UCustomView(settings, &host, URect(0, 0, 100, 10)));
    auto setup = Orvantide::IPtr<UCustomViewSetupController>::adopt(
        new UCustomViewSetupController("CustomViewSetup", settings));
    auto make = [&](const char* name) {
        auto node = Orvantide::IPtr<UIDescriptionNode>::adopt(new UIDescriptionNode(UIDescriptionNode::kElement, name));
        return Orvantide::IPtr<UView>::adopt(setup->createView(node.get(), nullptr));
    };
    auto visibleView = make("visibleItems");
    // As the shipped skin describes it: a view element with the list's name.
    auto hiddenNode = Orvantide::IPtr<UIDescriptionNode>::adopt(new UIDescriptionNode(UIDescriptionNode::kElement, "view"));
    hiddenNode->setAttribute("name", "hiddenItems");
    auto hiddenView = Orvantide::IPtr<UView>::adopt(setup->createView(hiddenNode.get(), nullptr));
    ASSERT_NE(visibleView, nullptr);
    ASSERT_NE(hiddenView, nullptr);
    EXPECT_EQ(make("other"), nullptr);
    auto* visible = static_cast<UMatrixView*>(visibleView.get());
    auto* hidden = static_cast<UMatrixView*>(hiddenView.get());
    UCustomItemListDef* visibleDef = setup->getListDef(false);
    ASSERT_EQ(visible->getRowCount(), 3) << "fixed A is in neither list";
    EXPECT_EQ(hidden->getRowCount(), 0);
    auto press = [&](const char* button) { setup->findValue(button)->setValueAndSend(1); };

    visible->selectRow(0);
    press("moveUp");
    EXPECT_EQ(namesOf(*settings), (std::vector<std::string>{"A", "B", "C", "D"})) << "no row above the first";

    visible->deselectAll();
    visible->selectRow(0);
    visible->selectRow(1);
    press("moveDown");
    EXPECT_EQ(namesOf(*settings), (std::vector<std::string>{"A", "D", "B", "C"}));
    EXPECT_TRUE(visible->isRowSelected(1) && visible->isRowSelected(2) && !visible->isRowSelected(0))
        << "the moved items stay selected";
    EXPECT_EQ(visibleDef->itemAtRow(0)->getName(), "D");

    visible->deselectAll();
    visible->selectRow(2);
    press("moveUp");
    EXPECT_EQ(namesOf(*settings), (std::vector<std::string>{"A", "D", "C", "B"}));

    visible->deselectAll();
    visible->selectRow(0);
    settings->setCurrentVariant(1);
    press("hideItems");
    EXPECT_TRUE(settings->findItem("D")->isHidden());
    EXPECT_EQ(visible->getRowCount(), 2);
    EXPECT_EQ(hidden->getRowCount(), 1);
    EXPECT_EQ(settings->getCurrentVariant(), -1);
    EXPECT_EQ(view->countSubviews(), 3) << "rebuilt: A, C and B";

    hidden->selectRow(0);
    press("showItems");
    EXPECT_FALSE(settings->findItem("D")->isHidden());
    EXPECT_EQ(hidden->getRowCount(), 0);
    EXPECT_EQ(view->countSubviews(), 4);
    press("showItems");
    EXPECT_EQ(view->countSubviews(), 4) << "nothing selected: nothing changes";
}

namespace {

// Keeps the texts drawn and their rectangles.
class TextLog : public UPhysicalDrawDevice {
public:
    explicit TextLog(platform::Surface& surface) : UPhysicalDrawDevice(platform::PixelView(surface)) {}
    void drawStringInRect(std::string_view text, const platform::Rect& rect, int32_t alignment, int32_t margin) override
    {
        texts.push_back({std::string(text), rect, alignment});
        UPhysicalDrawDevice::drawStringInRect(text, rect, alignment, margin);
    }
    struct Text {
        std::string text;
        platform::Rect rect;
        int32_t alignment;
    };
    std::vector<Text> texts;
};

} // namespace

TEST_F(CustomViewsTest, SetupListsDrawEachItemsTitleThreePixelsIn)
{
    auto settings = Orvantide::IPtr<UExtCustomViewSettings>::adopt(makeSettings("Strip", UCustomSettingsItem::kFixed));
    (void)settings->addItem(new UExtCustomSettingsItem("E", nullptr));
    auto list = Orvantide::IPtr<UCustomItemListDef>::adopt(new UCustomItemListDef(settings.get(), false));
    platform::Surface surface(200, 40);
    struct Case {
        int32_t row;
        const char* text;   // null: nothing drawn
    };
    const Case cases[] = {{0, "Item B"}, {1, "Item C"}, {2, ""}, {3, nullptr}, {-1, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << c.row);
        auto device = Orvantide::IPtr<TextLog>::adopt(new TextLog(surface));
        UDrawPort port(device.get(), {0, 0}, {0, 0, 200, 40});
        EXPECT_EQ(list->drawCell(port, URect(10, 4, 90, 20), 0, c.row), c.text != nullptr);
        if (!c.text) {
            EXPECT_TRUE(device->texts.empty());
            continue;
        }
        ASSERT_EQ(device->texts.size(), 1u);
        EXPECT_EQ(device->texts[0].text, c.text);
        EXPECT_EQ(device->texts[0].rect.x, 13);
        EXPECT_EQ(device->texts[0].rect.width, 77);
        EXPECT_EQ(device->texts[0].alignment, UDrawDevice::kAlignLeft);
    }
}

} // namespace customviews_test
