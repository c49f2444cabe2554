// What the studio registers before the application exists: class records, identifiers, its start-up
// steps in their order, the host classes, and the settings a first start writes.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/component/fcomponentregistry.h"
#include "foundation/object/cmclassdictionary.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/fhostclasses.h"
#include "foundation/object/fuid.h"
#include "foundation/settings/fdefaultpool.h"
#include "foundation/settings/fdefaults.h"
#include "foundation/settings/fpreferenceregistry.h"
#include "foundation/startup/finitializer.h"
#include "foundation/startup/fpreinitializer.h"
#include "foundation/startup/fstartuplist.h"
#include "foundation/startup/fterminator.h"
#include "studio/hardware/itracktemplateextracthook.h"
#include "studio/hardware/phm2device.h"
#include "studio/hardware/studiostartup.h"
#include "studio/mixer/pmixerchannel.h"
#include "studio/mixer/ptrackmixerdevice.h"
#include "studio/ports/iportregistry.h"
#include "studio/studio/idetector.h"
#include "studio/studio/idevicelist.h"
#include "studio/studio/isolomodehandler.h"
#include "studio/studio/psolomanager.h"
#include "studio/studio/pstudio.h"

namespace studiostartup_test {
namespace {

template <class Record> std::vector<std::string> studioStartupNames()
{
    std::vector<std::string> names;
    if (const auto& list = FStartupList<Record>::list())
        for (const Record* record : *list)
            names.emplace_back(record->getName() ? record->getName() : "");
    return names;
}

// The names of `order` that are registered, in registration order, must follow `order`.
void expectInOrder(const std::vector<std::string>& registered, const std::vector<std::string>& order)
{
    std::vector<std::string> ours;
    for (const std::string& name : registered)
        if (std::find(order.begin(), order.end(), name) != order.end())
            ours.push_back(name);
    EXPECT_EQ(ours, order);
}

std::string registryForm(const Orvantide::TUID iid)
{
    char text[FUID::kRegistryStringSize] = {};
    FUID(iid).toRegistryString(text);
    return text;
}

} // namespace

TEST(StudioStartup, StepsAreRegisteredInTheStudiosOrder)
{
    expectInOrder(studioStartupNames<FInitializer>(),
                  {"LaunchDevices", "PPluginDevice", "PSoloManager", "PTrackMixerDevice", "PHM2Device"});
    expectInOrder(studioStartupNames<FTerminator>(), {"PSoloManager", "PHM2Device"});
    // The port setup is read before every initialiser: a pre-initialiser of the first order. (An
    // earlier test in this process may have run the pre-initialisers and dropped their list.)
    const FPreInitializer& record = studiostartup::portRegistryRecord();
    EXPECT_STREQ(record.getName(), "PPortRegistry");
    EXPECT_EQ(record.getOrder(), 0);
    if (const auto& pre = FStartupList<FPreInitializer>::list()) {
        EXPECT_NE(std::find(pre->begin(), pre->end(), &record), pre->end());
    }
}

TEST(StudioStartup, ClassRecordsHaveTheirParents)
{
    struct Row {
        const char* name;
        const char* parent;
        bool createdByName;
    };
    const Row rows[] = {
        {"ParameterTagState", "CmObject", true},        {"PDeviceTree", "FTree", true},
        {"PDeviceNode", "FNode", false},                {"PDrumMapDevice", "PDevice", false},
        {"PDrumMapTrackDevice", "PDrumMapDevice", true}, {"PDrumMapSetupDevice", "PDrumMapDevice", true},
        {"PEvent", "CmIDLink", true},                   {"PMixerChannel", "PChannel", false},
        {"PMixerDevice", "PDevice", true},              {"PDeviceChannelValue", "UIntValue", true},
        {"PMixerGroup", "CmObject", true},              {"PMixerGroupValue", "UFloatValue", true},
        {"PMixerGroupdBValue", "UFloatDefValue", true}, {"PMixerSetFolder", "CmObject", true},
        {"PMixerSet", "CmObject", true},                {"PPort", "CmObject", false},
        {"PInput", "PPort", true},                      {"POutput", "PPort", true},
        {"PMultiInput", "PInput", true},                {"PMultiOutput", "POutput", true},
        {"PPortDescriptor", "CmObject", true},          {"PStudioSetup", "CmObject", true},
        {"PTrackMixerDevice", "PMixerDevice", true},    {"PTrackMixerAttributesSet", "CmObject", true},
        {"PHM2Device", "PDevice", true},
    };
    const CmClassDictionary& dictionary = CmClassDictionary::registry();
    for (const Row& row : rows) {
        const CmClassInfo* info = dictionary.findClass(row.name);
        ASSERT_NE(info, nullptr) << row.name;
        ASSERT_NE(info->getParent(), nullptr) << row.name;
        EXPECT_STREQ(info->getParent()->getName(), row.parent) << row.name;
        if (row.createdByName) {
            EXPECT_NE(info->getCreator(), nullptr) << row.name;
        }
    }
}

TEST(StudioStartup, IdentifiersHaveTheirRegistryForms)
{
    EXPECT_EQ(registryForm(Orvantide::IDetector::iid), "{CD115F16-AD82-43A5-A355-A7CBAFBD5D0C}");
    EXPECT_EQ(registryForm(Orvantide::IMixerSelection::iid), "{36C8B07D-0D65-4899-AE42-C42D68C65420}");
    EXPECT_EQ(registryForm(Orvantide::ISubControllerHandler::iid), "{A6CBAB53-D4C0-4CF0-AC57-A0BA249FFCB1}");
}

TEST(StudioStartup, HostClassesAnswerTheSameObjectEachTime)
{
    runStartupFunctions();
    FComponentRegistry components;
    PStudio studio(&components);
    for (const uint8_t* iid : {Orvantide::IPortRegistry2::iid, Orvantide::IPortRegistry::iid,
                               Orvantide::ISoloModeHandler::iid, Orvantide::IDeviceList2::iid,
                               Orvantide::IDeviceList::iid}) {
        auto first = Orvantide::IPtr<Orvantide::FUnknown>::adopt(createHostClassObject(iid));
        auto second = Orvantide::IPtr<Orvantide::FUnknown>::adopt(createHostClassObject(iid));
        ASSERT_TRUE(first) << registryForm(iid);
        EXPECT_EQ(first.get(), second.get()) << registryForm(iid);
    }
}

namespace {
class FakeExtractHook final : public Orvantide::ITrackTemplateExtractHook {
public:
    Orvantide::tresult queryInterface(const Orvantide::TUID, void** obj) override
    {
        *obj = nullptr;
        return Orvantide::kNoInterface;
    }
    uint32_t addRef() override { return ++m_count; }
    uint32_t release() override
    {
        const uint32_t left = --m_count;
        if (left == 0)
            delete this;
        return left;
    }
    void setAttributeName(const char*) override {}
    void setFilterAttribute(const char*) override {}
    void setTitle(const char*) override {}
    void setMediaType(const char*) override {}
    Orvantide::tresult selectInto(Orvantide::FUnknown*) override { return Orvantide::kResultFalse; }

private:
    uint32_t m_count = 1;
};
Orvantide::ITrackTemplateExtractHook* makeFakeExtractHook() { return new FakeExtractHook; }
} // namespace

TEST(StudioStartup, TheTrackTemplateHookHostClassGivesANewHookEachTime)
{
    runStartupFunctions();
    const uint8_t* iid = Orvantide::ITrackTemplateExtractHook::iid;
    EXPECT_EQ(registryForm(iid), "{88D204CE-5141-4A05-BDA6-36F6F0AE454F}");
    studiostartup::setTrackTemplateExtractHookMaker(nullptr);
    EXPECT_EQ(createHostClassObject(iid), nullptr) << "no presets layer, no hook";
    studiostartup::setTrackTemplateExtractHookMaker(&makeFakeExtractHook);
    auto first = Orvantide::IPtr<Orvantide::FUnknown>::adopt(createHostClassObject(iid));
    auto second = Orvantide::IPtr<Orvantide::FUnknown>::adopt(createHostClassObject(iid));
    ASSERT_TRUE(first && second);
    EXPECT_NE(first.get(), second.get());
    studiostartup::setTrackTemplateExtractHookMaker(nullptr);
}

TEST(StudioStartup, AFirstStartWritesTheCommandModeAndTheMuteSwitch)
{
    FDefaultPool& pool = FDefaultPool::global();
    pool.removeDefaults(PTrackMixerDevice::kDefaultsSet, 0);
    pool.removeDefaults(studiostartup::kSoloSettingsSet, 0);
    FPreferenceRegistry::clearWaiting();
    PSoloManager::instance().setMuteGroupSources(false);
    {
        FComponentRegistry components;
        PStudio studio(&components);
        EXPECT_TRUE(studiostartup::installTrackMixer());
        EXPECT_NE(PTrackMixerDevice::getInstance(), nullptr);
        EXPECT_TRUE(studiostartup::enterSoloManager());
        EXPECT_TRUE(studiostartup::leaveSoloManager());
    }
    FDefaults* mixer = pool.getDefaults(PTrackMixerDevice::kDefaultsSet, 0, false);
    ASSERT_NE(mixer, nullptr);
    EXPECT_EQ(mixer->getInt("CommandMode"), 7);
    FDefaults* solo = pool.getDefaults("ZYK", 0, false);
    ASSERT_NE(solo, nullptr);
    int32_t stored = -1;
    ASSERT_TRUE(solo->tryGetInt("Mute Group Sources", stored));
    EXPECT_EQ(stored, 0);
    const auto& offers = FPreferenceRegistry::waiting();
    auto offer = std::find_if(offers.begin(), offers.end(),
                              [](const FPreferenceOffer& o) { return o.key == "Mute Group Sources"; });
    ASSERT_NE(offer, offers.end());
    EXPECT_EQ(offer->owner, "ZYK");
    EXPECT_EQ(offer->label, "Group Channels: Mute Sources as well");
    offer->write(true);
    EXPECT_TRUE(PSoloManager::instance().getMuteGroupSources()) << "the preference is bound to the switch";

    // The next start takes the stored value and writes nothing over it.
    solo->setInt("Mute Group Sources", 1);
    PSoloManager::instance().setMuteGroupSources(false);
    EXPECT_TRUE(studiostartup::enterSoloManager());
    EXPECT_TRUE(PSoloManager::instance().getMuteGroupSources());
    EXPECT_EQ(solo->getInt("Mute Group Sources"), 1);

    EXPECT_TRUE(studiostartup::leaveSoloManager());
    PSoloManager::instance().setMuteGroupSources(false);
    FPreferenceRegistry::clearWaiting();
    pool.removeDefaults(PTrackMixerDevice::kDefaultsSet, 0);
    pool.removeDefaults(studiostartup::kSoloSettingsSet, 0);
}

TEST(StudioStartup, StepsWithoutAStudioStillSucceed)
{
    ASSERT_EQ(PStudio::getStudio(), nullptr);
    EXPECT_TRUE(studiostartup::launchDevices());
    EXPECT_TRUE(studiostartup::installTrackMixer());
    EXPECT_TRUE(studiostartup::registerPluginDevices());
}

TEST(StudioStartup, WithoutAHostModuleTheStudioManagerIsNotAdded)
{
    FComponentRegistry components;
    PStudio studio(&components);
    EXPECT_TRUE(studiostartup::startStudioManager());
    EXPECT_EQ(studiostartup::studioManager(), nullptr);
    EXPECT_EQ(studio.findDeviceByID(PHM2Device::kDeviceName), nullptr);
    bool listed = false;
    for (int32_t i = 0; i < studio.countCategories(); ++i)
        listed = listed || std::string(studio.getCategory(i)) == PHM2Device::kDisplayName;
    EXPECT_TRUE(listed) << "the category is added whether the host loads or not";
    EXPECT_TRUE(studiostartup::releaseStudioManager());
}

} // namespace studiostartup_test
