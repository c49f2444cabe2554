#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "foundation/object/cmobject.h"
#include "foundation/value/icontroller.h"
#include "foundation/value/ustringvalue.h"
#include "foundation/value/uvalue.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "ui/composite/ubaseview.h"
#include "ui/control/ucheckbox.h"
#include "ui/control/ucheckboxbase.h"
#include "ui/control/uieventcollection.h"
#include "ui/control/uoptionmenu.h"
#include "ui/control/uradiobutton.h"
#include "ui/control/uradiogroup.h"
#include "ui/control/utextbutton.h"
#include "ui/control/utextdisplay.h"
#include "ui/control/utextedit.h"
#include "ui/control/uvaluebox.h"
#include "ui/dialog/idialogtemplates.h"
#include "ui/dialog/umodaldialog.h"
#include "ui/draw/ucursor.h"
#include "ui/draw/uidescription.h"
#include "ui/draw/uiwizard.h"
#include "ui/skin/ftagnode.h"
#include "ui/skin/uiclassregistry.h"
#include "ui/skin/uidescriptiontree.h"
#include "ui/skin/uiskinfactory.h"
#include "ui/skin/uiskinnodes.h"
#include "ui/skin/uiviewbuilder.h"
#include "ui/skin/ulinkview.h"
#include "ui/view/ulabel.h"
#include "ui/view/urowcolumn.h"
#include "ui/view/uscheme.h"
#include "ui/view/useparatorview.h"
#include "ui/window/ucontroller.h"
#include "ui/window/ucursorview.h"
#include "ui/window/uwindow.h"
#include "ui/window/uwindowsizer.h"

namespace viewbuilder_test {

using Orvantide::IPtr;

// A controller that answers from tables and records what the builder asks.
class RecordingController : public CmObject, public IController {
public:
    std::map<std::string, IPtr<UValue>> values;
    std::map<std::string, bool> conditions;
    std::map<std::string, CmObject*> objects;
    std::function<UView*(UView*, UIDescriptionNode*)> adjust;
    std::vector<std::string> created;

    UValue* findValue(const char* name) override
    {
        auto found = values.find(name);
        return found == values.end() ? nullptr : found->second.get();
    }
    bool checkCondition(const char* name) override
    {
        auto found = conditions.find(name);
        return found != conditions.end() && found->second;
    }
    CmObject* findObject(const char* name) override
    {
        auto found = objects.find(name);
        return found == objects.end() ? nullptr : found->second;
    }
    UView* adjustView(UView* view, UIDescriptionNode* node) override { return adjust ? adjust(view, node) : view; }
    void viewCreated(UView* view, UIDescriptionNode* node) override
    {
        (void)view;
        if (auto* tag = FTagNode::cast(node))
            created.push_back(tag->getNodeName());
    }
    void retain() override { addReference(); }
    void releaseController() override { release(); }

    UValue* addValue(const std::string& name)
    {
        values[name] = IPtr<UValue>::adopt(new UValue);
        return values[name].get();
    }
};

// A document read from XML, current for the builder while the fixture lives.
class ViewBuilder : public ::testing::Test {
protected:
    ViewBuilder() { UIViewBuilder::setDocument(nullptr); }
    ~ViewBuilder() override
    {
        UIViewBuilder::setDocument(nullptr);
        UScheme::setTemporaryScheme(savedScheme);
        while (UIWizard::getInstance().countVariables() > 0)
            UIWizard::getInstance().popVariable();
    }

    void load(const std::string& templates, const std::string& resources = {})
    {
        const std::string text = "<skin><resources>" + resources + "</resources><templates>" + templates +
                                 "</templates></skin>";
        document = IPtr<UIDescription>::adopt(new UIDescription);
        std::string error;
        SkinNodeFactories factories;
        ASSERT_TRUE(readDescriptionTree(text.data(), text.size(), *document->getRoot(), &error)) << error;
        UIViewBuilder::setDocument(document.get());
    }

    // Builds the template "t" with the test controller.
    IPtr<UView> build(const std::string& templates, const std::string& resources = {})
    {
        load(templates, resources);
        return IPtr<UView>::adopt(UIViewBuilder::createViewFromTemplate("t", controller.get(), nullptr));
    }

    static std::vector<std::string> titlesOf(const UView& view)
    {
        std::vector<std::string> titles;
        for (const UView* sub : view.subviews())
            titles.push_back(sub->getTitle());
        return titles;
    }

    UScheme* savedScheme = UScheme::getTemporaryScheme();
    IPtr<RecordingController> controller = IPtr<RecordingController>::adopt(new RecordingController);
    IPtr<UIDescription> document;
};

// ---- templates

TEST_F(ViewBuilder, TemplatesAreFoundByNameAndNeedAController)
{
    auto view = build("<template name='t' size='5,6,120,80' title='Panel'><label title='x' size='0,0,40,10'/></template>");
    ASSERT_TRUE(view);
    auto* base = dynamic_cast<UBaseView*>(view.get());
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->getName(), "t");
    EXPECT_EQ(base->getTitle(), "Panel");
    EXPECT_EQ(base->getFrame().getWidth(), 120);
    EXPECT_EQ(base->getController(), static_cast<IController*>(controller.get()));
    EXPECT_EQ(controller->created, std::vector<std::string>{"t"});
    EXPECT_EQ(UIViewBuilder::createViewFromTemplate("missing", controller.get(), nullptr), nullptr);
    EXPECT_EQ(UIViewBuilder::createViewFromTemplate("t", nullptr, nullptr), nullptr);
    UIViewBuilder::setDocument(nullptr);
    EXPECT_EQ(UIViewBuilder::createViewFromTemplate("t", controller.get(), nullptr), nullptr);
}

TEST_F(ViewBuilder, AnExistingBaseViewIsRebuiltInPlace)
{
    load("<template name='t' size='0,0,90,40' title='Again'><label title='a' size='0,0,10,10'/></template>");
    auto base = IPtr<UView>::adopt(new UBaseView(URect(10, 10), 0, "old"));
    base->addView(new UView(URect(5, 5), "stale"));
    EXPECT_EQ(UIViewBuilder::createViewFromTemplate("t", controller.get(), base.get()), base.get());
    EXPECT_EQ(titlesOf(*base), std::vector<std::string>{"a"});
    EXPECT_EQ(base->getTitle(), "Again");
    EXPECT_EQ(base->getFrame().getWidth(), 90);
}

TEST_F(ViewBuilder, AnEmptyTemplateFitsItsViews)
{
    auto view = build("<template name='t'><label title='a' size='4,4,30,12'/><label title='b' size='40,20,10,10'/></template>");
    ASSERT_TRUE(view);
    EXPECT_EQ(view->getFrame().getWidth(), 50);
    EXPECT_EQ(view->getFrame().getHeight(), 30);
}

TEST_F(ViewBuilder, ATemplateSchemeStaysTheOverride)
{
    UScheme scheme;
    ASSERT_TRUE(registerSchemeClass("viewbuilder_test.scheme", &scheme));
    auto view = build("<template name='t' scheme='viewbuilder_test.scheme'><label title='a' size='0,0,9,9'/></template>");
    ASSERT_TRUE(view);
    EXPECT_EQ(UScheme::getTemporaryScheme(), &scheme);
    EXPECT_EQ(&view->getScheme(), &scheme);
}

TEST_F(ViewBuilder, AViewNamedAfterATemplateTakesItsSize)
{
    auto view = build("<template name='inner' size='0,0,70,30'><label title='in' size='0,0,5,5'/></template>"
                      "<template name='t' size='0,0,200,100'><view name='inner' size='10,10,0,0'/>"
                      "<view name='plain' size='0,50,20,20' title='p'/></template>");
    ASSERT_TRUE(view);
    ASSERT_EQ(view->countSubviews(), 2);
    const UView* inner = view->subviews()[0];
    EXPECT_EQ(inner->getFrame().getWidth(), 70);
    EXPECT_EQ(inner->getFrame().getHeight(), 30);
    EXPECT_EQ(inner->getFrame().left, 10);
    EXPECT_EQ(titlesOf(*inner), std::vector<std::string>{"in"});
    EXPECT_EQ(view->subviews()[1]->getTitle(), "p");
}

TEST_F(ViewBuilder, TheSkinManagerAndTheDialogsBuildThroughTheBuilder)
{
    load("<template name='t' size='0,0,80,40' title='Skinned' buttons='ok|cancel' help='topic'>"
         "<label title='a' size='0,0,5,5'/></template>");
    UIViewBuilder::install();
    auto view = IPtr<UView>::adopt(UIWizard::getInstance().createViewFromTemplate("t", controller.get()));
    ASSERT_TRUE(view);
    EXPECT_EQ(view->getTitle(), "Skinned");
    IDialogTemplates::TemplateInfo info;
    ASSERT_NE(dialogTemplates(), nullptr);
    ASSERT_TRUE(dialogTemplates()->findTemplate("t", info));
    EXPECT_TRUE(info.hasCancel);
    EXPECT_EQ(info.title, "Skinned");
    EXPECT_EQ(info.helpTopic, "topic");
    EXPECT_FALSE(dialogTemplates()->findTemplate("missing", info));
    setDialogTemplates(nullptr);
    UIWizard::setTemplateBuildHook(nullptr);
}

TEST_F(ViewBuilder, ATemplateNamingItselfEnds)
{
    auto view = build("<template name='t' size='0,0,50,50'><view name='t' size='0,0,10,10'/></template>");
    ASSERT_TRUE(view);
    int32_t depth = 0;
    for (const UView* inner = view.get(); inner->countSubviews() > 0; inner = inner->subviews()[0])
        ++depth;
    EXPECT_EQ(depth, UIViewBuilder::kMaxTemplateNesting - 1);
}

// ---- one view per element

TEST_F(ViewBuilder, ElementsMakeTheirClassesWithBoundValues)
{
    struct Case {
        const char* element;
        const char* className;
    };
    const Case cases[] = {
        {"<button name='v' title='Go'/>", "UTextButton"},
        {"<checkbox name='v' title='c'/>", "UCheckBox"},
        {"<checkbox name='v' style='cross' title='own'/>", "UCheckBoxBase"},
        {"<checkbox name='v' bitmap='missing' title='c'/>", "UCheckBox"},
        {"<radiobutton name='v' title='r'/>", "URadioButton"},
        {"<text name='v'/>", "UTextDisplay"},
        {"<edit name='v'/>", "UTextEdit"},
        {"<valuebox name='v'/>", "UValueBox"},
        {"<optmenu name='v'/>", "UOptionMenu"},
        {"<label title='l'/>", "ULabel"},
        {"<a href='https://example.org' title='site'/>", "ULinkView"},
        {"<listbox name='v' size='0,0,100,60'/>", "UListBox"},
        {"<graphics script='none'/>", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        UValue* value = controller->addValue("v");
        auto view = build(std::string("<template name='t' size='0,0,300,200'>") + c.element + "</template>");
        ASSERT_TRUE(view);
        if (!c.className) {
            EXPECT_EQ(view->countSubviews(), 0);
            continue;
        }
        ASSERT_EQ(view->countSubviews(), 1);
        UView* made = view->subviews()[0];
        EXPECT_STREQ(made->getClassName(), c.className);
        if (auto* control = dynamic_cast<UControl*>(made); control && std::string(c.element).find("name='v'") != std::string::npos) {
            EXPECT_EQ(control->getValueObject(), value);
        }
    }
    auto handle = build("<template name='t' size='0,0,300,200'><sizehandle size='0,0,10,10'/></template>");
    ASSERT_TRUE(handle && handle->countSubviews() == 1);
    EXPECT_NE(dynamic_cast<USizeHandleView*>(handle->subviews()[0]), nullptr);
}

TEST_F(ViewBuilder, SwitchesWithoutPicturesOrScriptEngineGetNoHandlers)
{
    UValue* value = controller->addValue("v");
    auto* caption = new UStringValue("Caption");
    controller->values["Shown"] = IPtr<UValue>::adopt(caption);
    auto view = build("<template name='t' size='0,0,300,200'>"
                      "<switch name='v' onMousedown='inline:run()' onMouseup='script:none' onSwitchon='blink' size='0,0,20,20'/>"
                      "<switch name='v' title='Plain' style='onoff' size='0,30,60,20'/>"
                      "<switch name='v' title='Shown' style='onoff' size='0,60,60,20'/></template>");
    ASSERT_TRUE(view);
    ASSERT_EQ(view->countSubviews(), 3);
    UView* bare = view->subviews()[0];
    EXPECT_STREQ(bare->getClassName(), "UTransparentButton");
    EXPECT_FALSE(UIEventCollection::instance().hasHandlers(bare));
    EXPECT_STREQ(view->subviews()[1]->getClassName(), "UTextSwitch");
    EXPECT_EQ(static_cast<UControl*>(view->subviews()[1])->getValueObject(), value);
    EXPECT_STREQ(view->subviews()[2]->getClassName(), "UTextSwitch");
}

TEST_F(ViewBuilder, EmptyFramesTakeTheSchemeMetrics)
{
    UScheme scheme;
    scheme.setMetric(4, 77);
    scheme.setMetric(3, 21);
    scheme.setMetric(9, 13);
    UScheme::setTemporaryScheme(&scheme);
    auto view = build("<template name='t' size='0,0,300,200'><text size='3,4,0,0' title='b'/>"
                      "<checkbox size='0,40,50,0' title='c'/></template>");
    ASSERT_TRUE(view);
    ASSERT_EQ(view->countSubviews(), 2);
    const URect& text = view->subviews()[0]->getFrame();
    EXPECT_EQ(text.left, 3);
    EXPECT_EQ(text.getWidth(), 77);
    EXPECT_EQ(text.getHeight(), 21);
    // The check box fits its width to its title; the height is the metric's.
    EXPECT_EQ(view->subviews()[1]->getFrame().getHeight(), 13);
}

TEST_F(ViewBuilder, TipsAndCursorsFollowTheView)
{
    auto view = build("<template name='t' size='0,0,300,200'><label title='l' size='5,5,40,10' tip='Hint' cursor='cross'/>"
                      "<label title='m' size='5,25,40,10' cursor='nosuchcursor'/></template>",
                      "");
    ASSERT_TRUE(view);
    std::vector<std::string> classes;
    for (const UView* sub : view->subviews())
        classes.push_back(sub->getClassName());
    // A cursor the skin and the built-in table lack makes no cursor view.
    const bool crossKnown = document->getCursor("cross") != nullptr;
    if (crossKnown) {
        ASSERT_EQ(classes, (std::vector<std::string>{"UCursorView", "ULabel", "ULabel"}));
        EXPECT_EQ(view->subviews()[0]->getFrame().left, 5);
    } else {
        ASSERT_EQ(classes, (std::vector<std::string>{"ULabel", "ULabel"}));
    }
    std::string tip;
    view->subviews()[crossKnown ? 1 : 0]->getTooltip(tip);
    EXPECT_EQ(tip, "Hint");
}

TEST_F(ViewBuilder, AdjustViewReplacesOrDrops)
{
    controller->adjust = [](UView* view, UIDescriptionNode* node) -> UView* {
        const std::string name = FTagNode::cast(node)->getNodeName();
        if (name == "drop")
            return nullptr;
        if (name == "swap")
            return new UView(URect(1, 1), "swapped");
        return view;
    };
    auto view = build("<template name='t' size='0,0,300,200'><label name='keep' title='k' size='0,0,5,5'/>"
                      "<label name='drop' title='d' size='0,0,5,5'/><label name='swap' title='s' size='0,0,5,5'/></template>");
    ASSERT_TRUE(view);
    EXPECT_EQ(titlesOf(*view), (std::vector<std::string>{"k", "swapped"}));
}

TEST_F(ViewBuilder, ControlElementsComeFromTheClassRegistry)
{
    ASSERT_TRUE(registerControlClass("viewbuilder_test.box", [](FTagNode* node, IController*) -> UView* {
        return new UView(static_cast<FViewNode*>(node)->getFrame(), "registered");
    }));
    auto view = build("<template name='t' size='0,0,300,200'><control class='viewbuilder_test.box' size='1,2,30,40'/>"
                      "<control class='viewbuilder_test.unknown' size='1,2,30,40'/></template>");
    ASSERT_TRUE(view);
    EXPECT_EQ(titlesOf(*view), std::vector<std::string>{"registered"});
}

TEST_F(ViewBuilder, LinksTakeTheirAddressFromHrefOrTheValue)
{
    auto* text = new UStringValue("mailto:someone@example.org");
    controller->values["mail"] = IPtr<UValue>::adopt(text);
    auto view = build("<template name='t' size='0,0,300,200'><a href='https://example.org' size='0,0,50,10'/>"
                      "<a name='mail' title='%url' size='0,20,150,10'/></template>");
    ASSERT_TRUE(view);
    ASSERT_EQ(view->countSubviews(), 2);
    auto* plain = dynamic_cast<ULinkView*>(view->subviews()[0]);
    auto* mail = dynamic_cast<ULinkView*>(view->subviews()[1]);
    ASSERT_TRUE(plain && mail);
    EXPECT_EQ(plain->getAddress(), "https://example.org");
    EXPECT_EQ(plain->getLabel(), nullptr);
    EXPECT_EQ(mail->getAddress(), "mailto:someone@example.org");
    ASSERT_NE(mail->getLabel(), nullptr);
    EXPECT_EQ(mail->getLabel()->getTitle(), "mailto:someone@example.org");
}

// ---- groups and structure

TEST_F(ViewBuilder, LayoutGroupsLineUpTheirChildren)
{
    auto view = build("<template name='t' size='0,0,300,200'><row margin='2' spacing='3' width='100'>"
                      "<label title='a' size='0,0,10,10'/><label title='b' size='0,0,20,10'/></row></template>");
    ASSERT_TRUE(view);
    ASSERT_EQ(view->countSubviews(), 1);
    auto* row = dynamic_cast<URowColumn*>(view->subviews()[0]);
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(row->countSubviews(), 2);
    EXPECT_EQ(row->subviews()[0]->getFrame().left, 2);
    EXPECT_EQ(row->subviews()[1]->getFrame().left, 2 + 10 + 3);
    EXPECT_EQ(row->getFrame().getWidth(), 100);
    // The layout was held only while building.
    EXPECT_EQ(row->getLayouter().getOptions() & UViewLayouter::kKeepSubviews, 0u);
}

TEST_F(ViewBuilder, SeparatedChildrenGetASeparatorBetweenEachPair)
{
    auto view = build("<template name='t' size='0,0,300,200'><separated min-topleft='20'>"
                      "<label title='a' size='0,0,100,50'/><label title='b' size='0,55,100,50'/><label title='c' size='0,110,100,50'/>"
                      "</separated></template>");
    ASSERT_TRUE(view);
    std::vector<UView*> separators;
    view->collectViews("USeparatorView", separators, false);
    ASSERT_EQ(separators.size(), 2u);
    EXPECT_EQ(static_cast<USeparatorView*>(separators[0])->getFirstMinSize(), 20);
}

TEST_F(ViewBuilder, RadioGroupsPlaceTheirActiveItems)
{
    controller->addValue("choice");
    controller->conditions["shown"] = true;
    auto view = build("<template name='t' size='0,0,300,200'><radiogroup name='choice' align='vert' spacing='4' size='0,0,100,100'>"
                      "<radiobutton title='one' size='0,0,50,10'/><variant condition='never'><radiobutton title='gone' size='0,0,50,10'/></variant>"
                      "<variant condition='shown'><radiobutton title='two' size='0,0,50,12'/></variant>"
                      "<radiobutton title='three' size='0,0,50,10'/></radiogroup></template>");
    ASSERT_TRUE(view);
    ASSERT_EQ(view->countSubviews(), 1);
    auto* group = dynamic_cast<URadioGroup*>(view->subviews()[0]);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(titlesOf(*group), (std::vector<std::string>{"one", "two", "three"}));
    // Each item goes below the one before, the spacing apart.
    int32_t top = 0;
    for (const UView* item : group->subviews()) {
        EXPECT_EQ(item->getFrame().top, top) << item->getTitle();
        EXPECT_EQ(item->getFrame().left, 0);
        top += item->getFrame().getHeight() + 4;
    }
    EXPECT_EQ(group->countMembers(), 3);
}

TEST_F(ViewBuilder, VariantsAndSubControllersChooseWhatIsBuilt)
{
    auto inner = IPtr<RecordingController>::adopt(new RecordingController);
    UValue* innerValue = inner->addValue("level");
    controller->objects["Inner"] = inner.get();
    controller->conditions["yes"] = true;
    auto view = build("<template name='t' size='0,0,300,200'><variant condition='yes'><label title='shown' size='0,0,5,5'/></variant>"
                      "<variant condition='NOT yes'><label title='hidden' size='0,0,5,5'/></variant>"
                      "<controller name='Inner'><button name='level' title='b' size='0,0,9,9'/></controller>"
                      "<controller name='Absent'><label title='skipped' size='0,0,5,5'/></controller></template>");
    ASSERT_TRUE(view);
    EXPECT_EQ(titlesOf(*view), (std::vector<std::string>{"shown", "b"}));
    EXPECT_EQ(static_cast<UControl*>(view->subviews()[1])->getValueObject(), innerValue);
}

TEST_F(ViewBuilder, LoopsRunTheirPasses)
{
    struct Case {
        const char* range;
        const char* step;
        std::vector<std::string> titles;
    };
    const Case cases[] = {
        {"1,5", "2", {"1", "3"}},
        {"3,3", "1", {"3"}},
        {"3,3", "2", {}},
        {"5,1", "1", {"5", "4", "3", "2", "1"}},
        // A step of 0 or less makes no pass instead of dividing by zero or running without end.
        {"1,5", "0", {}},
        {"1,5", "-1", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.range) + " step " + c.step);
        auto view = build(std::string("<template name='t' size='0,0,300,200'><for variable='$i' range='") + c.range +
                          "' step='" + c.step + "'><label title='$i' size='0,0,5,5'/></for></template>");
        ASSERT_TRUE(view);
        EXPECT_EQ(titlesOf(*view), c.titles);
        EXPECT_EQ(UIWizard::getInstance().countVariables(), 0);
    }
}

TEST_F(ViewBuilder, AHugeRangeStopsAtTheLoopLimit)
{
    auto view = build("<template name='t' size='0,0,300,200'><for variable='$i' range='0,2000000000'>"
                      "<view size='0,0,1,1'/></for></template>");
    ASSERT_TRUE(view);
    EXPECT_EQ(view->countSubviews(), UIViewBuilder::kMaxLoopPasses);
}

TEST_F(ViewBuilder, FailedLoopConditionsStopSkipOrKeepTheirSpace)
{
    controller->conditions["ok1"] = true;
    controller->conditions["ok3"] = true;
    struct Case {
        const char* style;
        std::vector<std::string> titles;
        std::vector<int32_t> lefts;
    };
    const Case cases[] = {
        {"", {"1"}, {0}},
        {"failskip", {"1", "3"}, {0, 10}},
        {"failspace", {"1", "3"}, {0, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        auto view = build(std::string("<template name='t' size='0,0,300,200'><for variable='$i' range='1,3' offset='10,0' "
                                      "condition='ok$i' style='") +
                          c.style + "'><label title='$i' size='0,0,5,5'/></for></template>");
        ASSERT_TRUE(view);
        EXPECT_EQ(titlesOf(*view), c.titles);
        std::vector<int32_t> lefts;
        for (const UView* sub : view->subviews())
            lefts.push_back(sub->getFrame().left);
        EXPECT_EQ(lefts, c.lefts);
    }
}

TEST_F(ViewBuilder, MutableVariablesAndSetSymbolsHoldOnlyForTheirChildren)
{
    auto view = build("<template name='t' size='0,0,300,200'>"
                      "<mutable variable='@a|@b|@c' setting='x|y'><label title='@a-@b-@c' size='0,0,5,5'/></mutable>"
                      "<label title='@a' size='0,0,5,5'/>"
                      "<set condition='Flag'><variant condition='Flag'><label title='set' size='0,0,5,5'/></variant></set>"
                      "<variant condition='Flag'><label title='still' size='0,0,5,5'/></variant></template>");
    ASSERT_TRUE(view);
    EXPECT_EQ(titlesOf(*view), (std::vector<std::string>{"x-y-", "@a", "set"}));
    EXPECT_FALSE(UIWizard::getInstance().isDefined("Flag"));
    EXPECT_EQ(UIWizard::getInstance().countVariables(), 0);
}

// ---- windows and modal dialogs

constexpr int64_t kMs = 1000000;

class ViewBuilderWindows : public ViewBuilder {
protected:
    ViewBuilderWindows() : display(clock), windows(display)
    {
        UController::Setup setup;
        setup.displayName = "ViewBuilder";
        EXPECT_TRUE(windows.initWindowSystem(setup));
        windows.setSleeper([this](int32_t ms) { clock.advance(ms * kMs); });
        while (windows.hasPendingMessages())
            (void)windows.processMessage(0);
        savedRunner = UIViewBuilder::setModalRunner(&recordRun);
        runs.clear();
    }
    ~ViewBuilderWindows() override { UIViewBuilder::setModalRunner(savedRunner); }

    struct Run {
        UScheme* scheme;
        std::string name;
        std::string title;
        int32_t width;
    };
    static inline std::vector<Run> runs;
    static bool recordRun(UBaseView& content, UWindow& dialog)
    {
        (void)content;
        runs.push_back({UScheme::getTemporaryScheme(), dialog.getName(), dialog.getTitle(), dialog.getWidth()});
        return true;
    }

    platform::ManualClock clock{0};
    platform::HeadlessDisplay display;
    UController windows;
    UIViewBuilder::ModalRunner savedRunner = nullptr;
};

TEST_F(ViewBuilderWindows, ModalTemplatesRestoreTheSchemeOnEveryReturn)
{
    UScheme before;
    UScheme::setTemporaryScheme(&before);
    load("<template name='t' size='0,0,120,60' title='Hello'><button title='b' size='10,10,40,20'/></template>"
         "<template name='empty'/>");
    EXPECT_TRUE(UIViewBuilder::runTemplateModal("t", controller.get(), 0, nullptr, 4));
    EXPECT_EQ(UScheme::getTemporaryScheme(), &before);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].scheme, &UModalDialog::dialogScheme());
    EXPECT_EQ(runs[0].name, "t");
    EXPECT_EQ(runs[0].title, "Hello");

    EXPECT_FALSE(UIViewBuilder::runTemplateModal("missing", controller.get(), 0, "x", 4));
    EXPECT_EQ(UScheme::getTemporaryScheme(), &before);
    EXPECT_FALSE(UIViewBuilder::runTemplateModal("t", nullptr, 0, "x", 4));
    EXPECT_EQ(UScheme::getTemporaryScheme(), &before);

    // A template naming a scheme changes the override for good, but not past a modal run.
    UScheme named;
    ASSERT_TRUE(registerSchemeClass("viewbuilder_test.modal", &named));
    load("<template name='s' size='0,0,50,50' scheme='viewbuilder_test.modal'/>");
    EXPECT_TRUE(UIViewBuilder::runTemplateModal("s", controller.get(), 0, "Given", -1));
    EXPECT_EQ(UScheme::getTemporaryScheme(), &before);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[1].title, "Given");
}

TEST_F(ViewBuilderWindows, PlacingAViewSizesTheWindowAroundIt)
{
    auto window = IPtr<UWindow>::adopt(new UWindow(platform::Rect{0, 0, 300, 300}, 0, "w"));
    UView* view = new UView(URect(10, 10, 110, 60), "content");
    UIViewBuilder::placeInWindow(*view, *window, 5);
    EXPECT_EQ(window->soleSubview(), view);
    EXPECT_EQ(window->getWidth(), 115);
    EXPECT_EQ(window->getHeight(), 65);
    const platform::Rect& limits = window->getSizeLimits();
    EXPECT_EQ(limits.x, 115);
    EXPECT_EQ(limits.y, 65);
    EXPECT_EQ(limits.width, INT_MAX);
    EXPECT_EQ(limits.height, INT_MAX);
}

// ---- link views

struct LinkOpen {
    std::string address;
    bool mail;
};
std::vector<LinkOpen> g_linkOpens;

bool recordLinkOpen(const char* address, bool mail)
{
    g_linkOpens.push_back({address, mail});
    return true;
}

TEST(LinkViews, ClicksHandMailAndWebAddressesOver)
{
    ULinkView::Opener saved = ULinkView::setOpener(&recordLinkOpen);
    g_linkOpens.clear();
    const struct {
        const char* address;
        const char* handed;
        bool mail;
    } cases[] = {
        {"https://example.org/a", "https://example.org/a", false},
        {"mailto:me@example.org", "me@example.org", true},
        {"MAILTO:you@example.org", "you@example.org", true},
    };
    for (const auto& c : cases) {
        auto link = IPtr<ULinkView>::adopt(new ULinkView(URect(50, 10), c.address));
        std::string tip;
        link->getTooltip(tip);
        EXPECT_EQ(tip, c.address);
        EXPECT_TRUE(link->onMouseDown({1, 1}));
        ASSERT_FALSE(g_linkOpens.empty());
        EXPECT_EQ(g_linkOpens.back().address, c.handed);
        EXPECT_EQ(g_linkOpens.back().mail, c.mail);
    }
    const size_t before = g_linkOpens.size();
    auto empty = IPtr<ULinkView>::adopt(new ULinkView(URect(50, 10), ""));
    (void)empty->onMouseDown({1, 1});
    EXPECT_EQ(g_linkOpens.size(), before);
    ULinkView::setOpener(saved);
}

TEST(LinkViews, TextLinksShowAnUnderlinedLabel)
{
    auto link = ULinkView::createTextLink(URect(0, 0, 80, 14), "Home page", "https://example.org");
    ASSERT_NE(link->getLabel(), nullptr);
    EXPECT_EQ(link->getLabel()->getTitle(), "Home page");
    EXPECT_NE(link->getLabel()->getFont().getStyle() & 4, 0);
    EXPECT_EQ(link->getLabel()->getAutosizeFlags(), static_cast<uint32_t>(UView::kAutosizeMask));
    link->setTitle("Other");
    EXPECT_EQ(link->getLabel()->getTitle(), "Other");
}

} // namespace viewbuilder_test
