// The test plug-in modules built on the plug-in base classes: the gain module and its bad builds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dynlib.h"
#include "studio/pluginhost/sdk/zykbase.h"
#include "studio/pluginhost/sdk/zykbuffers.h"
#include "studio/pluginhost/sdk/zykmodule.h"

namespace pluginsdkmodules_test {

using namespace Orvantide;
using namespace Orvantide::Zyk;

std::string modulePath(const char* name) { return std::string(WS_ZYK_MODULES) + "/" + name + ".zyk3"; }

// One gain point list, as the host's change list hands it.
class OneQueue : public IParameterChanges, public IParamValueQueue {
public:
    std::vector<std::pair<int32_t, double>> points;
    tresult queryInterface(const TUID, void**) override { return kNoInterface; }
    uint32_t addRef() override { return 1; }
    uint32_t release() override { return 1; }
    int32_t getParameterCount() override { return points.empty() ? 0 : 1; }
    IParamValueQueue* getParameterData(int32_t index) override { return index == 0 ? this : nullptr; }
    IParamValueQueue* addParameterData(uint32_t, int32_t*) override { return nullptr; }
    uint32_t getParameterId() override { return 0; }
    int32_t getPointCount() override { return int32_t(points.size()); }
    tresult getPoint(int32_t index, int32_t* offset, double* value) override
    {
        if (index < 0 || index >= int32_t(points.size()))
            return kResultFalse;
        *offset = points[size_t(index)].first;
        *value = points[size_t(index)].second;
        return kResultOk;
    }
    tresult addPoint(int32_t, double, int32_t*) override { return kResultFalse; }
};

struct LoadedModule {
    platform::DynamicLibrary library;
    IPluginFactory* factory = nullptr;

    explicit LoadedModule(const char* name)
    {
        if (!library.open(modulePath(name)))
            return;
        auto get = reinterpret_cast<GetPluginFactoryProc>(library.symbol(kGetPluginFactoryName));
        factory = get ? get() : nullptr;
    }
    IPtr<IComponent> createProcessor()
    {
        PClassInfo info;
        void* obj = nullptr;
        if (!factory || factory->getClassInfo(0, &info) != kResultOk ||
            factory->createInstance(info.cid, IComponent::iid, &obj) != kResultOk)
            return {};
        return IPtr<IComponent>::adopt(static_cast<IComponent*>(obj));
    }
};

TEST(PluginSdkModules, GainMultipliesExactlyAndAPointAppliesFromItsOffset)
{
    LoadedModule module("zykgain");
    ASSERT_NE(module.factory, nullptr) << module.library.errorText();
    auto component = module.createProcessor();
    ASSERT_TRUE(component);
    ASSERT_EQ(component->initialize(nullptr), kResultOk);
    EXPECT_EQ(component->getBusCount(kMediaAudio, kDirectionInput), 2);
    ZykBusDescription side;
    ASSERT_EQ(component->getBusInfo(kMediaAudio, kDirectionInput, 1, &side), kResultOk);
    EXPECT_EQ(side.busType, kBusAux);
    void* obj = nullptr;
    ASSERT_EQ(component->queryInterface(IAudioProcessor::iid, &obj), kResultOk);
    auto processor = IPtr<IAudioProcessor>::adopt(static_cast<IAudioProcessor*>(obj));
    EXPECT_EQ(processor->getLatencySamples(), 64u);
    EXPECT_EQ(processor->getTailSamples(), 1000u);

    constexpr int32_t kFrames = 256;
    std::vector<float> in[3], out[2];
    float* inTable[2];
    float* sideTable[1];
    float* outTable[2];
    for (int c = 0; c < 3; ++c) {
        in[c].resize(kFrames);
        for (int32_t s = 0; s < kFrames; ++s)
            in[c][size_t(s)] = 0.001f * float(s + 1) * float(c + 1);
    }
    for (int c = 0; c < 2; ++c) {
        out[c].assign(kFrames, 0.0f);
        inTable[c] = in[c].data();
        outTable[c] = out[c].data();
    }
    sideTable[0] = in[2].data();
    ZykProcessData data;
    ASSERT_TRUE(zykPrepareBuffers(data, component.get()));
    ASSERT_EQ(data.inputBusCount, 2);
    ASSERT_EQ(data.inputs[0].channelCount, 2);
    ASSERT_EQ(data.inputs[1].channelCount, 1);
    data.inputs[0].channels[0] = inTable[0];
    data.inputs[0].channels[1] = inTable[1];
    data.inputs[1].channels[0] = sideTable[0];
    data.outputs[0].channels[0] = outTable[0];
    data.outputs[0].channels[1] = outTable[1];
    OneQueue changes;
    changes.points = {{100, 0.25}};
    data.inputParameterChanges = &changes;
    data.sampleCount = kFrames;
    ASSERT_EQ(processor->process(&data), kResultOk);
    for (int c = 0; c < 2; ++c) {
        for (int32_t s = 0; s < kFrames; ++s) {
            const float gain = s < 100 ? 0.5f : 0.25f;
            ASSERT_EQ(out[c][size_t(s)], in[c][size_t(s)] * gain) << c << "/" << s;
        }
    }
    zykReleaseBuffers(data);
    EXPECT_EQ(component->terminate(), kResultOk);
}

TEST(PluginSdkModules, TheZooFailsClearly)
{
    {
        LoadedModule m("zykzoonofactory");
        ASSERT_TRUE(m.library.isOpen()) << m.library.errorText();
        EXPECT_EQ(m.library.symbol(kGetPluginFactoryName), nullptr);
        EXPECT_NE(m.library.symbol(kInitDllName), nullptr);
        EXPECT_EQ(m.library.symbol("zykGainInternals"), nullptr); // nothing else exported
    }
    {
        LoadedModule m("zykzoorefusinginit");
        auto init = reinterpret_cast<InitDllProc>(m.library.symbol(kInitDllName));
        ASSERT_NE(init, nullptr);
        EXPECT_FALSE(init());
    }
    {
        LoadedModule m("zykzoonullfactory");
        ASSERT_TRUE(m.library.isOpen());
        EXPECT_EQ(m.factory, nullptr);
    }
    {
        LoadedModule m("zykzoofailinginit");
        auto component = m.createProcessor();
        ASSERT_TRUE(component);
        EXPECT_NE(component->initialize(nullptr), kResultOk);
    }
    {
        LoadedModule m("zykzoonocontroller");
        ASSERT_NE(m.factory, nullptr);
        PClassInfo info;
        ASSERT_EQ(m.factory->getClassInfo(1, &info), kResultOk);
        void* obj = reinterpret_cast<void*>(1);
        EXPECT_NE(m.factory->createInstance(info.cid, IEditController::iid, &obj), kResultOk);
        EXPECT_EQ(obj, nullptr);
    }
    {
        LoadedModule m("zykzoowildchannels");
        auto component = m.createProcessor();
        ASSERT_TRUE(component);
        ASSERT_EQ(component->initialize(nullptr), kResultOk);
        ZykProcessData data;
        ASSERT_TRUE(zykPrepareBuffers(data, component.get()));
        EXPECT_EQ(data.inputs[0].channelCount, 0);
        EXPECT_EQ(data.outputs[0].channelCount, 0);
        zykReleaseBuffers(data);
        component->terminate();
    }
    {
        LoadedModule m("zykzoothrowingprocess");
        auto component = m.createProcessor();
        ASSERT_TRUE(component);
        void* obj = nullptr;
        ASSERT_EQ(component->queryInterface(IAudioProcessor::iid, &obj), kResultOk);
        auto processor = IPtr<IAudioProcessor>::adopt(static_cast<IAudioProcessor*>(obj));
        ZykProcessData data;
        bool caught = false;
        try {
            processor->process(&data);
        } catch (...) { // the host's wrappers hold every call in such a catch-all
            caught = true;
        }
        EXPECT_TRUE(caught);
    }
}

// The event list of one block, as the host's list hands it.
class BlockEvents : public IEventList {
public:
    std::vector<ZykEvent> events;
    tresult queryInterface(const TUID, void**) override { return kNoInterface; }
    uint32_t addRef() override { return 1; }
    uint32_t release() override { return 1; }
    int32_t getEventCount() override { return int32_t(events.size()); }
    tresult getEvent(int32_t index, ZykEvent* e) override
    {
        if (index < 0 || index >= int32_t(events.size()))
            return kResultFalse;
        *e = events[size_t(index)];
        return kResultOk;
    }
    tresult addEvent(ZykEvent*) override { return kResultFalse; }
};

TEST(PluginSdkModules, SynthPlaysEventsAndDescribesUnitsAndItsProgramList)
{
    LoadedModule module("zyksynth");
    ASSERT_NE(module.factory, nullptr) << module.library.errorText();
    auto component = module.createProcessor();
    ASSERT_TRUE(component);
    ASSERT_EQ(component->initialize(nullptr), kResultOk);
    EXPECT_EQ(component->getBusCount(kMediaEvent, kDirectionInput), 1);
    ZykBusDescription bus;
    ASSERT_EQ(component->getBusInfo(kMediaEvent, kDirectionInput, 0, &bus), kResultOk);
    EXPECT_EQ(bus.channelCount, 16);

    void* obj = nullptr;
    ASSERT_EQ(component->queryInterface(IAudioProcessor::iid, &obj), kResultOk);
    auto processor = IPtr<IAudioProcessor>::adopt(static_cast<IAudioProcessor*>(obj));
    std::vector<float> left(64, -1.0f), right(64, -1.0f);
    ZykProcessData data;
    ASSERT_TRUE(zykPrepareBuffers(data, component.get()));
    ASSERT_EQ(data.outputBusCount, 1);
    data.outputs[0].channels[0] = left.data();
    data.outputs[0].channels[1] = right.data();
    BlockEvents events;
    ZykEvent on;
    on.sampleOffset = 10;
    on.setNoteOn(0, 60, 0.0f, 0.75f, 100, -1);
    ZykEvent off;
    off.sampleOffset = 40;
    off.setNoteOff(0, 60, 0.0f, -1);
    events.events = {on, off};
    data.inputEvents = &events;
    data.sampleCount = 64;
    ASSERT_EQ(processor->process(&data), kResultOk);
    EXPECT_EQ(left[9], 0.0f);
    EXPECT_EQ(left[10], 0.75f);
    EXPECT_EQ(right[39], 0.75f);
    EXPECT_EQ(right[40], 0.0f);
    zykReleaseBuffers(data);
    component->terminate();

    uint8_t controllerClass[16];
    PClassInfo info;
    ASSERT_EQ(module.factory->getClassInfo(1, &info), kResultOk);
    auto processorAgain = module.createProcessor();
    ASSERT_EQ(processorAgain->getControllerClassId(controllerClass), kResultOk);
    EXPECT_TRUE(sameIid(controllerClass, info.cid));
    ASSERT_EQ(module.factory->createInstance(info.cid, IUnitDescription::iid, &obj), kResultOk);
    auto units = IPtr<IUnitDescription>::adopt(static_cast<IUnitDescription*>(obj));
    ASSERT_EQ(units->getUnitCount(), 2);
    ZykUnitInfo unit;
    ASSERT_EQ(units->getUnitInfo(1, &unit), kResultOk);
    EXPECT_EQ(unit.parentId, 0);
    ZykProgramListInfo list;
    ASSERT_EQ(units->getProgramListInfo(0, &list), kResultOk);
    EXPECT_EQ(std::u16string(list.name), u"FXPL");
    EXPECT_EQ(uint32_t(list.id), 0x4658504Cu);
    EXPECT_EQ(list.programCount, 3);
    char16_t name[128];
    ASSERT_EQ(units->getProgramName(list.id, 2, name), kResultOk);
    EXPECT_EQ(std::u16string(name), u"Dark");
    EXPECT_EQ(units->getProgramName(list.id, 3, name), kResultFalse);
}

} // namespace pluginsdkmodules_test
