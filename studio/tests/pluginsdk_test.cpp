// The plug-in interface's records and identifiers, and the plug-in base classes.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/component/iplugview.h"
#include "studio/engine/zykprocesscontext.h"
#include "studio/pluginhost/sdk/zykbase.h"
#include "studio/pluginhost/sdk/zykbuffers.h"

namespace pluginsdk_test {

using namespace Orvantide;
using namespace Orvantide::Zyk;

// The engine fills the transport context plug-ins read: its layout is the interface's.
static_assert(sizeof(ZykProcessContext) == 112);
static_assert(offsetof(ZykProcessContext, sampleRate) == 8 && offsetof(ZykProcessContext, projectTime) == 16 &&
              offsetof(ZykProcessContext, systemTime) == 24 && offsetof(ZykProcessContext, musicalPosition) == 40 &&
              offsetof(ZykProcessContext, tempo) == 72 && offsetof(ZykProcessContext, numerator) == 80 &&
              offsetof(ZykProcessContext, timeCodeOffset) == 92 &&
              offsetof(ZykProcessContext, samplesToNextClock) == 104);

std::u16string text(const char16_t* t) { return std::u16string(t); }

TEST(PluginSdkIdentifiers, BytesAreThoseOfTheStandardLittleEndianUuidForm)
{
    // uuid.UUID("E831FF31-F2D5-4301-928E-BBEE25697802").bytes_le and the same for FUnknown.
    const uint8_t component[16] = {0x31, 0xFF, 0x31, 0xE8, 0xD5, 0xF2, 0x01, 0x43,
                                   0x92, 0x8E, 0xBB, 0xEE, 0x25, 0x69, 0x78, 0x02};
    const uint8_t unknown[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46};
    EXPECT_EQ(std::memcmp(IComponent::iid, component, 16), 0);
    EXPECT_EQ(std::memcmp(kFUnknownIid, unknown, 16), 0);
    EXPECT_EQ(std::memcmp(kFUnknownIid, FUnknown::iid, 16), 0);
    EXPECT_EQ(std::memcmp(kIBStreamIid, IBStream::iid, 16), 0);
    EXPECT_TRUE(sameIid(kPlugViewIid, IPlugView::iid));
    EXPECT_TRUE(sameIid(kPlugViewOlderIid, IPlugViewObsolete::iid));
}

TEST(PluginSdkIdentifiers, DifferInAnyByteMeansDifferentInterfaces)
{
    for (int i = 0; i < 16; ++i) {
        TUID other;
        std::memcpy(other, IComponent::iid, 16);
        other[i] ^= 0x01;
        EXPECT_FALSE(sameIid(other, IComponent::iid)) << i;
    }
    const uint8_t* all[] = {IComponent::iid, IAudioProcessor::iid, IEditController::iid, IConnectionPoint::iid,
                            IHostApplication::iid, IAttributeList::iid, IMessage::iid, IStreamAttributes::iid,
                            IParamValueQueue::iid, IParameterChanges::iid, IEventList::iid,
                            IComponentHandler::iid, IUnitDescription::iid, IProgramListStore::iid,
                            IMissingSetup::iid, IKnobModeReceiver::iid, kPlugViewIid, kPlugViewOlderIid};
    for (size_t a = 0; a < std::size(all); ++a)
        for (size_t b = a + 1; b < std::size(all); ++b)
            EXPECT_FALSE(sameIid(all[a], all[b])) << a << " " << b;
}

TEST(PluginSdkRecords, EventBodyFieldsAndTheDataPointerKeepTheFortyBytes)
{
    ZykEvent note;
    note.setNoteOn(3, 60, 0.5f, 0.75f, 480, 9);
    EXPECT_EQ(note.type, ZykEvent::kNoteOn);
    EXPECT_EQ(note.channel(), 3);
    EXPECT_EQ(note.pitch(), 60);
    EXPECT_FLOAT_EQ(note.velocity(), 0.75f);
    EXPECT_EQ(note.length(), 480);
    EXPECT_EQ(note.noteId(), 9);
    ZykEvent off;
    off.setNoteOff(1, 61, 0.25f, -1);
    EXPECT_FLOAT_EQ(off.velocity(), 0.25f);
    EXPECT_EQ(off.noteId(), -1);

    const uint8_t sysex[] = {0xF0, 0x7E, 0xF7};
    ZykEvent data;
    data.setData(sysex, 3, 0);
    EXPECT_EQ(data.dataSize(), 3u);
    EXPECT_EQ(data.data(), sysex);
    uint8_t raw[8];
    std::memcpy(raw, reinterpret_cast<const uint8_t*>(&data) + 28, 8);
    const uint8_t* stored;
    std::memcpy(&stored, raw, 8);
    EXPECT_EQ(stored, sysex); // the pointer sits at byte 28
}

// ---- containers

struct Counted : CArrayElement {
    explicit Counted(int& live) : live(live) { ++live; }
    ~Counted() override { --live; }
    int& live;
};

TEST(PluginSdkContainers, ArrayGrowsByItsStepAndOwnsItsElements)
{
    int live = 0;
    {
        CArray array(10);
        ASSERT_TRUE(array.add(std::make_unique<Counted>(live)));
        EXPECT_EQ(array.capacity(), 10);
        for (int i = 1; i < 11; ++i)
            ASSERT_TRUE(array.add(std::make_unique<Counted>(live)));
        EXPECT_EQ(array.capacity(), 20);
        EXPECT_EQ(array.count(), 11);
        EXPECT_EQ(array.at(11), nullptr);
        EXPECT_EQ(array.at(-1), nullptr);
        EXPECT_EQ(live, 11);
    }
    EXPECT_EQ(live, 0);
}

TEST(PluginSdkContainers, AnImpossibleSizeKeepsTheOldBlock)
{
    int live = 0;
    CArray array(10);
    ASSERT_TRUE(array.add(std::make_unique<Counted>(live)));
    EXPECT_FALSE(array.resize(INT32_MAX)); // would wrap in 32 bits
    EXPECT_FALSE(array.resize(1 << 30));
    EXPECT_EQ(array.capacity(), 10);
    EXPECT_EQ(array.count(), 1);
    EXPECT_NE(array.at(0), nullptr);
}

TEST(PluginSdkContainers, LinkedListAppendsAtTheEnd)
{
    CLinkedList list;
    CListElement* a = list.append(std::make_unique<CListElement>());
    CListElement* b = list.append(std::make_unique<CListElement>());
    EXPECT_EQ(list.at(0), a);
    EXPECT_EQ(list.at(1), b);
    EXPECT_EQ(b->previous, a);
    EXPECT_EQ(list.at(2), nullptr);
    list.removeAll();
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(list.at(0), nullptr);
}

// ---- processor base

class TestEffect : public AudioEffect {
public:
    TestEffect()
    {
        addAudioInput(u"In", kSpeakerStereo);
        addAudioInput(u"Side", kSpeakerMono, kBusAux);
        addAudioOutput(u"Out", kSpeakerStereo);
        addEventInput(u"Events", 16);
    }
    std::string lastText;
    tresult receiveText(const char* t) override
    {
        lastText = t;
        return kResultOk;
    }
};

template <class T> IPtr<T> makeObject() { return IPtr<T>::adopt(new T); }

TEST(PluginSdkComponent, BusListsAreChosenByMediaTypeAndDirection)
{
    auto effect = makeObject<TestEffect>();
    struct Row {
        int32_t mediaType, direction, count;
    };
    const Row rows[] = {{kMediaAudio, 0, 2}, {kMediaAudio, 1, 1}, {kMediaAudio, 5, 1},
                        {kMediaEvent, 0, 1}, {kMediaEvent, 1, 0}, {2, 0, 0}};
    for (const Row& r : rows)
        EXPECT_EQ(effect->getBusCount(r.mediaType, r.direction), r.count) << r.mediaType << "/" << r.direction;

    ZykBusDescription info;
    EXPECT_EQ(effect->getBusInfo(2, 0, 0, &info), kResultFalse);
    EXPECT_EQ(effect->getBusInfo(kMediaAudio, 0, 2, &info), kResultFalse);
    ASSERT_EQ(effect->getBusInfo(kMediaAudio, 0, 1, &info), kResultOk);
    EXPECT_EQ(info.channelCount, 1);
    EXPECT_EQ(info.busType, kBusAux);
    EXPECT_EQ(text(info.name), u"Side");
    ASSERT_EQ(effect->getBusInfo(kMediaEvent, 0, 0, &info), kResultOk);
    EXPECT_EQ(info.channelCount, 16);
    EXPECT_EQ(info.mediaType, kMediaEvent);
    EXPECT_EQ(effect->activateBus(kMediaAudio, 0, 7, 1), kResultFalse);
    EXPECT_EQ(effect->activateBus(kMediaAudio, 0, 1, 1), kResultOk);
}

TEST(PluginSdkComponent, ALongBusNameIsCutTo127)
{
    std::u16string longName(200, u'x');
    AudioBus bus(longName.c_str(), kSpeakerStereo, kBusMain, 0);
    ZykBusDescription info;
    ASSERT_TRUE(bus.getInfo(info));
    EXPECT_EQ(text(info.name).size(), 127u);
}

TEST(PluginSdkComponent, ArrangementsSetupAndSampleSizes)
{
    auto effect = makeObject<TestEffect>();
    ZykSpeakerArrangement in[] = {0x7};
    ZykSpeakerArrangement out[] = {0x3F};
    EXPECT_EQ(effect->setBusArrangements(in, 1, out, 1), kResultOk);
    ZykSpeakerArrangement a = 0;
    ASSERT_EQ(effect->getBusArrangement(0, 0, &a), kResultOk);
    EXPECT_EQ(a, 0x7u);
    ASSERT_EQ(effect->getBusArrangement(0, 1, &a), kResultOk);
    EXPECT_EQ(a, kSpeakerMono); // beyond the given ones: kept
    EXPECT_EQ(effect->getBusArrangement(1, 3, &a), kResultFalse);

    ZykProcessSetup bad;
    bad.sampleSize = 1;
    EXPECT_EQ(effect->setupProcessing(&bad), kResultFalse);
    EXPECT_EQ(effect->processSetup().maxBlockSize, 1024);
    EXPECT_EQ(effect->processSetup().sampleRate, 44100.0);
    EXPECT_EQ(effect->canProcessSampleSize(0), kResultOk);
    EXPECT_EQ(effect->canProcessSampleSize(1), kResultFalse);
    EXPECT_EQ(effect->setProcessing(1), kNotImplemented);
}

TEST(PluginSdkComponent, InterfacesAnsweredWithReferences)
{
    auto effect = makeObject<TestEffect>();
    const int32_t before = liveObjectCount();
    void* p = nullptr;
    ASSERT_EQ(effect->queryInterface(IAudioProcessor::iid, &p), kResultOk);
    EXPECT_EQ(p, static_cast<IAudioProcessor*>(effect.get()));
    static_cast<IAudioProcessor*>(p)->release();
    ASSERT_EQ(effect->queryInterface(IComponent::iid, &p), kResultOk);
    static_cast<IComponent*>(p)->release();
    ASSERT_EQ(effect->queryInterface(IConnectionPoint::iid, &p), kResultOk);
    static_cast<IConnectionPoint*>(p)->release();
    ASSERT_EQ(effect->queryInterface(kFUnknownIid, &p), kResultOk);
    static_cast<FUnknown*>(p)->release();
    EXPECT_EQ(effect->queryInterface(IEditController::iid, &p), kNoInterface);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(effect->addRef(), 2u);
    EXPECT_EQ(effect->release(), 1u);
    effect = nullptr;
    EXPECT_EQ(liveObjectCount(), before - 1);
}

TEST(PluginSdkComponent, InitializeOnceAndTerminateEmptiesTheBuses)
{
    auto effect = makeObject<TestEffect>();
    auto context = makeObject<TestEffect>(); // any object serves as a context
    EXPECT_EQ(effect->initialize(static_cast<IComponent*>(context.get())), kResultOk);
    EXPECT_EQ(effect->initialize(static_cast<IComponent*>(context.get())), kResultFalse);
    EXPECT_EQ(effect->terminate(), kResultOk);
    EXPECT_EQ(effect->getBusCount(kMediaAudio, 0), 0);
    EXPECT_EQ(effect->initialize(nullptr), kResultOk); // the context slot is free again
}

TEST(PluginSdkComponent, ControllerClassIdOnlyWhenSet)
{
    auto effect = makeObject<TestEffect>();
    uint8_t id[16];
    EXPECT_EQ(effect->getControllerClassId(id), kResultFalse);
    effect->setControllerClassId(IEditController::iid);
    ASSERT_EQ(effect->getControllerClassId(id), kResultOk);
    EXPECT_TRUE(sameIid(id, IEditController::iid));
}

// ---- connection points and text messages

class TestMessage : public IMessage, public IAttributeList {
public:
    const char* id = "TextMessage";
    std::u16string body = u"Caf\u00e9 \u20ac";
    bool hasText = true;

    tresult queryInterface(const TUID, void**) override { return kNoInterface; }
    uint32_t addRef() override { return 1; }
    uint32_t release() override { return 1; }
    const char* getMessageID() override { return id; }
    void setMessageID(const char*) override {}
    IAttributeList* getAttributes() override { return this; }
    tresult setInt(const char*, int64_t) override { return kResultFalse; }
    tresult getInt(const char*, int64_t*) override { return kResultFalse; }
    tresult setFloat(const char*, double) override { return kResultFalse; }
    tresult getFloat(const char*, double*) override { return kResultFalse; }
    tresult setString(const char*, const char16_t*) override { return kResultFalse; }
    tresult getString(const char* name, char16_t* out, uint32_t size) override
    {
        if (!hasText || std::strcmp(name, "Text") != 0)
            return kResultFalse;
        copyText(out, body.c_str(), int32_t(size));
        return kResultOk;
    }
    tresult setBinary(const char*, const void*, uint32_t) override { return kResultFalse; }
    tresult getBinary(const char*, const void**, uint32_t*) override { return kResultFalse; }
};

TEST(PluginSdkConnection, OnePeerAndDisconnectOnTerminate)
{
    auto a = makeObject<TestEffect>();
    auto b = makeObject<TestEffect>();
    auto c = makeObject<TestEffect>();
    IConnectionPoint* pa = a.get();
    IConnectionPoint* pb = b.get();
    EXPECT_EQ(pa->connect(nullptr), kInvalidArgument);
    ASSERT_EQ(pa->connect(pb), kResultOk);
    ASSERT_EQ(pb->connect(pa), kResultOk);
    EXPECT_EQ(pa->connect(c.get()), kResultFalse);
    EXPECT_EQ(a->peer(), pb);
    EXPECT_EQ(pa->disconnect(c.get()), kResultFalse);
    a->terminate();
    EXPECT_EQ(a->peer(), nullptr);
    EXPECT_EQ(b->peer(), nullptr); // the peer was told
}

TEST(PluginSdkConnection, TextMessagesReachReceiveTextThroughTheCodePage)
{
    auto effect = makeObject<TestEffect>();
    TestMessage message;
    EXPECT_EQ(effect->notify(nullptr), kInvalidArgument);
    ASSERT_EQ(effect->notify(&message), kResultOk);
    EXPECT_EQ(effect->lastText, "Caf\xE9 \x80"); // Windows-1252, not the low bytes

    message.body = u"\u4e2d";
    ASSERT_EQ(effect->notify(&message), kResultOk);
    EXPECT_EQ(effect->lastText, "?");

    effect->lastText = "unchanged";
    message.id = "TextMessage2";
    EXPECT_EQ(effect->notify(&message), kResultFalse);
    message.id = "TextMessage";
    message.hasText = false;
    EXPECT_EQ(effect->notify(&message), kResultFalse);
    EXPECT_EQ(effect->lastText, "unchanged");
}

// ---- edit controller

class TestHandler : public IComponentHandler {
public:
    std::vector<std::string> calls;
    tresult queryInterface(const TUID, void**) override { return kNoInterface; }
    uint32_t addRef() override { return ++refs; }
    uint32_t release() override { return --refs; }
    tresult beginEdit(uint32_t id) override { return note("begin", id); }
    tresult performEdit(uint32_t id, double) override { return note("perform", id); }
    tresult endEdit(uint32_t id) override { return note("end", id); }
    tresult restartRequested(int32_t) override { return kResultOk; }
    uint32_t refs = 1;

private:
    tresult note(const char* what, uint32_t id)
    {
        calls.push_back(std::string(what) + std::to_string(id));
        return kResultOk;
    }
};

TEST(PluginSdkController, ParametersTextsAndClamping)
{
    auto controller = makeObject<EditController>();
    Parameter* gain = controller->addParameter(u"Gain", u"dB", 0, 0.25, ZykParameterInfo::kCanAutomate);
    controller->addParameter(u"Bypass", nullptr, 1, 0.0, 0, 77);
    EXPECT_EQ(controller->addParameter(nullptr, nullptr, 0, 0.0, 0), nullptr);
    ASSERT_NE(gain, nullptr);
    EXPECT_EQ(gain->info().id, 0u);
    EXPECT_EQ(controller->getParameterCount(), 2);

    struct Row {
        uint32_t id;
        double value;
        const char16_t* expected;
    };
    const Row rows[] = {{77, 0.75, u"On"}, {77, 0.5, u"Off"}, {0, 0.25, u"0.2500"}};
    for (const Row& r : rows) {
        char16_t out[128];
        ASSERT_EQ(controller->getParamStringByValue(r.id, r.value, out), kResultOk);
        EXPECT_EQ(text(out), text(r.expected));
    }
    char16_t out[128];
    EXPECT_EQ(controller->getParamStringByValue(5, 0.1, out), kResultFalse);

    char16_t number[] = u"0.125";
    char16_t junk[] = u"loud";
    double v = -1;
    ASSERT_EQ(controller->getParamValueByString(0, number, &v), kResultOk);
    EXPECT_DOUBLE_EQ(v, 0.125);
    EXPECT_EQ(controller->getParamValueByString(0, junk, &v), kResultFalse);

    EXPECT_EQ(controller->setParamNormalized(0, 1.7), kResultOk);
    EXPECT_EQ(controller->getParamNormalized(0), 1.0);
    EXPECT_EQ(controller->getParamNormalized(999), 0.0);
    EXPECT_EQ(controller->setParamNormalized(999, 0.5), kResultFalse);
    EXPECT_FALSE(gain->setNormalized(1.0)); // unchanged

    ZykParameterInfo info;
    ASSERT_EQ(controller->getParameterInfo(1, &info), kResultOk);
    EXPECT_EQ(info.id, 77u);
    EXPECT_EQ(text(info.title), u"Bypass");
    EXPECT_EQ(controller->getParameterInfo(2, &info), kResultFalse);
}

TEST(PluginSdkController, EditsGoToTheHandlerWhileOneIsHeld)
{
    auto controller = makeObject<EditController>();
    TestHandler handler;
    EXPECT_EQ(controller->beginEdit(3), kResultFalse);
    controller->setComponentHandler(&handler);
    controller->setComponentHandler(&handler); // the same one: no second reference
    EXPECT_EQ(handler.refs, 2u);
    controller->beginEdit(3);
    controller->performEdit(3, 0.5);
    controller->endEdit(3);
    EXPECT_EQ(handler.calls, (std::vector<std::string>{"begin3", "perform3", "end3"}));
    controller->terminate();
    EXPECT_EQ(handler.refs, 1u);
    EXPECT_EQ(controller->getParameterCount(), 0);
}

// ---- host buffers

class HostileBuses : public AudioEffect {
public:
    int32_t channels = 2;
    int32_t inputs = 1;
    int32_t getBusCount(int32_t mediaType, int32_t direction) override
    {
        return mediaType == kMediaAudio && direction == 0 ? inputs : AudioEffect::getBusCount(mediaType, direction);
    }
    tresult getBusInfo(int32_t, int32_t direction, int32_t index, ZykBusDescription* info) override
    {
        if (direction != 0 || index != 0)
            return kResultFalse;
        info->channelCount = channels;
        return kResultOk;
    }
};

TEST(PluginSdkBuffers, ChannelTablesFollowTheBusesAndDistrustWildCounts)
{
    auto effect = makeObject<HostileBuses>();
    struct Row {
        int32_t inputs, channels, expectedBuses, expectedChannels;
    };
    const Row rows[] = {{1, 2, 1, 2}, {1, INT32_MIN, 1, 0}, {1, -3, 1, 0}, {1, INT32_MAX, 1, 0},
                        {INT32_MAX, 2, 0, 0}, {-1, 2, 0, 0}, {3, 2, 3, 2}};
    for (const Row& r : rows) {
        effect->inputs = r.inputs;
        effect->channels = r.channels;
        ZykProcessData data;
        ASSERT_TRUE(zykPrepareBuffers(data, effect.get()));
        EXPECT_EQ(data.inputBusCount, r.expectedBuses) << r.inputs << "/" << r.channels;
        EXPECT_EQ(data.outputBusCount, 0);
        if (r.expectedBuses > 0) {
            EXPECT_EQ(data.inputs[0].channelCount, r.expectedChannels);
            EXPECT_EQ(data.inputs[0].channels != nullptr, r.expectedChannels > 0);
            if (r.expectedBuses > 1) {
                EXPECT_EQ(data.inputs[1].channelCount, 0); // description failed: an empty entry
            }
        }
        ASSERT_TRUE(zykPrepareBuffers(data, effect.get())); // again: the old tables are freed
        zykReleaseBuffers(data);
        EXPECT_EQ(data.inputs, nullptr);
        EXPECT_EQ(data.inputBusCount, 0);
    }
}

} // namespace pluginsdk_test
