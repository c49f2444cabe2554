#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/archive/fattributes.h"
#include "foundation/component/fcomponentdescription.h"
#include "foundation/component/fcomponentregistry.h"
#include "foundation/object/cmdelegatingunknown.h"
#include "foundation/object/fstring.h"
#include "studio/ports/pplugindevice.h"

namespace plugindevice_test {

namespace {

using Orvantide::sameIid;

// A device component made in-process; it answers the optional interfaces as configured and logs
// every call the device makes.
class FakeComponent : public Orvantide::IStudioDevicePlugin,
                      public Orvantide::IStudioDeviceActivation,
                      public Orvantide::IStudioDevicePersistence {
public:
    bool deviceInterface = true;
    bool activation = true;
    bool persistence = true;
    bool noPanel = false;
    virtual ~FakeComponent() = default;
    Orvantide::tresult initializeResult = Orvantide::kResultOk;
    Orvantide::tresult terminateResult = Orvantide::kResultOk;
    int32_t state = 0;
    std::vector<std::string> calls;

    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override
    {
        *obj = nullptr;
        if (sameIid(iid, Orvantide::FUnknown::iid) || (deviceInterface && sameIid(iid, IStudioDevicePlugin::iid)))
            *obj = static_cast<IStudioDevicePlugin*>(this);
        else if (activation && sameIid(iid, IStudioDeviceActivation::iid))
            *obj = static_cast<IStudioDeviceActivation*>(this);
        else if (persistence && sameIid(iid, IStudioDevicePersistence::iid))
            *obj = static_cast<IStudioDevicePersistence*>(this);
        if (!*obj)
            return Orvantide::kNoInterface;
        addRef();
        return Orvantide::kResultOk;
    }
    uint32_t addRef() override { return ++refs; }
    uint32_t release() override
    {
        const uint32_t left = --refs;
        if (left == 0)
            delete this;
        return left;
    }

    const char* getSetupText() override { calls.push_back("setupText"); return "Fake Devices"; }
    Orvantide::tresult restart() override { calls.push_back("restart"); return Orvantide::kResultOk; }
    Orvantide::tresult setName(const char* name) override { calls.push_back(std::string("name ") + name); return 0; }
    Orvantide::tresult applyDriverSettings(const char* name) override
    {
        calls.push_back(std::string("driver ") + name);
        return Orvantide::kResultOk;
    }
    Orvantide::tresult createSetupView(Orvantide::IDependent*, Orvantide::FUnknown** view) override
    {
        *view = nullptr;
        return Orvantide::kResultFalse;
    }
    Orvantide::tresult getIcon(Orvantide::FUnknown** icon) override { calls.push_back("icon"); *icon = nullptr; return 1; }
    bool hasNoPanel() override { calls.push_back("hasNoPanel"); return noPanel; }
    Orvantide::FUnknown* createEditor() override { calls.push_back("editor"); return nullptr; }
    Orvantide::tresult enable(int32_t s) override { calls.push_back("enable " + std::to_string(s)); return 0; }
    Orvantide::tresult enableLater(int32_t s) override { calls.push_back("later " + std::to_string(s)); return 0; }

    Orvantide::tresult initialize(const Orvantide::TUID hostId) override
    {
        calls.push_back(sameIid(hostId, PPluginDevice::kHostId) ? "initialize" : "initialize foreign");
        return initializeResult;
    }
    Orvantide::tresult terminate() override { calls.push_back("terminate"); return terminateResult; }

    Orvantide::tresult store(Orvantide::IAttributes* attributes) override
    {
        calls.push_back("store");
        auto* set = static_cast<FAttributes*>(attributes);
        (void)set->setInt64("State", state);
        return Orvantide::kResultOk;
    }
    Orvantide::tresult restore(Orvantide::IAttributes* attributes) override
    {
        calls.push_back("restore");
        auto* set = static_cast<FAttributes*>(attributes);
        state = static_cast<int32_t>(set->getInt64Value("State"));
        return Orvantide::kResultOk;
    }

private:
    uint32_t refs = 1;
};

// Takes the device's panel registrations.
class FakePanels : public PPluginDevice::PanelRegistry {
public:
    FakePanels() { before = PPluginDevice::setPanelRegistry(this); }
    ~FakePanels() { PPluginDevice::setPanelRegistry(before); }
    void registerPanel(const char* name, PDevice* owner, PanelCreator creator, bool) override
    {
        registered.push_back(name);
        EXPECT_NE(owner, nullptr);
        lastCreator = creator;
    }
    void unregisterPanel(PDevice*) override { ++unregistered; }

    std::vector<std::string> registered;
    int32_t unregistered = 0;
    PanelCreator lastCreator = nullptr;
    PanelRegistry* before = nullptr;
};

struct Made {
    FakeComponent* fake = nullptr;
    PPluginDevice* device = nullptr;
};

// A fake component in the holder the registry puts module objects in, handed to the creator.
Made makeDevice(FakeComponent* fake)
{
    // Takes the fake's reference.
    auto* holder = new CmDelegatingUnknown(static_cast<Orvantide::IStudioDevicePlugin*>(fake), nullptr);
    auto* entry = new FComponentDescription(PPluginDevice::kCategory, "Fake Synth", 1, nullptr, nullptr);
    CmObject* made = PPluginDevice::createFromComponent(holder, entry);
    entry->releaseReference();
    holder->releaseReference();
    return {fake, castTo<PPluginDevice>(made)};
}

struct DeviceRef {
    explicit DeviceRef(Made m) : made(m) {}
    ~DeviceRef() { if (made.device) made.device->releaseReference(); }
    PPluginDevice* operator->() const { return made.device; }
    Made made;
};

TEST(PluginDevice, AFakeComponentBecomesADevice)
{
    DeviceRef device(makeDevice(new FakeComponent));
    ASSERT_NE(device.made.device, nullptr);
    EXPECT_STREQ(device->getName().getText(), "Fake Synth");
    EXPECT_EQ(device->getPlugin(), static_cast<Orvantide::IStudioDevicePlugin*>(device.made.fake));
    EXPECT_TRUE(device->hasFlag(PDeviceNode::kProjectDevice));
    EXPECT_STREQ(device->getSetupText(), "Fake Devices");

    // The clone shares the component and keeps it alive on its own.
    CmObject* copy = device->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(castTo<PPluginDevice>(copy)->getComponent(), device->getComponent());
    device.made.device->releaseReference();
    device.made.device = nullptr;
    EXPECT_TRUE(castTo<PPluginDevice>(copy)->restart());
    copy->releaseReference();
}

TEST(PluginDevice, RefusesAComponentWithoutTheDeviceInterface)
{
    auto* fake = new FakeComponent;
    fake->deviceInterface = false;
    Made made = makeDevice(fake);
    EXPECT_EQ(made.device, nullptr);
}

TEST(PluginDevice, RegistersItsCreatorForTheDeviceCategory)
{
    FComponentRegistry registry;
    PPluginDevice::registerCreator(registry);
    ASSERT_EQ(registry.countWrappers(), 1);
    EXPECT_STREQ(registry.getWrapper(0)->name.getText(), PPluginDevice::kCategory);
    EXPECT_EQ(registry.getWrapper(0)->function, &PPluginDevice::createFromComponent);
}

TEST(PluginDevice, ActivationTellsTheNameAndOffersThePanel)
{
    FakePanels panels;
    DeviceRef device(makeDevice(new FakeComponent));
    ASSERT_TRUE(device->activate());
    EXPECT_EQ(panels.registered, std::vector<std::string>{"Fake Synth"});
    ASSERT_NE(panels.lastCreator, nullptr);
    EXPECT_EQ(panels.lastCreator(device.made.device), nullptr); // the fake makes no editor
    EXPECT_TRUE(device->deactivate());
    EXPECT_EQ(panels.unregistered, 1);
    const std::vector<std::string> expected{"initialize", "name Fake Synth", "hasNoPanel", "editor", "hasNoPanel",
                                            "terminate"};
    EXPECT_EQ(device.made.fake->calls, expected);
}

TEST(PluginDevice, ReportsAFailedActivationAndThenStaysSilent)
{
    FakePanels panels;
    auto* fake = new FakeComponent;
    fake->initializeResult = Orvantide::kResultFalse;
    DeviceRef device(makeDevice(fake));
    EXPECT_FALSE(device->activate());
    EXPECT_TRUE(panels.registered.empty());

    // The studio marks it; from then on no call reaches the component.
    device->changeFlags(PDeviceNode::kActivationFailed, true);
    fake->calls.clear();
    FAttributes attributes;
    EXPECT_FALSE(device->activate());
    EXPECT_FALSE(device->deactivate());
    EXPECT_FALSE(device->restart());
    EXPECT_EQ(device->getIcon(), nullptr);
    EXPECT_EQ(device->getSetupText(), nullptr);
    EXPECT_FALSE(device->storeAttributes(attributes));
    EXPECT_FALSE(device->restoreAttributes(attributes));
    device->applyEnable();
    device->applyEnableLater();
    device->applyDriverSettings();
    EXPECT_EQ(PPluginDevice::createPanelWindow(device.made.device), nullptr);
    EXPECT_TRUE(fake->calls.empty());
}

TEST(PluginDevice, AFailingTerminateIsReported)
{
    auto* fake = new FakeComponent;
    fake->terminateResult = Orvantide::kResultFalse;
    fake->noPanel = true;
    DeviceRef device(makeDevice(fake));
    ASSERT_TRUE(device->activate());
    EXPECT_FALSE(device->deactivate());
}

TEST(PluginDevice, ForwardsNoticesToTheComponent)
{
    DeviceRef device(makeDevice(new FakeComponent));
    device->applyEnable();
    device->applyEnableLater();
    device->applyDriverSettings();
    EXPECT_TRUE(device->restart());
    const std::vector<std::string> expected{"enable 0", "later 0", "driver Fake Synth", "restart"};
    EXPECT_EQ(device.made.fake->calls, expected);
}

TEST(PluginDevice, SettingsTravelThroughTheComponent)
{
    DeviceRef device(makeDevice(new FakeComponent));
    device.made.fake->state = 42;
    FAttributes attributes;
    ASSERT_TRUE(device->storeAttributes(attributes));
    device.made.fake->state = 0;
    ASSERT_TRUE(device->restoreAttributes(attributes));
    EXPECT_EQ(device.made.fake->state, 42);
}

TEST(PluginDevice, WithoutPersistenceItIsNoProjectDeviceAndStoresNothing)
{
    auto* fake = new FakeComponent;
    fake->persistence = false;
    DeviceRef device(makeDevice(fake));
    EXPECT_FALSE(device->hasFlag(PDeviceNode::kProjectDevice));
    FAttributes attributes;
    EXPECT_FALSE(device->storeAttributes(attributes));
    EXPECT_FALSE(device->restoreAttributes(attributes));
}

// Counts the change notices a setup view receives.
class FakeView : public CmObject {
public:
    void changed(int32_t message) override { messages.push_back(message); }
    std::vector<int32_t> messages;
};

TEST(SetupViewUpdateHandler, PassesComponentNoticesToItsView)
{
    auto handler = Orvantide::IPtr<PSetupViewUpdateHandler>::adopt(new PSetupViewUpdateHandler);
    void* answer = nullptr;
    ASSERT_EQ(handler->queryInterface(Orvantide::IDependent::iid, &answer), Orvantide::kResultOk);
    auto* dependent = static_cast<Orvantide::IDependent*>(answer);

    dependent->objectChanged(nullptr, 5); // no view yet: nothing
    FakeView view;
    handler->setView(&view);
    dependent->objectChanged(nullptr, 7);
    EXPECT_EQ(view.messages, std::vector<int32_t>{7});
    dependent->release();
}

} // namespace

}  // namespace plugindevice_test
