#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/component/ipluginbase.h"
#include "foundation/message/fmessage.h"
#include "foundation/object/cminterfaces.h"
#include "studio/studio/idetector.h"
#include "studio/devices/pdevice.h"
#include "studio/studio/iaction.h"
#include "studio/studio/idevicelist.h"
#include "studio/studio/pdevicetree.h"
#include "studio/studio/pstudio.h"
#include "studio/studio/tests/studiotestdevice.h"

namespace studio_test {

namespace {

std::string idOf(const PDeviceNode* node)
{
    return static_cast<const FNode*>(node)->getName().getText();
}

std::string nameOf(const PDeviceNode* node)
{
    return node->getDeviceName().getText();
}

std::vector<std::string> displayNames(const PStudio& studio)
{
    std::vector<std::string> names;
    for (int32_t i = 0; i < studio.countDevices(); ++i)
        names.push_back(nameOf(studio.getDeviceAt(i)));
    return names;
}

} // namespace

TEST(StudioNaming, NumbersTakenDisplayNamesAndReusesFreedNumbers)
{
    StudioFixture f;
    PStudio studio(&f.registry);
    TestDevice* first = f.add(studio, "In A", 0, "MIDI");
    TestDevice* second = f.add(studio, "In B", 0, "MIDI");
    ASSERT_NE(f.add(studio, "In C", 0, "MIDI"), nullptr);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(displayNames(studio), (std::vector<std::string>{"MIDI", "MIDI 2", "MIDI 3"}));

    ASSERT_TRUE(studio.removeDevice(second));
    ASSERT_NE(f.add(studio, "In D", 0, "MIDI"), nullptr);
    EXPECT_EQ(displayNames(studio), (std::vector<std::string>{"MIDI", "MIDI 3", "MIDI 2"}));
    EXPECT_EQ(studio.findDeviceByName("MIDI 2"), studio.getDeviceAt(2));
}

TEST(StudioNaming, KeepsIDsUniqueAndRefusesADeviceTwice)
{
    StudioFixture f;
    PStudio studio(&f.registry);
    TestDevice* a = f.add(studio, "Synth");
    TestDevice* b = f.add(studio, "Synth", 0, "Other");
    ASSERT_TRUE(a && b);
    EXPECT_NE(idOf(a), idOf(b));
    EXPECT_EQ(studio.findDeviceByID(idOf(b).c_str()), b);
    EXPECT_FALSE(studio.addDevice(a, 0));
    EXPECT_EQ(studio.countDevices(), 2);
    EXPECT_FALSE(studio.addDevice(nullptr, 0));
}

TEST(StudioNaming, DeviceInstancesAreNumberedFromTheirIndex)
{
    struct Case {
        int32_t index;
        const char* id;
        const char* name;
    };
    const Case cases[] = {{0, "X", "Ex"}, {1, "X 2", "Ex 2"}, {4, "X 5", "Ex 5"}};
    for (const Case& c : cases) {
        StudioFixture f;
        PStudio studio(&f.registry);
        auto* device = new TestDevice("X", "Ex");
        ASSERT_TRUE(studio.addDeviceInstance(device, c.index, false)) << c.index;
        EXPECT_EQ(idOf(device), c.id) << c.index;
        EXPECT_EQ(nameOf(device), c.name) << c.index;
        EXPECT_EQ(device->getFlags() & 0xFFF, uint32_t(PDeviceNode::kNotStored | PDeviceNode::kHidden))
            << c.index;
    }
}

TEST(StudioNaming, UserRenamesAreNumberedAgainstIDs)
{
    StudioFixture f;
    PStudio studio(&f.registry);
    TestDevice* a = f.add(studio, "Drums", 0, "First");
    TestDevice* b = f.add(studio, "Keys", 0, "Second");
    ASSERT_TRUE(a && b);
    studio.makeDeviceNameUnique(b, "Drums");
    EXPECT_EQ(nameOf(b), "Drums 2");
    studio.makeDeviceNameUnique(b, "First"); // a display name but no ID: taken as it is
    EXPECT_EQ(nameOf(b), "First");
}

TEST(StudioLookup, FindsByIDPathNameAndClass)
{
    StudioFixture f;
    PStudio studio(&f.registry);
    TestDevice* device = f.add(studio, "Mixer", 0, "Main Mixer");
    ASSERT_NE(device, nullptr);
    auto* channel = new PDeviceNode("Ch1", "Vocals", nullptr);
    ASSERT_TRUE(device->addChild(channel));

    EXPECT_EQ(studio.findDeviceByID("Mixer"), device);
    EXPECT_EQ(studio.findDeviceByID("Main Mixer"), nullptr); // display names are no IDs
    EXPECT_EQ(studio.findDeviceByID(nullptr), nullptr);
    EXPECT_EQ(studio.findNodeByID("Mixer\\Ch1"), channel);
    EXPECT_EQ(studio.findDeviceByID("Mixer\\Ch1"), nullptr);
    EXPECT_EQ(studio.findNodeInDevices("Ch1"), channel);
    EXPECT_EQ(studio.findNodeInDevices("Mixer\\Ch1"), nullptr);
    EXPECT_EQ(studio.findDeviceByName("Main Mixer"), device);
    EXPECT_EQ(studio.findDeviceOfClass("TestDevice"), device);
    EXPECT_TRUE(studio.isTopLevelDevice(device));
    EXPECT_FALSE(studio.isTopLevelDevice(channel));
}

TEST(StudioLifeCycle, ActivatesInOrderAndDeactivatesInReverse)
{
    StudioFixture f;
    PStudio studio(&f.registry);
    f.add(studio, "A");
    TestDevice* broken = f.add(studio, "B");
    f.add(studio, "C");
    broken->m_activateOk = false;

    studio.activate();
    EXPECT_TRUE(studio.isActive());
    EXPECT_TRUE(broken->hasFlag(PDeviceNode::kActivationFailed));
    EXPECT_EQ(f.host.status, (std::vector<std::string>{"A", "B", "C"}));
    studio.deactivate();
    EXPECT_FALSE(studio.isActive());
    // The device that failed to activate is not deactivated.
    EXPECT_EQ(f.log, (std::vector<std::string>{"activate A", "activate B", "activate C", "deactivate C",
                                               "deactivate A"}));
}

TEST(StudioLifeCycle, DevicesAddedWhileActiveAreActivated)
{
    StudioFixture f;
    PStudio studio(&f.registry);
    studio.activate();
    auto* failing = new TestDevice("F", "F");
    failing->m_activateOk = false;
    ASSERT_TRUE(studio.addDevice(failing, 0));
    EXPECT_TRUE(failing->hasFlag(PDeviceNode::kActivationFailed));
    TestDevice* good = f.add(studio, "G");
    EXPECT_FALSE(good->hasFlag(PDeviceNode::kActivationFailed));
    ASSERT_TRUE(studio.removeDevice(failing));
    EXPECT_EQ(f.log, (std::vector<std::string>{"activate F", "activate G"}));
}

TEST(StudioLifeCycle, FixedDevicesAreNotRemovable)
{
    StudioFixture f;
    AlertLog alerts;
    PStudio studio(&f.registry);
    TestDevice* fixed = f.add(studio, "Transport", PDeviceNode::kFixed);
    EXPECT_FALSE(studio.removeDevice(fixed));
    EXPECT_EQ(studio.countDevices(), 1);
    ASSERT_EQ(alerts.texts.size(), 1u);
    EXPECT_EQ(alerts.texts[0], "This device \"Transport\" can not be removed.");

    PStudio other(&f.registry);
    auto* stranger = new TestDevice("S", "S");
    EXPECT_FALSE(studio.removeDevice(stranger)); // not in this studio: nothing released
    stranger->releaseReference();
}

TEST(StudioLifeCycle, ProjectActivationShowsTheWaitCursorAndRestoresIt)
{
    StudioFixture f;
    PStudio studio(&f.registry);
    f.add(studio, "A");
    studio.projectActivated();
    EXPECT_EQ(f.host.waitCursorChanges, 2);
    EXPECT_FALSE(f.host.waitCursor);
}

TEST(StudioLifeCycle, ProjectChangeBracketsRunOnce)
{
    struct Counting : TestDevice {
        using TestDevice::TestDevice;
        void applyEnable() override { record("enable"); }
        void applyEnableLater() override { record("later"); }
    };
    StudioFixture f;
    PStudio studio(&f.registry);
    for (const char* id : {"A", "B"}) {
        auto* device = new Counting(id, id);
        ASSERT_TRUE(studio.addDevice(device, 0));
    }
    studio.beginProjectChange();
    studio.beginProjectChange();
    EXPECT_EQ(studio.getState() & PStudio::kStateProjectChange, PStudio::kStateProjectChange);
    studio.finishProjectChange();
    studio.finishProjectChange();
    EXPECT_EQ(f.log, (std::vector<std::string>{"enable A", "enable B", "later B", "later A"}));
}

TEST(StudioMenu, ListsClassesByCategoryAndCreatesFromTags)
{
    struct Menu : IDeviceMenuBuilder {
        void addItem(const char* title, int32_t tag) override
        {
            items.push_back(std::string(title) + "=" + std::to_string(tag));
        }
        void addSeparator() override { items.emplace_back("-"); }
        int32_t countItems() const override { return static_cast<int32_t>(items.size()); }
        std::vector<std::string> items;
    };
    StudioFixture f;
    PStudio studio(&f.registry);
    studio.registerCategory("Remote");
    studio.registerCategory("Remote");
    Menu menu;
    studio.buildAddDeviceMenu(menu);
    EXPECT_EQ(menu.items, (std::vector<std::string>{"Synth=0", "Transport=256", "-", "Surface=1"}));

    PDevice* surface = studio.createDeviceFromMenu(1);
    ASSERT_NE(surface, nullptr);
    EXPECT_STREQ(surface->getCategory(), "Remote");
    EXPECT_EQ(studio.countDevices(), 1);
}

TEST(StudioMenu, SingleInstanceClassesAreRefusedWithAnAlert)
{
    StudioFixture f;
    AlertLog alerts;
    PStudio studio(&f.registry);
    ASSERT_NE(studio.createDeviceFromMenu(1 << 8), nullptr);
    EXPECT_EQ(studio.createDeviceFromMenu(1 << 8), nullptr);
    EXPECT_EQ(studio.countDevices(), 1);
    ASSERT_EQ(alerts.texts.size(), 1u);
    EXPECT_EQ(alerts.texts[0], "The Studio can only have one \"Transport\"!");
    // Many-instance classes may repeat.
    EXPECT_NE(studio.createDeviceFromMenu(0), nullptr);
    EXPECT_NE(studio.createDeviceFromMenu(0), nullptr);
    EXPECT_EQ(studio.countDevices(), 3);
}

TEST(StudioMessages, MenuSelectAndInterpret)
{
    struct Action : IAction {
        Action(const char* c, const char* n) : category(c), name(n) {}
        Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override
        {
            return Orvantide::answerInterface(iid, obj, Orvantide::kUncounted,
                                              {{IAction::iid, static_cast<IAction*>(this)}});
        }
        uint32_t addRef() override { return 1; }
        uint32_t release() override { return 1; }
        const char* getCategory() override { return category; }
        const char* getName() override { return name; }
        const char* category;
        const char* name;
    };
    struct ActionObject : CmObject {
        explicit ActionObject(Action* a) : action(a) {}
        Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override
        {
            if (action->queryInterface(iid, obj) == Orvantide::kResultOk)
                return Orvantide::kResultOk;
            return CmObject::queryInterface(iid, obj);
        }
        Action* action;
    };

    StudioFixture f;
    PStudio studio(&f.registry);
    struct MenuCase {
        int64_t tag;
        int32_t result;
    };
    for (const MenuCase& c :
         {MenuCase{0x12005, 1}, MenuCase{0x12FFF, 1}, MenuCase{0x13000, 0}, MenuCase{0x11FFF, 0}}) {
        FMessage message("MenuSelect");
        message.setInt64Arg("Tag", c.tag);
        EXPECT_EQ(studio.notify(message), c.result) << std::hex << c.tag;
    }
    EXPECT_EQ(f.host.openedPanels, (std::vector<int32_t>{5, 0xFFF}));

    struct InterpretCase {
        const char* category;
        const char* name;
        int32_t result;
    };
    const InterpretCase interprets[] = {{"Devices", "Show Panels", 1},
                                        {"Devices", "Setup", 0},
                                        {"Devices", "Drum Pad", 1},
                                        {"Edit", "Undo", 0}};
    for (const InterpretCase& c : interprets) {
        Action action(c.category, c.name);
        ActionObject object(&action);
        FMessage message("Interpret");
        message.setObjectArg("Action", &object);
        EXPECT_EQ(studio.notify(message), c.result) << c.category << "/" << c.name;
    }
    EXPECT_EQ(f.host.panelStrips, 1);
    EXPECT_EQ(f.host.openedByName, (std::vector<std::string>{"Drum Pad"}));
    FMessage other("Something");
    EXPECT_EQ(studio.notify(other), 0);
}

TEST(StudioInterfaces, ComponentsCreateCountAndRemoveDevices)
{
    StudioFixture f;
    PStudio studio(&f.registry);
    Orvantide::IDeviceList2* list = nullptr;
    ASSERT_EQ(studio.queryInterface(Orvantide::IDeviceList2::iid, reinterpret_cast<void**>(&list)),
              Orvantide::kResultOk);
    const auto held = Orvantide::IPtr<Orvantide::IDeviceList2>::adopt(list);
    ASSERT_NE(list, nullptr);

    EXPECT_NE(list->createDeviceByName("Device Class", "Synth", 0, true), nullptr);
    Orvantide::IDevice2* second = list->createDeviceByName("Device Class", "Synth", 1, false);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(list->createDeviceByName(nullptr, "Synth", 0, false), nullptr);
    EXPECT_EQ(list->createDeviceByName("Device Class", "Nothing", 0, false), nullptr);
    EXPECT_EQ(list->getDeviceCount(), 2);
    EXPECT_EQ(list->countDevicesOfClass("Synth"), 2);
    EXPECT_STREQ(list->getDeviceOfClass("Synth", 1)->getDeviceName(), "Synth 2");
    EXPECT_EQ(list->getDeviceOfClass("Synth", 2), nullptr);
    EXPECT_EQ(studio.getDeviceAt(0)->getFlags() & 0xFFF, uint32_t(PDeviceNode::kNotStored));

    TestDevice* fixed = f.add(studio, "Fixed", PDeviceNode::kFixed);
    EXPECT_EQ(list->removeDevice(fixed->getDeviceInterface()), Orvantide::kInvalidArgument);
    EXPECT_EQ(list->removeDevice(second), Orvantide::kResultOk);
    EXPECT_EQ(list->getDeviceCount(), 2);
    EXPECT_EQ(list->removeDevice(nullptr), Orvantide::kInvalidArgument);
}

namespace {

// A detection component: counts what the studio asks of it.
class FakeDetector : public CmObject, public Orvantide::IPluginBase, public Orvantide::IDetector {
public:
    FakeDetector(const char* category, const char* subCategory) : m_category(category), m_sub(subCategory) {}
    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override
    {
        if (Orvantide::offerInterface(
                iid, obj, this,
                {{Orvantide::IPluginBase::iid, static_cast<Orvantide::IPluginBase*>(this)},
                 {Orvantide::IDetector::iid, static_cast<Orvantide::IDetector*>(this)}}))
            return Orvantide::kResultOk;
        return CmObject::queryInterface(iid, obj);
    }
    uint32_t addRef() override { return CmObject::addRef(); }
    uint32_t release() override { return CmObject::release(); }
    Orvantide::tresult initialize(Orvantide::FUnknown* context) override
    {
        s_calls.push_back(context ? "initialize" : "initialize without context");
        return Orvantide::kResultOk;
    }
    Orvantide::tresult terminate() override
    {
        s_calls.emplace_back("terminate");
        return Orvantide::kResultOk;
    }
    Orvantide::tresult getInfo(Orvantide::DetectorInfo& info) override
    {
        info.category = m_category;
        info.name = "Finder";
        info.subCategory = m_sub;
        return Orvantide::kResultOk;
    }
    Orvantide::tresult detect() override
    {
        s_calls.push_back(std::string("detect ") + m_category);
        return Orvantide::kResultOk;
    }

    static inline std::vector<std::string> s_calls;

private:
    const char* m_category;
    const char* m_sub;
};

CmObject* makeRemoteDetector(CmObject*, FComponentDescription*)
{
    return new FakeDetector("Remote Devices", "Plug and Play");
}

CmObject* makeMidiDetector(CmObject*, FComponentDescription*)
{
    return new FakeDetector("MIDI", "Plug and Play");
}

} // namespace

TEST(StudioDetection, RunsOnlyDetectorsOfTheAskedCategory)
{
    StudioFixture f;
    f.registry.registerClass(PStudio::kCategoryDetection, "A", FComponentDescription::kManyInstances,
                             makeRemoteDetector, nullptr);
    f.registry.registerClass(PStudio::kCategoryDetection, "B", FComponentDescription::kManyInstances,
                             makeMidiDetector, nullptr);
    PStudio studio(&f.registry);
    FakeDetector::s_calls.clear();
    FMessage message("DetectDevices");
    EXPECT_EQ(studio.notify(message), 1);
    EXPECT_EQ(FakeDetector::s_calls, (std::vector<std::string>{"initialize", "detect Remote Devices",
                                                               "terminate", "initialize", "terminate"}));
    FakeDetector::s_calls.clear();
    studio.detectDevices("MIDI", nullptr);
    EXPECT_EQ(FakeDetector::s_calls, (std::vector<std::string>{"initialize", "terminate", "initialize",
                                                               "detect MIDI", "terminate"}));

    // Categories compare by the program's default rule, like every name of the studio.
    const bool caseSensitive = Orvantide::String::isCaseSensitiveByDefault();
    Orvantide::String::setCaseSensitiveByDefault(false);
    FakeDetector::s_calls.clear();
    studio.detectDevices("midi", "plug and play");
    Orvantide::String::setCaseSensitiveByDefault(caseSensitive);
    EXPECT_EQ(FakeDetector::s_calls, (std::vector<std::string>{"initialize", "terminate", "initialize",
                                                               "detect MIDI", "terminate"}));
}

}  // namespace studio_test
