#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <iterator>
#include <vector>

#include "foundation/component/fcomponentregistry.h"
#include "foundation/object/cmclassdictionary.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/fuid.h"
#include "foundation/settings/fpreferenceregistry.h"
#include "foundation/startup/finitializer.h"
#include "foundation/startup/fpreinitializer.h"
#include "foundation/startup/fstartuplist.h"
#include "project/mdevicetrackevent.h"
#include "project/mroot.h"
#include "project/mtrackclasses.h"
#include "studio/devices/pdevice.h"
#include "studio/engine/export/imixdown.h"
#include "studio/engine/inativemonitor.h"
#include "studio/engine/wexil/wexilinterfaces.h"
#include "studio/engine/zykaudioclick.h"
#include "studio/engine/zykenginestartup.h"
#include "studio/engine/zykprocessroot.h"
#include "studio/ports/iaudioport.h"
#include "studio/tests/engine_fixtures.h"

namespace engine_registrations_test {

namespace {

struct ClassRow {
    const char* name;
    const char* parent;
    bool built; // the class exists in the engine now; the others are checked once they do
};

// The engine's class records: name, parent class.
const ClassRow kEngineClasses[] = {
    {"PAudioExport", "CmObject", false},
    {"ZykOpChannelSplitter", "ZykOperator", true},
    {"ZykMpTerminatorBarrierProcess", "ZykMpBarrierProcess", true},
    {"ZykOpChannelPreSplitter", "ZykOpChannelSplitter", true},
    {"ZYKSpeakerArrangement", "CmObject", true},
    {"ZykOpChannelPostSplitter", "ZykOpChannelSplitter", true},
    {"ZYKSpeakerProperties", "CmObject", true},
    {"ZykOpChannelInputSplitter", "ZykOpChannelPostSplitter", true},
    {"ZYKPanVolumeValue", "UValue", true},
    {"ZykOpEffect", "ZykOperator", true},
    {"ZykMeterFloatValue", "UFloatValue", true},
    {"ZykOpEQ", "ZykOperator", true},
    {"ZYKVolumeValue2", "ZYKVolumeValue", true},
    {"ZykOperator", "ZykProcessNode", true},
    {"ZYKVolumeValue", "PMixerGroupdBValue", true},
    {"ZykOpExportBus", "ZykOpBus", true},
    {"ZYKPanValue", "UFloatValue", true},
    {"ZykOpExternalPlugin", "ZykOpEffect", true},
    {"ZYKInputGainValue", "UFloatValue", true},
    {"ZykOpFreezePlayer", "ZykOpBus", true},
    {"ZykAudioClick", "CmObject", false},
    {"ZykOpFreezeExporter", "ZykOpExportBus", true},
    {"ZykOpGainVu", "ZykOperator", true},
    {"ZykOpPatcher", "ZykOperator", true},
    {"ZykOpSplitter", "ZykOperator", true},
    {"ZykOpOutputPatcher", "ZykOpPatcher", true},
    {"ZykOpMerger", "ZykOperator", true},
    {"ZykOpOutputSplitterPatcher", "ZykOpOutputPatcher", true},
    {"ZykOpDelay", "ZykOperator", true},
    {"ZykOpDownmixPatcher", "ZykOpPatcher", true},
    {"ZykOpBypass", "ZykOperator", true},
    {"ZykOpRecorder", "ZykOpBus", true},
    {"ZykExporter", "CmObject", false},
    {"ZykOpRecorderChild", "ZykOpRecorder", true},
    {"ZykChannelExporter", "ZykExporter", false},
    {"ZykOpRewire", "ZykOperator", true},
    {"ZykFreezeExporter", "ZykExporter", false},
    {"ZykOpTrack", "ZykOpBus", true},
    {"ZykInstrumentFreezeExporter", "ZykFreezeExporter", false},
    {"ZykProcessBus", "ZykProcessUnit", true},
    {"ZykChannelFreezeExporter", "ZykFreezeExporter", false},
    {"ZykProcessRecorder", "ZykProcessBus", true},
    {"ZykOpDispatcherBus", "ZykOpWexilOutputBus", true},
    {"ZykProcessBusRecorder", "ZykProcessRecorder", true},
    {"ZykOpReceiverBus", "ZykOpWexilInputBus", true},
    {"ZykProcessWexilOutputs", "ZykProcessBus", true},
    {"ZykExternalEffectManager", "PDevice", true},
    {"ZykProcessChannel", "ZykProcessUnit", true},
    {"ZykOpWexilBus", "ZykOpBus", true},
    {"ZykProcessControlChannel", "ZykProcessChannel", true},
    {"ZykOpWexilInputBus", "ZykOpWexilBus", true},
    {"ZykProcessNode", "CmObject", true},
    {"ZykOpWexilOutputBus", "ZykOpWexilBus", true},
    {"ZykProcessRoot", "ZykProcessNode", true},
    {"ZykOpBus", "ZykOperator", true},
    {"ZykProcessSynth", "ZykProcessUnit", false},
    {"ZykOpChildBus", "ZykOpBus", true},
    {"ZykProcessRewire", "ZykProcessSynth", false},
    {"ZykOpChannelMerger", "ZykOperator", true},
    {"ZykProcessUnit", "ZykProcessNode", true},
    {"ZykMpBarrierProcess", "ZykProcessUnit", true},
    {"ZykCtrlEffect", "PDevice", false},
};

struct InitialiserRow {
    const char* name;
    const char* follows;
};

// The engine's initialiser records, in registration order.
const InitialiserRow kEngineInitialisers[] = {
    {"PAudioExport", nullptr},
    {"ZYKTracks", nullptr},
    {"ZykAudioClick", nullptr},
    {"ZykExternalEffectManager", "ZYKMixerDevice"},
    {"ZykProcessChannel", nullptr},
};

} // namespace

TEST(EngineRegistrations, TheInitialisersAreRecordedInOrderAfterTheStepsTheyName)
{
    const auto& list = FStartupList<FInitializer>::list();
    if (!list)
        GTEST_SKIP() << "an earlier test in this process ran the initialisers";
    std::vector<const FInitializer*> ours;
    for (const FInitializer* record : *list)
        for (const InitialiserRow& row : kEngineInitialisers)
            if (record->getName() && std::strcmp(record->getName(), row.name) == 0)
                ours.push_back(record);
    ASSERT_EQ(ours.size(), std::size(kEngineInitialisers));
    for (size_t i = 0; i < ours.size(); ++i) {
        EXPECT_STREQ(ours[i]->getName(), kEngineInitialisers[i].name) << "position " << i;
        if (kEngineInitialisers[i].follows)
            EXPECT_STREQ(ours[i]->getPredecessor(), kEngineInitialisers[i].follows) << ours[i]->getName();
        else
            EXPECT_EQ(ours[i]->getPredecessor(), nullptr) << ours[i]->getName();
    }
}

TEST(EngineRegistrations, TheNothingStepsSucceed)
{
    EXPECT_TRUE(zykenginestartup::startAudioExport());
    EXPECT_TRUE(zykenginestartup::startExternalEffects());
}

TEST(EngineRegistrations, GroupAndEffectTracksAreTheLastTrackClasses)
{
    FComponentRegistry registry;
    ASSERT_TRUE(zykenginestartup::registerTrackClasses(registry));
    ASSERT_TRUE(zykenginestartup::registerTrackClasses(registry)) << "a second run adds nothing";
    auto root = Orvantide::IPtr<MRoot>::adopt(new MRoot("Project"));
    const struct {
        const char* name;
        int32_t kind;
    } cases[] = {{"Group Channel", 4}, {"FX Channel", 5}};
    for (const auto& c : cases) {
        FComponentDescription* entry = registry.findEntry(MTrackClasses::kCategory, c.name);
        ASSERT_NE(entry, nullptr) << c.name;
        EXPECT_EQ(entry->getCardinality(), INT32_MAX) << c.name;
        auto track = MTrackClasses::createTrack(registry, c.name, root.get());
        ASSERT_TRUE(track) << c.name;
        auto* device = castTo<MDeviceTrackEvent>(track.get());
        ASSERT_NE(device, nullptr) << c.name;
        EXPECT_EQ(device->getKind(), c.kind) << c.name;
    }
    EXPECT_EQ(registry.countInCategory(MTrackClasses::kCategory), 2);
}

TEST(EngineRegistrations, TheClickEngineIsMadeOnce)
{
    ASSERT_EQ(ZykAudioClick::getInstance(), nullptr);
    ASSERT_TRUE(zykenginestartup::makeAudioClick());
    ZykAudioClick* click = ZykAudioClick::getInstance();
    ASSERT_NE(click, nullptr);
    ASSERT_TRUE(zykenginestartup::makeAudioClick());
    EXPECT_EQ(ZykAudioClick::getInstance(), click);
    zykenginestartup::releaseAudioClick();
    EXPECT_EQ(ZykAudioClick::getInstance(), nullptr);
}

TEST(EngineRegistrations, SilenceFlagsAreAPlugInPreferenceOnByDefault)
{
    FPreferenceRegistry::clearWaiting();
    ASSERT_TRUE(zykenginestartup::offerSilenceFlags());
    ASSERT_EQ(FPreferenceRegistry::waiting().size(), 1u);
    const FPreferenceOffer offer = FPreferenceRegistry::waiting().front();
    FPreferenceRegistry::clearWaiting();
    EXPECT_EQ(offer.label, "Activate Silence Flags");
    EXPECT_EQ(offer.page, "Plug-ins");
    EXPECT_EQ(offer.key, "ActivateSilenceFlags");
    ASSERT_TRUE(offer.read && offer.write);
    EXPECT_TRUE(offer.read());
    offer.write(false);
    EXPECT_FALSE(zykenginestartup::silenceFlagsActive());
    offer.write(true);
    EXPECT_TRUE(zykenginestartup::silenceFlagsActive());
}

TEST(EngineRegistrations, InterfaceIdentifiersAreBuiltFromTheirFourWords)
{
    const struct {
        const char* what;
        const Orvantide::TUID& iid;
        uint32_t words[4];
    } rows[] = {
        {"block processor", Orvantide::Wexil::IProcessor::iid, {0x1a8af09c, 0xbc2d497f, 0x99b7f604, 0x59dff91a}},
        {"driver device", Orvantide::Wexil::IDeviceChannels::iid, {0xaa630fbb, 0xe4964026, 0xb2423482, 0x2c32e00b}},
        {"driver port", Orvantide::Wexil::IChannelPort::iid, {0x0062e09e, 0x6308482e, 0xa3df2384, 0x1250eebe}},
        {"port filter", Orvantide::Wexil::IPortFilter::iid, {0xed3bfdbc, 0xa0fe4c05, 0xbda7c172, 0xf1ef5221}},
        {"mixdown host", Orvantide::IMixdown::iid, {0xae9ce1ad, 0xf65048c6, 0xa86e809a, 0x0a8c1321}},
        {"driver manager", Orvantide::Wexil::kDeviceManagerIid, {0x40fb493a, 0x4d44491f, 0x9ffbd124, 0x8a23ccce}},
        {"driver channel information", Orvantide::Wexil::IChannelInfo::iid, {0x23cf4ea1, 0x6d2a4ca1, 0x9e10f06f, 0x89566c60}},
        {"audio port", Orvantide::IAudioPort::iid, {0x23f43234, 0x6e324b0a, 0x818ab5ab, 0x31907a5e}},
        {"track operator", Orvantide::INativeMonitor::iid, {0x77fbfd4c, 0x858648eb, 0xaeab5be8, 0x63655b0d}},
    };
    for (const auto& row : rows) {
        const FUID expected(row.words[0], row.words[1], row.words[2], row.words[3]);
        EXPECT_EQ(std::memcmp(row.iid, expected.data(), 16), 0) << row.what;
    }
}

TEST(EngineRegistrations, AnAudioPortAsAskedForItsChannelLatencyAnswersTheDriversLatency)
{
    // One identifier, two faces: the host's latency face reads the audio port's operations.
    PDevice card("Card", "Card");
    auto* port = new enginetest::FakeDriverPort(&card, "Out 1", true, 64, 1);
    (void)card.addInput(port, false);
    port->m_latency = 123;
    Orvantide::Wexil::IChannelLatency* face = nullptr;
    ASSERT_EQ(port->queryInterface(Orvantide::Wexil::IChannelLatency::iid, reinterpret_cast<void**>(&face)),
              Orvantide::kResultOk);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->getLatency(), 123);
    EXPECT_EQ(face->getBuffer(), port->m_buffer.data());
    face->release();
}

TEST(EngineRegistrations, EveryEngineClassIsRecordedUnderItsParentWithACreator)
{
    const CmClassDictionary& dictionary = CmClassDictionary::registry();
    for (const ClassRow& row : kEngineClasses) {
        const CmClassInfo* info = dictionary.findClass(row.name);
        if (!info) {
            EXPECT_FALSE(row.built) << row.name << " is not registered";
            continue;
        }
        ASSERT_NE(info->getParent(), nullptr) << row.name;
        EXPECT_STREQ(info->getParent()->getName(), row.parent) << row.name;
        EXPECT_NE(info->getCreator(), nullptr) << row.name;
    }
}

TEST(EngineRegistrations, TheFreezePlayerAnswersToItsOlderNamesAndIsStoredUnderTheLast)
{
    const CmClassDictionary& dictionary = CmClassDictionary::registry();
    const CmClassInfo* player = dictionary.findClass("ZykOpFreezePlayer");
    ASSERT_NE(player, nullptr);
    for (const char* alias : {"AOpFreezePlayer", "AOpChannelFreezePlayer"}) {
        const CmClassInfo* info = dictionary.findClass(alias);
        ASSERT_NE(info, nullptr) << alias;
        EXPECT_EQ(info->getAliasTarget(), player) << alias;
        EXPECT_EQ(info->getCreator(), player->getCreator()) << alias;
        EXPECT_EQ(info->getParent(), nullptr) << alias;
    }
    EXPECT_STREQ(player->getStoredName(), "AOpChannelFreezePlayer");
}

TEST(EngineRegistrations, TheProcessTreeClassesAreMadeByName)
{
    const CmClassDictionary& dictionary = CmClassDictionary::registry();
    for (const char* name : {"ZykProcessNode", "ZykProcessUnit", "ZykProcessRoot"}) {
        const CmClassInfo* info = dictionary.findClass(name);
        ASSERT_NE(info, nullptr) << name;
        auto object = info->createInstance();
        ASSERT_TRUE(object) << name;
        EXPECT_TRUE(object->isA(name));
    }
}

TEST(EngineRegistrations, TheStartUpMakesTheProgramsProcessingRoot)
{
    ASSERT_TRUE(FPreInitializer::runAll());
    ZykProcessRoot* root = ZykProcessRoot::getProgramRoot();
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->getName(), "processing root");
    EXPECT_FALSE(root->isResumed());
}

} // namespace engine_registrations_test
