#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchive.h"
#include "foundation/object/cmstring.h"
#include "foundation/stream/fmemorystream.h"
#include "foundation/value/fcontroller.h"
#include "foundation/value/uvalue.h"
#include "ui/composite/ucustomitemlistdef.h"
#include "ui/composite/ucustomsettingsitem.h"
#include "ui/composite/ucustomview.h"
#include "ui/composite/ucustomviewsettings.h"
#include "ui/composite/ucustomviewsetupcontroller.h"
#include "ui/presets/upresetcontroller.h"
#include "ui/presets/upresetlistvalue.h"
#include "ui/view/utemplateview.h"
#include "ui/view/uview.h"

namespace viewsettings_test {

namespace {

// The controller the item views are built with: counts its references and answers conditions from
// a set, recording what it was asked.
class CountingController : public FController {
public:
    void retain() override { ++retained; }
    void releaseController() override { ++released; }
    bool checkCondition(const char* name) override
    {
        asked.emplace_back(name ? name : "");
        return trueConditions.count(name ? name : "") != 0;
    }
    int retained = 0;
    int released = 0;
    std::vector<std::string> asked;
    std::set<std::string> trueConditions;
};

class CountingSettings : public UCustomViewSettings {
public:
    using UCustomViewSettings::UCustomViewSettings;
    void variantViewAdded() override { ++variantsAdded; }
    int variantsAdded = 0;
};

class ChangeCounter : public CmObject {
public:
    void update(CmObject*, int32_t message) override { messages.push_back(message); }
    std::vector<int32_t> messages;
};

std::vector<std::string> subviewTitles(UView& view)
{
    std::vector<std::string> titles;
    for (UView* subview : view.subviews())
        titles.push_back(subview->title());
    return titles;
}

std::vector<std::string> itemNames(const UCustomViewSettings& settings)
{
    std::vector<std::string> names;
    for (int32_t i = 0; i < settings.getItems().count(); ++i)
        names.push_back(static_cast<UCustomSettingsItem*>(settings.getItems().at(i))->getName());
    return names;
}

class ViewSettingsTest : public ::testing::Test {
protected:
    ViewSettingsTest()
    {
        // Templates "Meter", "Fader" and "Wide" exist; each builds a 40-pixel view titled after it.
        UTemplateView::setTemplateBuilder([](const char* name, IController*) -> UView* {
            const std::string text = name ? name : "";
            if (text != "Meter" && text != "Fader" && text != "Wide")
                return nullptr;
            return new UView(URect(0, 0, 40, 30), text.c_str());
        });
    }
    ~ViewSettingsTest() override
    {
        UTemplateView::setTemplateBuilder(nullptr);
        UCustomViewSettings::setSetupStore(nullptr);
    }
    // Settings with the items Meter, Fader (condition "hasFader") and Knob (alternative Wide),
    // shown in a view of their own; the caller gets the view.
    Orvantide::IPtr<UCustomView> makeView(CountingSettings*& settings, uint8_t flags = 0)
    {
        settings = new CountingSettings("Channel Strip", "Strip");
        settings->setFlags(flags);
        (void)settings->addItem(new UCustomSettingsItem("Meter", "Meter", "", 0));
        (void)settings->addItem(new UCustomSettingsItem("Fader", "Fader", "hasFader", 0));
        auto* knob = new UCustomSettingsItem("Knob", "Knob", "", 0);
        knob->setAlternativeName("Wide");
        (void)settings->addItem(knob);
        return Orvantide::IPtr<UCustomView>::adopt(new UCustomView(settings, &controller, URect(0, 0, 300, 40)));
    }

    CountingController controller;
};

} // namespace

TEST(CustomSettingsItems, IndexesFollowTheOrderOfAddingVariantsGetNone)
{
    auto settings = Orvantide::IPtr<UCustomViewSettings>::adopt(new UCustomViewSettings("S", "T"));
    std::vector<UCustomSettingsItem*> items;
    for (const char* name : {"A", "B", "C"}) {
        items.push_back(new UCustomSettingsItem(name, name, "", 0));
        EXPECT_TRUE(settings->addItem(items.back()));
    }
    for (int16_t i = 0; i < 3; ++i)
        EXPECT_EQ(items[static_cast<size_t>(i)]->getIndex(), i);
    auto* variant = new UCustomSettingsItem("V", "V", "", UCustomSettingsItem::kVariant);
    EXPECT_TRUE(settings->addVariant(variant));
    EXPECT_EQ(variant->getIndex(), -1);
    EXPECT_TRUE(variant->isVariant());
    EXPECT_FALSE(settings->addItem(nullptr));
}

TEST_F(ViewSettingsTest, EmptyConditionsAreNeverEvaluated)
{
    auto settings = Orvantide::IPtr<UCustomViewSettings>::adopt(new UCustomViewSettings("S", "T"));
    settings->attachView(nullptr, &controller, nullptr);
    controller.trueConditions = {"hasFader"};
    struct Case {
        const char* condition;
        bool available;
    };
    const Case cases[] = {{"", true}, {"hasFader", true}, {"hasMeter", false}};
    for (const Case& c : cases)
        EXPECT_EQ(settings->isItemAvailable(UCustomSettingsItem("X", "X", c.condition, 0)), c.available) << c.condition;
    EXPECT_EQ(controller.asked, (std::vector<std::string>{"hasFader", "hasMeter"}));
    settings->attachView(nullptr, nullptr, nullptr);
}

TEST_F(ViewSettingsTest, AttachingTheSameDelegateNeitherRetainsNorReleases)
{
    auto settings = Orvantide::IPtr<UCustomViewSettings>::adopt(new UCustomViewSettings("S", "T"));
    settings->attachView(nullptr, &controller, nullptr);
    EXPECT_EQ(controller.retained, 1);
    settings->attachView(nullptr, &controller, nullptr);
    EXPECT_EQ(controller.retained, 1);
    EXPECT_EQ(controller.released, 0);
    CountingController other;
    settings->attachView(nullptr, &other, nullptr);
    EXPECT_EQ(controller.released, 1);
    EXPECT_EQ(other.retained, 1);
    EXPECT_EQ(settings->getDelegate(), &other);
    settings = nullptr;
    EXPECT_EQ(other.released, 1) << "the settings' end releases the delegate";
}

TEST_F(ViewSettingsTest, TheViewAttachesAndDetachesItself)
{
    struct Case {
        uint8_t flags;
        uint32_t layout;
        bool compositeFlag;
    };
    const Case cases[] = {
        {0, 0x101, true},
        {UCustomViewSettings::kColumnLayout, 0x102, true},
        {UCustomViewSettings::kNoViewFlag, 0x101, false},
    };
    for (const Case& c : cases) {
        CountingSettings* settings = nullptr;
        auto view = makeView(settings, c.flags);
        auto keep = Orvantide::IPtr<UCustomViewSettings>::share(settings);
        EXPECT_EQ(view->getLayouter().getOptions(), c.layout) << int(c.flags);
        EXPECT_EQ((view->getFlags() & UView::kCompositeFlag) != 0, c.compositeFlag) << int(c.flags);
        EXPECT_EQ(view->getState(), UCustomView::kAttached);
        EXPECT_EQ(settings->getView(), view.get());
        EXPECT_EQ(settings->getLayouter(), &view->getLayouter());
        EXPECT_EQ(settings->getDelegate(), &controller);
        view = nullptr;
        EXPECT_EQ(settings->getView(), nullptr);
        EXPECT_EQ(settings->getLayouter(), nullptr);
        EXPECT_EQ(settings->getDelegate(), &controller) << "the delegate stays";
    }
}

TEST_F(ViewSettingsTest, RebuildBuildsTheShownAvailableItems)
{
    CountingSettings* settings = nullptr;
    auto view = makeView(settings);
    settings->rebuildView();
    EXPECT_EQ(subviewTitles(*view), (std::vector<std::string>{"Meter", "Wide"}))
        << "Fader's condition is false; Knob falls back to its alternative template";
    EXPECT_EQ(view->subviews()[1]->getFrame().left, 40) << "laid out in a row";

    controller.trueConditions = {"hasFader"};
    static_cast<UCustomSettingsItem*>(settings->getItems().at(0))->setFlags(UCustomSettingsItem::kHidden);
    settings->rebuildView();
    EXPECT_EQ(subviewTitles(*view), (std::vector<std::string>{"Fader", "Wide"})) << "the old views are gone";
    EXPECT_EQ(settings->variantsAdded, 0);
}

TEST_F(ViewSettingsTest, VariantsReplaceTheItems)
{
    {
        auto settings = Orvantide::IPtr<CountingSettings>::adopt(new CountingSettings("Empty", "E"));
        settings->addReference();
        auto view = Orvantide::IPtr<UCustomView>::adopt(new UCustomView(settings.get(), &controller, URect(0, 0, 50, 20)));
        settings->rebuildView();
        EXPECT_EQ(settings->getCurrentVariant(), 0) << "no items: the first variant";
        EXPECT_EQ(settings->variantsAdded, 1) << "told even without a record";
        EXPECT_TRUE(view->subviews().empty());
    }
    CountingSettings* settings = nullptr;
    auto view = makeView(settings);
    (void)settings->addVariant(new UCustomSettingsItem("Nothing", "N", "", UCustomSettingsItem::kVariant));
    (void)settings->addVariant(new UCustomSettingsItem("Wide", "W", "", UCustomSettingsItem::kVariant));
    settings->setCurrentVariant(1);
    settings->rebuildView();
    EXPECT_EQ(subviewTitles(*view), std::vector<std::string>{"Wide"});
    EXPECT_EQ(settings->variantsAdded, 1);
    settings->setCurrentVariant(0);
    settings->rebuildView();
    EXPECT_TRUE(view->subviews().empty()) << "a variant without template builds nothing";
    EXPECT_EQ(settings->variantsAdded, 2);
}

TEST_F(ViewSettingsTest, PresetsKeepOrderHiddenItemsAndVariant)
{
    CountingSettings* settings = nullptr;
    auto view = makeView(settings);
    ChangeCounter counter;
    settings->addDependent(&counter);
    auto preset = Orvantide::IPtr<FMemoryStream>::adopt(settings->storePreset(settings));
    ASSERT_TRUE(preset);

    // Reversed, Meter hidden, a variant chosen.
    auto reordered = Orvantide::IPtr<FAttributes>::adopt(new FAttributes);
    (void)reordered->setText("Items", "Knob\nUnknown\nFader\nMeter\nKnob\n");
    (void)reordered->setText("Hidden", "Meter\n");
    (void)reordered->setInt64("Variant", -1);
    ASSERT_TRUE(settings->restoreState(reordered.get()));
    EXPECT_EQ(itemNames(*settings), (std::vector<std::string>{"Knob", "Fader", "Meter"}));
    EXPECT_EQ(static_cast<UCustomSettingsItem*>(settings->getItems().at(2))->getIndex(), 2);
    EXPECT_EQ(subviewTitles(*view), std::vector<std::string>{"Wide"}) << "rebuilt; Meter hidden, Fader unavailable";
    EXPECT_EQ(counter.messages, std::vector<int32_t>{UCustomViewSettings::kChanged});

    ASSERT_TRUE(settings->loadPreset(settings, preset.get()));
    EXPECT_EQ(itemNames(*settings), (std::vector<std::string>{"Meter", "Fader", "Knob"}));
    EXPECT_EQ(subviewTitles(*view), (std::vector<std::string>{"Meter", "Wide"}));
    settings->removeDependent(&counter);
}

TEST_F(ViewSettingsTest, ForeignPresetsChangeNothing)
{
    CountingSettings* settings = nullptr;
    auto view = makeView(settings);
    const std::vector<std::string> before = itemNames(*settings);

    auto text = Orvantide::IPtr<CmObject>::adopt(new CmString("Items"));
    EXPECT_FALSE(settings->restoreState(text.get())) << "only attributes";
    EXPECT_FALSE(settings->restoreState(nullptr));
    EXPECT_FALSE(settings->loadPreset(settings, text.get())) << "only memory streams";

    auto garbage = Orvantide::IPtr<FMemoryStream>::adopt(new FMemoryStream);
    const char bytes[] = "\xff\xff\xff\x7f not an archive";
    (void)garbage->write(bytes, sizeof(bytes));
    EXPECT_FALSE(settings->loadPreset(settings, garbage.get()));
    EXPECT_EQ(itemNames(*settings), before);

    auto empty = Orvantide::IPtr<FAttributes>::adopt(new FAttributes);
    EXPECT_TRUE(settings->restoreState(empty.get()));
    EXPECT_EQ(itemNames(*settings), before) << "a state naming no items keeps the order";
}

TEST_F(ViewSettingsTest, TheSetupIsStoredWhenTheViewEnds)
{
    auto store = Orvantide::IPtr<FAttributes>::adopt(new FAttributes);
    UCustomViewSettings::setSetupStore(store.get());
    {
        CountingSettings* settings = nullptr;
        auto view = makeView(settings);
        for (const char* variant : {"V0", "V1", "V2"})
            (void)settings->addVariant(new UCustomSettingsItem(variant, variant, "", UCustomSettingsItem::kVariant));
        auto reordered = Orvantide::IPtr<FAttributes>::adopt(new FAttributes);
        (void)reordered->setText("Items", "Fader\nMeter\nKnob\n");
        (void)reordered->setInt64("Variant", 2);
        ASSERT_TRUE(settings->restoreState(reordered.get()));
    }
    FAttributes* mine = store->getAttributes("Channel Strip");
    ASSERT_NE(mine, nullptr);
    ASSERT_NE(mine->getAttributes("Setup"), nullptr);
    CountingSettings* settings = nullptr;
    auto view = makeView(settings);
    for (const char* variant : {"V0", "V1", "V2"})
        (void)settings->addVariant(new UCustomSettingsItem(variant, variant, "", UCustomSettingsItem::kVariant));
    settings->loadSetup();
    EXPECT_EQ(itemNames(*settings), (std::vector<std::string>{"Fader", "Meter", "Knob"}));
    EXPECT_EQ(settings->getCurrentVariant(), 2);
}

TEST_F(ViewSettingsTest, SetupControllerBindsItsButtonsAndPresets)
{
    CountingSettings* settings = nullptr;
    auto view = makeView(settings);
    auto setup = Orvantide::IPtr<UCustomViewSetupController>::adopt(
        new UCustomViewSetupController("CustomViewSetup", settings));
    const std::pair<const char*, int32_t> buttons[] = {
        {"showItems", 100}, {"hideItems", 101}, {"moveUp", 102}, {"moveDown", 103}};
    for (const auto& [name, tag] : buttons) {
        UValue* value = setup->findValue(name);
        ASSERT_NE(value, nullptr) << name;
        EXPECT_EQ(value->getTag(), tag) << name;
    }
    EXPECT_EQ(setup->findValue("other"), nullptr);

    CmObject* presets = setup->findObject("Preset");
    ASSERT_NE(presets, nullptr);
    EXPECT_EQ(setup->findObject("Preset"), presets) << "made once";
    EXPECT_EQ(setup->findObject("preset"), nullptr);
    auto* value = static_cast<UPresetController*>(presets)->getValue();
    EXPECT_EQ(value->getStorage(), static_cast<IPresetStorage*>(settings));
    EXPECT_NE(value->getPresetList(), nullptr);
    EXPECT_EQ(static_cast<UPresetController*>(presets)->findValue("Preset"), value);

    EXPECT_FALSE(setup->getListDef(false)->listsHidden());
    EXPECT_TRUE(setup->getListDef(true)->listsHidden());
    EXPECT_EQ(setup->getListDef(true), setup->getListDef(true));

    auto nameless = Orvantide::IPtr<UCustomViewSettings>::adopt(new UCustomViewSettings("", "T"));
    auto quiet = Orvantide::IPtr<UCustomViewSetupController>::adopt(
        new UCustomViewSetupController("CustomViewSetup", nameless.get()));
    EXPECT_EQ(quiet->findObject("Preset"), nullptr) << "no name: no presets";
}

} // namespace viewsettings_test
