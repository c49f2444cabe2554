// The host's wrapper of a plug-in's processing object: the order of calls, failures, processing.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/component/fcomponentregistry.h"
#include "foundation/component/fhostcontext.h"
#include "foundation/object/fuid.h"
#include "studio/pluginhost/sdk/zykbase.h"
#include "studio/pluginhost/zykaudiocomponent.h"
#include "studio/pluginhost/zykprocessdata.h"

namespace plugininstances_test {

using namespace Orvantide;

// Stands for a class entry of the component registry: only its count matters here.
class PluginTestEntry : public FUnknown {
public:
    tresult queryInterface(const TUID, void** obj) override
    {
        *obj = nullptr;
        return kNoInterface;
    }
    uint32_t addRef() override { return ++refs; }
    uint32_t release() override { return --refs; }
    uint32_t refs = 1;
};

struct PluginSpyOptions {
    bool failInitialize = false;
    bool throwInInitialize = false;
    bool throwInProcess = false;
};

// A stereo gain of 0.5 whose parameter 0 sets the gain from its points' offsets on; it notes every
// call the host makes.
class PluginSpyEffect : public Zyk::AudioEffect {
public:
    PluginSpyEffect(std::vector<std::string>& log, bool& destroyed, PluginSpyOptions options = {})
        : m_log(log), m_destroyed(destroyed), m_options(options)
    {
    }
    ~PluginSpyEffect() override { m_destroyed = true; }

    tresult initialize(FUnknown* context) override
    {
        m_log.push_back("initialize");
        receivedContext = context;
        if (m_options.throwInInitialize)
            throw std::runtime_error("broken");
        if (m_options.failInitialize)
            return kResultFalse;
        addAudioInput(u"In", Zyk::kSpeakerStereo);
        addAudioOutput(u"Out", Zyk::kSpeakerStereo);
        return AudioEffect::initialize(context);
    }
    tresult terminate() override
    {
        m_log.push_back("terminate");
        return AudioEffect::terminate();
    }
    tresult setBusArrangements(Zyk::ZykSpeakerArrangement* inputs, int32_t inputCount,
                               Zyk::ZykSpeakerArrangement* outputs, int32_t outputCount) override
    {
        m_log.push_back("setBusArrangements:" + std::to_string(inputCount) + "," + std::to_string(outputCount));
        return AudioEffect::setBusArrangements(inputs, inputCount, outputs, outputCount);
    }
    tresult setupProcessing(Zyk::ZykProcessSetup* setup) override
    {
        m_log.push_back("setupProcessing:" + std::to_string(setup->maxBlockSize) + "@" +
                        std::to_string(static_cast<int32_t>(setup->sampleRate)));
        return AudioEffect::setupProcessing(setup);
    }
    tresult setActive(uint8_t state) override
    {
        m_log.push_back("setActive:" + std::to_string(state));
        return kResultOk;
    }
    uint32_t getLatencySamples() override
    {
        m_log.push_back("getLatencySamples");
        return 64;
    }
    tresult process(Zyk::ZykProcessData* data) override
    {
        if (m_options.throwInProcess)
            throw std::runtime_error("broken");
        int32_t from = data->sampleCount;
        double gain = 0.5;
        double pointValue = gain;
        if (data->inputParameterChanges && data->inputParameterChanges->getParameterCount() > 0) {
            Zyk::IParamValueQueue* queue = data->inputParameterChanges->getParameterData(0);
            queue->getPoint(0, &from, &pointValue);
        }
        for (int32_t c = 0; c < data->outputs[0].channelCount; ++c)
            for (int32_t i = 0; i < data->sampleCount; ++i)
                data->outputs[0].channels[c][i] =
                    data->inputs[0].channels[c][i] * static_cast<float>(i >= from ? pointValue : gain);
        return kResultOk;
    }

    FUnknown* receivedContext = nullptr;

private:
    std::vector<std::string>& m_log;
    bool& m_destroyed;
    PluginSpyOptions m_options;
};

class PluginInstances : public ::testing::Test {
protected:
    IPtr<ZykAudioComponent> wrapNew(PluginSpyOptions options = {})
    {
        spy = new PluginSpyEffect(log, destroyed, options);
        auto wrapper = ZykAudioComponent::wrap(static_cast<Zyk::IComponent*>(spy), &entry);
        spy->release(); // the creation reference
        return wrapper;
    }

    std::vector<std::string> log;
    bool destroyed = false;
    PluginSpyEffect* spy = nullptr;
    PluginTestEntry entry;
};

TEST_F(PluginInstances, TheLifeCycleRunsInOrderWithTheDefaultSetupFirst)
{
    {
        IPtr<ZykAudioComponent> component = wrapNew();
        ASSERT_TRUE(component);
        EXPECT_EQ(spy->receivedContext, FHostContext::get());
        EXPECT_EQ(entry.refs, 2u);
        EXPECT_EQ(component->getBusCount(0, 0), 1);
        ZykAudioComponent::BusInfo info;
        ASSERT_TRUE(component->getBusInfo(0, 1, 0, info));
        EXPECT_EQ(info.channelCount, 2);

        EXPECT_TRUE(component->setBusArrangements({nullptr}, {nullptr}));
        ZykProcessSetup setup;
        setup.maxBlockSize = 512;
        setup.sampleRate = 48000.0;
        EXPECT_TRUE(component->setupProcessing(setup));
        EXPECT_TRUE(component->setBusArrangements({}, {}));
        EXPECT_TRUE(component->setActive(true));
        EXPECT_TRUE(component->setActive(true)); // same state: not forwarded
        EXPECT_EQ(component->getLatencySamples(), 64);
        EXPECT_EQ(component->getLatencySamples(), 64); // cached until the next activation
        EXPECT_TRUE(component->setActive(false));
        EXPECT_FALSE(destroyed);
    }
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(entry.refs, 1u);
    const std::vector<std::string> expected = {
        "initialize",        "setupProcessing:1024@44100", "setBusArrangements:1,1", "setupProcessing:512@48000",
        "setBusArrangements:0,0", "setActive:1",          "getLatencySamples",       "setActive:0",
        "terminate",
    };
    EXPECT_EQ(log, expected);
}

TEST_F(PluginInstances, AFailedOrThrowingInitializeGivesNoneAndTerminates)
{
    const PluginSpyOptions cases[] = {{true, false, false}, {false, true, false}};
    for (const PluginSpyOptions& options : cases) {
        log.clear();
        destroyed = false;
        EXPECT_FALSE(wrapNew(options));
        EXPECT_TRUE(destroyed);
        EXPECT_EQ(log, (std::vector<std::string>{"initialize", "terminate"}));
        EXPECT_EQ(entry.refs, 1u);
    }
}

TEST_F(PluginInstances, AnObjectWithoutProcessorIsRefused)
{
    // The entry alone answers no interface: no component, no processor, never initialised.
    PluginTestEntry object;
    EXPECT_FALSE(ZykAudioComponent::wrap(&object, &entry));
    EXPECT_EQ(object.refs, 1u);
    EXPECT_FALSE(ZykAudioComponent::wrap(nullptr, &entry));
}

TEST_F(PluginInstances, OutputIsInputTimesGainAndAPointAppliesFromItsOffset)
{
    IPtr<ZykAudioComponent> component = wrapNew();
    ASSERT_TRUE(component);
    constexpr int32_t kFrames = 256;
    std::vector<float> inL(kFrames), inR(kFrames), outL(kFrames, -1.0f), outR(kFrames, -1.0f);
    for (int32_t i = 0; i < kFrames; ++i) {
        inL[static_cast<size_t>(i)] = 0.001f * static_cast<float>(i) - 0.1f;
        inR[static_cast<size_t>(i)] = -0.003f * static_cast<float>(i);
    }
    float* inTable[] = {inL.data(), inR.data()};
    float* outTable[] = {outL.data(), outR.data()};
    float** inTables[] = {inTable};
    float** outTables[] = {outTable};
    const int32_t channels[] = {2};
    ASSERT_TRUE(component->bindBuffers(1, channels, inTables, 1, channels, outTables));

    ZykParameterChanges changes;
    changes.allocateQueues(1);
    int32_t index = 0;
    int32_t point = 0;
    changes.addParameterData(0, &index)->addPoint(100, 0.25, &point);
    ZykProcessData data;
    data.sampleCount = kFrames;
    data.inputParameterChanges = &changes;
    ASSERT_TRUE(component->process(data));
    for (int32_t i = 0; i < kFrames; ++i) {
        const float gain = i >= 100 ? 0.25f : 0.5f;
        ASSERT_EQ(outL[static_cast<size_t>(i)], inL[static_cast<size_t>(i)] * gain) << i;
        ASSERT_EQ(outR[static_cast<size_t>(i)], inR[static_cast<size_t>(i)] * gain) << i;
    }
    EXPECT_EQ(data.outputSilence, 0u);
}

TEST_F(PluginInstances, AThrowingProcessIsAFailedBlock)
{
    PluginSpyOptions options;
    options.throwInProcess = true;
    IPtr<ZykAudioComponent> component = wrapNew(options);
    ASSERT_TRUE(component);
    ZykProcessData data;
    data.sampleCount = 64;
    EXPECT_FALSE(component->process(data));
}

// A registry class made the plain way: a holder that hands out the spy's interfaces.
std::vector<std::string> s_registryLog;
bool s_registryDestroyed = false;
PluginSpyOptions s_registryOptions;

class PluginSpyHolder : public CmObject {
public:
    PluginSpyHolder() : m_spy(new PluginSpyEffect(s_registryLog, s_registryDestroyed, s_registryOptions)) {}
    ~PluginSpyHolder() override { m_spy->release(); }
    tresult queryInterface(const TUID iid, void** obj) override
    {
        if (m_spy->queryInterface(iid, obj) == kResultOk)
            return kResultOk;
        return CmObject::queryInterface(iid, obj);
    }

private:
    PluginSpyEffect* m_spy;
};

CmObject* createPluginSpyHolder(CmObject*, FComponentDescription*) { return new PluginSpyHolder; }

TEST(PluginInstanceCreation, ARegistryClassIsMadeWrappedAndInitialised)
{
    const FUID classId(0x7A1B2C3Du, 0x11223344u, 0x55667788u, 0x99AABBCCu);
    FComponentRegistry& registry = FComponentRegistry::global();
    if (!registry.findEntryById(classId))
        registry.registerClass("Test Plugin Instances", "Spy", 0, &createPluginSpyHolder, &classId);

    s_registryLog.clear();
    s_registryOptions = {};
    {
        IPtr<ZykAudioComponent> component = ZykAudioComponent::createAudioComponent(classId);
        ASSERT_TRUE(component);
        EXPECT_EQ(component->getBusCount(0, 1), 1);
    }
    EXPECT_TRUE(s_registryDestroyed);
    EXPECT_EQ(s_registryLog, (std::vector<std::string>{"initialize", "terminate"}));

    s_registryLog.clear();
    s_registryOptions.failInitialize = true;
    EXPECT_FALSE(ZykAudioComponent::createAudioComponent(classId));
    EXPECT_EQ(s_registryLog, (std::vector<std::string>{"initialize", "terminate"}));
    s_registryOptions = {};

    EXPECT_FALSE(ZykAudioComponent::createAudioComponent(FUID(1, 2, 3, 4)));
}

} // namespace plugininstances_test
