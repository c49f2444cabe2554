#include <gtest/gtest.h>

#include <cstring>

#include "foundation/object/cmclassdictionary.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/startup/fpreinitializer.h"
#include "studio/engine/zykprocessroot.h"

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
    {"ZYKPanVolumeValue", "UValue", false},
    {"ZykOpEffect", "ZykOperator", true},
    {"ZykMeterFloatValue", "UFloatValue", false},
    {"ZykOpEQ", "ZykOperator", true},
    {"ZYKVolumeValue2", "ZYKVolumeValue", false},
    {"ZykOperator", "ZykProcessNode", true},
    {"ZYKVolumeValue", "PMixerGroupdBValue", false},
    {"ZykOpExportBus", "ZykOpBus", true},
    {"ZYKPanValue", "UFloatValue", false},
    {"ZykOpExternalPlugin", "ZykOpEffect", true},
    {"ZYKInputGainValue", "UFloatValue", false},
    {"ZykOpFreezePlayer", "ZykOpBus", false},
    {"ZykAudioClick", "CmObject", false},
    {"ZykOpFreezeExporter", "ZykOpExportBus", false},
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

} // namespace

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
