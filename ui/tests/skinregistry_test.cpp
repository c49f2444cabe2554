// Control and scheme class registries, skin dependents, the description service and the least
// plug-in controller.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/path/fnpath.h"
#include "foundation/component/iplugcontroller.h"
#include "foundation/component/iuidescriptionservice.h"
#include "foundation/object/fhostclasses.h"
#include "foundation/value/uvalue.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "ui/control/udescriptionviews.h"
#include "ui/draw/uidescription.h"
#include "ui/draw/uiwizard.h"
#include "ui/draw/uskinbitmap.h"
#include "ui/plugin/uplugincontroller.h"
#include "ui/skin/ftagnode.h"
#include "ui/skin/uiclassregistry.h"
#include "ui/skin/uidescriptionservice.h"
#include "ui/view/uscheme.h"
#include "ui/view/uview.h"
#include "ui/window/ucontroller.h"
#include "ui/window/uwindow.h"

namespace skinregistry_test {

using Orvantide::FUnknown;
using Orvantide::IPtr;

UView* makeFirst(FTagNode*, IController*)
{
    return new UView(URect(0, 0, 1, 1), "first");
}

UView* makeSecond(FTagNode*, IController*)
{
    return new UView(URect(0, 0, 2, 2), "second");
}

UView* makeNothing(FTagNode*, IController*)
{
    return nullptr;
}

UView* makeFromMaker(const URect& frame, const UIDescriptionNode&, IController*)
{
    return new UView(frame, "maker");
}

IPtr<FViewNode> controlNode(uint32_t attach)
{
    auto node = FTagNode::createNode(UIElement::kControl);
    auto* view = static_cast<FViewNode*>(node.get());
    view->setFrame(URect(3, 4, 13, 24));
    view->setAttach(attach);
    return IPtr<FViewNode>::share(view);
}

TEST(SkinClassRegistry, TheFirstRegistrationOfANameWins)
{
    const int32_t before = uiclassregistry::countControlClasses();
    EXPECT_TRUE(registerControlClass("s57aTwice", &makeFirst));
    EXPECT_TRUE(registerControlClass("s57aTwice", &makeSecond));
    EXPECT_EQ(uiclassregistry::countControlClasses(), before + 2);
    EXPECT_TRUE(UIWizard::isControlClassRegistered("s57aTwice"));

    auto node = controlNode(UView::kAttachLeft | UView::kAttachRight);
    auto view = IPtr<UView>::adopt(uiclassregistry::createControl("s57aTwice", node.get(), nullptr));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getTitle(), "first");
    EXPECT_EQ(view->getAutosizeFlags(), uint32_t(UView::kAttachLeft | UView::kAttachRight));
}

TEST(SkinClassRegistry, UnknownEmptyAndRefusedNamesMakeNothing)
{
    const int32_t before = uiclassregistry::countControlClasses();
    EXPECT_FALSE(registerControlClass("", &makeFirst));
    EXPECT_FALSE(registerControlClass(nullptr, &makeFirst));
    EXPECT_FALSE(registerControlClass("s57aNoCreator", nullptr));
    EXPECT_EQ(uiclassregistry::countControlClasses(), before);

    auto node = controlNode(0);
    EXPECT_EQ(uiclassregistry::createControl("s57aUnknown", node.get(), nullptr), nullptr);
    EXPECT_EQ(uiclassregistry::createControl("", node.get(), nullptr), nullptr);
    EXPECT_FALSE(UIWizard::isControlClassRegistered("s57aUnknown"));
    EXPECT_FALSE(UIWizard::isControlClassRegistered(nullptr));
    // A creator that makes nothing leaves the element unmade.
    EXPECT_TRUE(registerControlClass("s57aNothing", &makeNothing));
    EXPECT_EQ(uiclassregistry::createControl("s57aNothing", node.get(), nullptr), nullptr);
}

TEST(SkinClassRegistry, ViewMakersOfLowerFoldersCountAsControlClasses)
{
    registerDescriptionView("s57aMaker", &makeFromMaker);
    EXPECT_TRUE(uiclassregistry::isControlClassRegistered("s57aMaker"));
    auto node = controlNode(UView::kAttachBottom);
    auto view = IPtr<UView>::adopt(uiclassregistry::createControl("s57aMaker", node.get(), nullptr));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getTitle(), "maker");
    EXPECT_EQ(view->getFrame(), URect(3, 4, 13, 24));
    EXPECT_EQ(view->getAutosizeFlags(), uint32_t(UView::kAttachBottom));
}

TEST(SkinClassRegistry, SchemesByName)
{
    auto first = IPtr<UScheme>::adopt(new UScheme);
    auto second = IPtr<UScheme>::adopt(new UScheme);
    EXPECT_TRUE(registerSchemeClass("s57aDialog", first.get()));
    EXPECT_TRUE(registerSchemeClass("s57aDialog", second.get()));
    EXPECT_FALSE(registerSchemeClass("s57aNone", nullptr));
    EXPECT_EQ(UIWizard::findSchemeClass("s57aDialog"), first.get());
    EXPECT_EQ(UIWizard::findSchemeClass("s57aOther"), nullptr);
    EXPECT_EQ(UIWizard::findSchemeClass(""), nullptr);
    EXPECT_EQ(UIWizard::findSchemeClass(nullptr), nullptr);
}

// Each test gets a builder of its own as the current one.
class SkinDependents : public ::testing::Test {
protected:
    SkinDependents() : m_builder(UIWizard::createSeparate()), m_previous(UIWizard::setCurrent(m_builder)) {}
    ~SkinDependents() override
    {
        (void)UIWizard::setCurrent(m_previous);
        UIWizard::deleteSeparate(m_builder);
    }

    UIWizard* m_builder;
    UIWizard* m_previous;
};

class RecordingDependent : public ISkinDependent {
public:
    RecordingDependent(std::string name, std::vector<std::string>& log) : m_name(std::move(name)), m_log(log)
    {
        UIWizard::getOrCreate().addSkinDependent(this);
    }
    void skinChanged() override { m_log.push_back(m_name); }
    void skinNotified() override { m_log.push_back(m_name + "+"); }

private:
    std::string m_name;
    std::vector<std::string>& m_log;
};

TEST_F(SkinDependents, HearChangesInOrderAndLeaveOnDestruction)
{
    std::vector<std::string> log;
    RecordingDependent first("a", log);
    const size_t registered = m_builder->countSkinDependents();
    {
        RecordingDependent second("b", log);
        EXPECT_EQ(m_builder->countSkinDependents(), registered + 1);
        m_builder->notifySkinDependents();
        EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "a+", "b+"}));
    }
    EXPECT_EQ(m_builder->countSkinDependents(), registered);
    log.clear();
    m_builder->notifySkinDependents();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "a+"}));
}

TEST_F(SkinDependents, SkinColoursFollowTheDocument)
{
    m_builder->getDocument()->setColor("s57aBack", UColor::fromRgb8(10, 20, 30));
    const UColor fallback = UColor::fromRgb8(1, 1, 1);
    USkinColor colour("s57aBack", fallback);
    EXPECT_EQ(colour.getRGB(), UColor::fromRgb8(10, 20, 30).getRGB());
    USkinColor missing("s57aMissing", fallback);
    EXPECT_EQ(missing.getRGB(), fallback.getRGB());

    m_builder->getDocument()->setColor("s57aBack", UColor::fromRgb8(40, 50, 60));
    m_builder->notifySkinDependents();
    EXPECT_EQ(colour.getRGB(), UColor::fromRgb8(40, 50, 60).getRGB());
    // Colours the code set come first.
    auto description = IPtr<USkinDescription>::adopt(new USkinDescription);
    description->setColor("s57aBack", UColor::fromRgb8(7, 7, 7));
    m_builder->setDescription(description.get());
    EXPECT_EQ(colour.getRGB(), UColor::fromRgb8(7, 7, 7).getRGB());
    m_builder->setDescription(nullptr);
}

// A plug-in controller with one condition and one host value as its parameter.
class FakePlugController : public Orvantide::IPlugController, public Orvantide::IPlugCondition {
public:
    FakePlugController() : value(IPtr<UValue>::adopt(new UValue)) {}
    virtual ~FakePlugController() = default;
    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override
    {
        if (Orvantide::sameIid(iid, Orvantide::IPlugController::iid) || Orvantide::sameIid(iid, FUnknown::iid)) {
            *obj = static_cast<Orvantide::IPlugController*>(this);
        } else if (Orvantide::sameIid(iid, Orvantide::IPlugCondition::iid)) {
            *obj = static_cast<Orvantide::IPlugCondition*>(this);
        } else {
            *obj = nullptr;
            return Orvantide::kNoInterface;
        }
        ++references;
        return Orvantide::kResultOk;
    }
    uint32_t addRef() override { return static_cast<uint32_t>(++references); }
    uint32_t release() override { return static_cast<uint32_t>(--references); }
    Orvantide::tresult getParameter(const char* name, FUnknown** parameter) override
    {
        *parameter = std::string(name) == "gain" ? value.get() : nullptr;
        return *parameter ? Orvantide::kResultOk : Orvantide::kResultFalse;
    }
    Orvantide::tresult changed(int32_t, int32_t) override { return Orvantide::kResultOk; }
    Orvantide::tresult check(const char* condition) override
    {
        return std::string(condition) == "wide" ? Orvantide::kResultOk : Orvantide::kResultFalse;
    }

    IPtr<UValue> value;
    int32_t references = 1;
};

TEST(PluginController, AnswersParametersAndConditionsOfThePlugIn)
{
    FakePlugController plug;
    {
        auto controller =
            IPtr<UPluginController>::adopt(new UPluginController(static_cast<Orvantide::IPlugController*>(&plug)));
        EXPECT_EQ(plug.references, 2);
        EXPECT_EQ(controller->findValue("gain"), plug.value.get());
        EXPECT_EQ(controller->findValue("pan"), nullptr);
        EXPECT_EQ(controller->findValue(nullptr), nullptr);
        EXPECT_TRUE(controller->checkCondition("wide"));
        EXPECT_FALSE(controller->checkCondition("narrow"));
        EXPECT_EQ(controller->findObject("Sub"), nullptr);
    }
    EXPECT_EQ(plug.references, 1);
    // An object that is no plug-in controller answers nothing.
    auto empty = IPtr<UPluginController>::adopt(new UPluginController(nullptr));
    EXPECT_EQ(empty->findValue("gain"), nullptr);
    EXPECT_FALSE(empty->checkCondition("wide"));
}

// A headless window system, so that the service can open windows.
class DescriptionService : public ::testing::Test {
protected:
    DescriptionService() : display(clock), controller(display)
    {
        UController::Setup setup;
        setup.displayName = "DescriptionService";
        EXPECT_TRUE(controller.initWindowSystem(setup));
    }
    ~DescriptionService() override { controller.onIdle(false); }

    platform::ManualClock clock{0};
    platform::HeadlessDisplay display;
    UController controller;
};

TEST_F(DescriptionService, AnswersItsThreeClassIdentifiers)
{
    UIDescriptionService::registerHostClasses();
    for (const Orvantide::TUID* id : {&Orvantide::IUIDescriptionService::classId1,
                                      &Orvantide::IUIDescriptionService::classId2,
                                      &Orvantide::IUIDescriptionService::classId3}) {
        FUnknown* made = createHostClassObject(*id);
        ASSERT_NE(made, nullptr);
        void* service = nullptr;
        EXPECT_EQ(made->queryInterface(*id, &service), Orvantide::kResultOk);
        EXPECT_NE(service, nullptr);
        static_cast<FUnknown*>(service)->release();
        void* close = nullptr;
        EXPECT_EQ(made->queryInterface(Orvantide::ICloseWindowNotification::iid, &close), Orvantide::kResultOk);
        static_cast<FUnknown*>(close)->release();
        made->release();
    }
}

TEST_F(DescriptionService, ResultCodesAndTheCurrentSkinLeftAlone)
{
    UIWizard& current = UIWizard::getOrCreate();
    UIDescription* document = current.getDocument();
    auto service = IPtr<UIDescriptionService>::adopt(new UIDescriptionService);
    ASSERT_NE(service->getBuilder(), nullptr);
    EXPECT_NE(service->getBuilder(), &current);

    auto notAPath = IPtr<UValue>::adopt(new UValue);
    EXPECT_EQ(service->loadSkinFromPath(notAPath.get()), Orvantide::kInvalidArgument);
    EXPECT_EQ(service->loadSkinFromPath(nullptr), Orvantide::kInvalidArgument);
    EXPECT_EQ(service->loadSkinFromResource(nullptr, nullptr), Orvantide::kInvalidArgument);
    EXPECT_EQ(UIWizard::instance(), &current);
    EXPECT_EQ(current.findDocument(), document);

    FUnknown* out = reinterpret_cast<FUnknown*>(1);
    EXPECT_EQ(service->getSkinBitmap("s57aMissing", &out), Orvantide::kResultFalse);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(service->getSkinBitmap("x", nullptr), Orvantide::kInvalidArgument);
    EXPECT_EQ(service->createTemplateView("s57aMissing", nullptr, &out), Orvantide::kResultFalse);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(service->loadDescriptionText("<not a skin"), Orvantide::kResultOk);
    EXPECT_EQ(UIWizard::instance(), &current);
    // The description flag that keeps the default look is back.
    EXPECT_NE(UIDescription::getOptions() & UIDescription::kOptionResetScheme, 0u);
}

TEST_F(DescriptionService, AClosedWindowLeavesTheServiceList)
{
    auto service = IPtr<UIDescriptionService>::adopt(new UIDescriptionService);
    ASSERT_EQ(service->loadDescriptionText("<skin><templates><template name=\"s57aPanel\" size=\"0,0,120,80\"/>"
                                           "</templates></skin>"),
              Orvantide::kResultOk);
    FUnknown* first = nullptr;
    FUnknown* second = nullptr;
    ASSERT_EQ(service->openTemplateWindow("s57aPanel", nullptr, &first), Orvantide::kResultOk);
    ASSERT_EQ(service->openTemplatePanel("s57aPanel", nullptr, &second), Orvantide::kResultOk);
    EXPECT_EQ(service->openTemplateWindow("s57aMissing", nullptr, nullptr), Orvantide::kResultFalse);
    EXPECT_EQ(service->countWindows(), 2);
    auto* window = castTo<UWindow>(static_cast<CmObject*>(first));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->getCloseListener(), static_cast<Orvantide::ICloseWindowNotification*>(service.get()));
    EXPECT_TRUE(window->close());
    EXPECT_EQ(service->countWindows(), 1);
    EXPECT_EQ(window->getCloseListener(), nullptr);
    controller.onIdle(false);

    auto* panel = castTo<UWindow>(static_cast<CmObject*>(second));
    ASSERT_NE(panel, nullptr);
    service = nullptr; // closes what it still has
    EXPECT_EQ(panel->getCloseListener(), nullptr);
    EXPECT_FALSE(panel->isOpen());
    first->release();
    second->release();
}

} // namespace skinregistry_test
