#include <gtest/gtest.h>

#include <vector>

#include "foundation/message/fmessage.h"
#include "midi/channel/pmidichannel.h"
#include "midi/effects/pmidieventcapture.h"
#include "midi/events/imidieventreceiver.h"
#include "midi/events/pmidievent.h"
#include "midi/files/mmiditrack.h"
#include "midi/files/pdrummap.h"
#include "midi/ports/pmidiinput.h"
#include "midi/ports/pmidioutput.h"
#include "studio/drummap/pdrummapdevice.h"
#include "studio/drummap/pdrummapsetupdevice.h"
#include "studio/drummap/pdrummaptrackdevice.h"
#include "studio/ports/pconndesc.h"
#include "studio/ports/pportregistry.h"

namespace drummap_test {

namespace {

struct Received {
    int32_t kind;
    int32_t status;
    int32_t channel;
    int32_t note;
};

// Records what reaches it.
class Collector : public IMidiEventReceiver {
public:
    void receive(int32_t sourceKind, const PMidiEvent& event) override
    {
        events.push_back({sourceKind, event.getStatus(), event.getChannel(), event.getNote()});
    }
    std::vector<Received> events;
};

template <class T>
struct Ref {
    explicit Ref(T* p) : ptr(p) {}
    ~Ref() { if (ptr) ptr->releaseReference(); }
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    T* operator->() const { return ptr; }
    T* get() const { return ptr; }
    T* ptr;
};

// A sink port standing for whatever a drum map output plays into.
struct Sink {
    explicit Sink(const char* name) : port(new PMidiInput(nullptr, name, &collector, 0)) {}
    ~Sink()
    {
        (void)port->disconnectAll();
        port->releaseReference();
    }
    Collector collector;
    PMidiInput* port;
};

// 36 -> 40 on the event's channel through the default output; 38 -> 50 on channel 9 through map
// output 1; 42 muted; 44 through port 5, which does not exist.
PDrumMap* makeMap()
{
    auto* map = new PDrumMap;
    auto set = [&](int32_t note, int32_t out, int32_t channel, int32_t port, uint32_t flags) {
        PDrumInstrument* instrument = map->getInstrument(note);
        instrument->outputNote = static_cast<int16_t>(out);
        instrument->channel = static_cast<int16_t>(channel);
        instrument->port = static_cast<int16_t>(port);
        instrument->flags = flags;
    };
    set(36, 40, -1, 0, 0);
    set(38, 50, 9, 1, 0);
    set(42, 42, -1, 0, PDrumInstrument::kMuted);
    set(44, 44, -1, 5, 0);
    (void)map->addOutput(PConnDesc("Nowhere", "Port"));
    return map;
}

class DrumMapDeviceTest : public ::testing::Test {
protected:
    DrumMapDeviceTest() : map(makeMap()), device(new PDrumMapDevice(map.get(), "Drums"))
    {
        EXPECT_TRUE(device->getDefaultOutput()->connect(defaultSink.port));
        EXPECT_TRUE(device->getOutputPort(1)->connect(mapSink.port));
    }

    Ref<PDrumMap> map;
    Sink defaultSink{"Default Sink"};
    Sink mapSink{"Map Sink"};
    Ref<PDrumMapDevice> device;
};

TEST_F(DrumMapDeviceTest, RemapsLiveEventsByInstrument)
{
    struct Case {
        int32_t status, channel, note;
        int32_t sink; // 0 default, 1 map output, -1 dropped
        int32_t outChannel, outNote;
    };
    const Case cases[] = {
        {PMidiEvent::kNoteOn, 3, 36, 0, 3, 40},      // channel -1 keeps the event's channel
        {PMidiEvent::kNoteOff, 3, 36, 0, 3, 40},
        {PMidiEvent::kNoteOn, 0, 38, 1, 9, 50},      // own channel and output
        {PMidiEvent::kNoteOn, 0, 42, -1, 0, 0},      // muted
        {PMidiEvent::kNoteOn, 0, 44, -1, 0, 0},      // port index with no output
        {PMidiEvent::kNoteOn, 5, 60, 0, 5, 60},      // identity instrument
        {PMidiEvent::kController, 11, 38, 0, 11, 38}, // not a note: unchanged, default output
    };
    for (const auto& c : cases) {
        defaultSink.collector.events.clear();
        mapSink.collector.events.clear();
        Ref<PMidiEvent> event(new PMidiEvent(c.status, c.channel, c.note, 100));
        device->receive(0, *event.get());
        const size_t expectDefault = c.sink == 0 ? 1 : 0;
        const size_t expectMap = c.sink == 1 ? 1 : 0;
        ASSERT_EQ(defaultSink.collector.events.size(), expectDefault) << "note " << c.note;
        ASSERT_EQ(mapSink.collector.events.size(), expectMap) << "note " << c.note;
        if (c.sink < 0)
            continue;
        const Received& got = (c.sink == 0 ? defaultSink : mapSink).collector.events.front();
        EXPECT_EQ(got.status, c.status) << "note " << c.note;
        EXPECT_EQ(got.channel, c.outChannel) << "note " << c.note;
        EXPECT_EQ(got.note, c.outNote) << "note " << c.note;
    }
}

TEST_F(DrumMapDeviceTest, LeavesTheReceivedEventUntouched)
{
    Ref<PMidiEvent> event(new PMidiEvent(PMidiEvent::kNoteOn, 2, 38, 90));
    device->receive(0, *event.get());
    ASSERT_EQ(mapSink.collector.events.size(), 1u);
    EXPECT_EQ(event->getNote(), 38);
    EXPECT_EQ(event->getChannel(), 2);
}

TEST_F(DrumMapDeviceTest, ForwardsNothingWithoutMapOrFromOtherSources)
{
    Ref<PMidiEvent> event(new PMidiEvent(PMidiEvent::kNoteOn, 0, 36, 90));
    device->receive(1, *event.get());
    device->setDrumMap(nullptr);
    device->receive(0, *event.get());
    Ref<PMidiEvent> controller(new PMidiEvent(PMidiEvent::kController, 0, 7, 90));
    device->receive(0, *controller.get());
    EXPECT_TRUE(defaultSink.collector.events.empty());
    EXPECT_TRUE(mapSink.collector.events.empty());
}

TEST_F(DrumMapDeviceTest, ActiveCaptureTakesEventsInsteadOfOutputs)
{
    PMidiEventCapture capture;
    PMidiEventCapture* before = PMidiEventCapture::setGlobal(&capture);
    Ref<PMidiEvent> note(new PMidiEvent(PMidiEvent::kNoteOn, 0, 36, 90));
    Ref<PMidiEvent> controller(new PMidiEvent(PMidiEvent::kController, 0, 7, 90));

    device->receive(0, *note.get()); // inactive: passes
    capture.setActive(true);
    device->receive(0, *note.get());
    device->receive(0, *controller.get());
    PMidiEventCapture::setGlobal(before);

    EXPECT_EQ(defaultSink.collector.events.size(), 1u);
    ASSERT_EQ(capture.countCaptured(), 2);
    EXPECT_EQ(capture.getCaptured(0)->getNote(), 40); // the mapped note is captured
    EXPECT_EQ(capture.getCaptured(1)->getStatus(), PMidiEvent::kController);
}

TEST_F(DrumMapDeviceTest, ReplacingTheMapKeepsOnlyTheDefaultOutput)
{
    ASSERT_EQ(device->getOutputCount(), 2);
    EXPECT_TRUE(map->hasUser(device.get()));

    Ref<PDrumMap> other(new PDrumMap);
    device->setDrumMap(other.get());

    EXPECT_EQ(device->getOutputCount(), 1);
    EXPECT_EQ(device->getOutputPort(0), device->getDefaultOutput());
    EXPECT_TRUE(device->getDefaultOutput()->isConnectedTo(defaultSink.port));
    EXPECT_EQ(mapSink.port->getConnectionCount(), 0);
    EXPECT_FALSE(map->hasUser(device.get()));
    EXPECT_TRUE(other->hasUser(device.get()));

    device->setDrumMap(other.get()); // the same map again survives its own release
    EXPECT_EQ(other->countUsers(), 1);
}

TEST_F(DrumMapDeviceTest, DefaultOutputCannotBeRemoved)
{
    EXPECT_EQ(device->removeOutputAt(0), -1);
    EXPECT_EQ(device->removeOutputAt(-3), -1);
    EXPECT_EQ(device->removeOutputAt(1), 1);
    EXPECT_EQ(device->getOutputCount(), 1);
    EXPECT_EQ(mapSink.port->getConnectionCount(), 0);
    EXPECT_EQ(device->removeOutputAt(7), 7);
    EXPECT_EQ(device->getOutputCount(), 1);
}

TEST(DrumMapDevice, MapOutputsConnectToTheAddressedRegisteredPort)
{
    Collector collector;
    Ref<PDevice> target(new PDevice("Drum Module", nullptr));
    auto* in = new PMidiInput(target.get(), "In", &collector, 0);
    ASSERT_TRUE(target->addInput(in, true));

    Ref<PDrumMap> map(new PDrumMap);
    (void)map->addOutput(PConnDesc("Drum Module", "In"));
    (void)map->addOutput(PConnDesc("Missing Module", "In"));
    {
        Ref<PDrumMapDevice> device(new PDrumMapDevice(map.get(), "Drums"));
        ASSERT_EQ(device->getOutputCount(), 3);
        EXPECT_TRUE(device->getOutputPort(1)->isConnectedTo(in));
        EXPECT_EQ(device->getOutputPort(2)->getConnectionCount(), 0);
        EXPECT_EQ(map->countUsers(), 1);
    }
    EXPECT_EQ(map->countUsers(), 0);
    EXPECT_EQ(in->getConnectionCount(), 0); // the device's destruction left nothing behind
}

class DrumMapTrackTest : public ::testing::Test {
protected:
    DrumMapTrackTest()
        : map(makeMap()), track(new MMidiTrack("Track 1", &recorded)), channel(new PMidiChannel("Ch", "Beats", nullptr)),
          device(new PDrumMapTrackDevice(map.get(), "Drums"))
    {
        track->setChannel(channel.get());
        EXPECT_TRUE(track->getOutputPort()->connect(outSink.port));
        EXPECT_TRUE(track->getInputPort()->connect(keyboard.get()));
    }
    ~DrumMapTrackTest() override { (void)keyboard->disconnectAll(); }

    Collector recorded;
    Ref<PDrumMap> map;
    Sink outSink{"Out Sink"};
    Ref<PMidiOutput> keyboard{new PMidiOutput(nullptr, "Keyboard")};
    Ref<MMidiTrack> track;
    Ref<PMidiChannel> channel;
    Ref<PDrumMapTrackDevice> device;
};

TEST_F(DrumMapTrackTest, AttachingPutsTheDeviceBetweenTrackAndPorts)
{
    EXPECT_FALSE(device->hasTrack());
    device->attachTrack(track.get());

    EXPECT_EQ(device->getTrack(), track.get());
    EXPECT_TRUE(device->updateTrack());
    EXPECT_TRUE(device->getDefaultOutput()->isConnectedTo(outSink.port));
    EXPECT_TRUE(device->getMapInput()->isConnectedTo(keyboard.get()));
    EXPECT_TRUE(track->getOutputPort()->isConnectedTo(device->getTrackOutPeer()));
    EXPECT_EQ(track->getOutputPort()->getConnectionCount(), 1);
    EXPECT_EQ(channel->getOutputPort(), device->getDefaultOutput());
    EXPECT_EQ(channel->getInputPort(), device->getMapInput());
    EXPECT_EQ(device->getDeviceName(), channel->PDeviceNode::getDeviceName());

    // What the track plays is mapped on its way out.
    Ref<PMidiEvent> played(new PMidiEvent(PMidiEvent::kNoteOn, 1, 36, 100));
    track->getOutputPort()->send(*played.get());
    ASSERT_EQ(outSink.collector.events.size(), 1u);
    EXPECT_EQ(outSink.collector.events[0].note, 40);

    device->detachTrack(track.get());
    EXPECT_FALSE(device->hasTrack());
    EXPECT_TRUE(track->getOutputPort()->isConnectedTo(outSink.port));
    EXPECT_TRUE(track->getInputPort()->isConnectedTo(keyboard.get()));
    EXPECT_EQ(device->getDefaultOutput()->getConnectionCount(), 0);
    EXPECT_EQ(device->getTrackOutPeer()->getConnectionCount(), 0);
    EXPECT_EQ(channel->getOutputPort(), track->getOutputPort());
    EXPECT_EQ(channel->getInputPort(), track->getInputPort());
}

TEST_F(DrumMapTrackTest, RecordingTurnsPlayedNotesIntoInstrumentNumbers)
{
    // Instrument 50 answers to the played note 70; no instrument answers to 71.
    map->getInstrument(50)->inputNote = 70;
    map->getInstrument(70)->inputNote = 127;
    map->getInstrument(71)->inputNote = 127;
    device->attachTrack(track.get());

    struct Case { int32_t status, note; bool recorded; int32_t recordedNote; };
    const Case cases[] = {
        {PMidiEvent::kNoteOn, 70, true, 50},
        {PMidiEvent::kNoteOff, 70, true, 50},
        {PMidiEvent::kNoteOn, 71, false, 0},
        {PMidiEvent::kController, 71, true, 71}, // not a note: unchanged
    };
    for (const auto& c : cases) {
        recorded.events.clear();
        Ref<PMidiEvent> event(new PMidiEvent(c.status, 4, c.note, 64));
        keyboard->send(*event.get());
        ASSERT_EQ(recorded.events.size(), c.recorded ? 1u : 0u) << "note " << c.note;
        if (c.recorded) {
            EXPECT_EQ(recorded.events[0].note, c.recordedNote);
            EXPECT_EQ(recorded.events[0].channel, 4);
        }
        EXPECT_EQ(event->getNote(), c.note); // the played event itself is not rewritten
    }
}

TEST_F(DrumMapTrackTest, HandsSoloAndFreezeMessagesToTheTrack)
{
    for (const char* name : {"SoloOn", "SoloOff", "SetFreezeLock"}) {
        FMessage message(name);
        EXPECT_EQ(device->notify(message), 1) << name; // answered with or without a track
    }
    device->attachTrack(track.get());
    FMessage solo("SoloOn");
    EXPECT_EQ(device->notify(solo), 1);
}

TEST_F(DrumMapTrackTest, BindingThroughTheTrackMakesSwitchesAndReleasesTheDevice)
{
    track->bindDrumMap(map.get());
    auto* bound = castTo<PDrumMapTrackDevice>(track->getDrumMapDevice());
    ASSERT_NE(bound, nullptr);
    EXPECT_EQ(bound->getTrack(), track.get());
    EXPECT_EQ(bound->getDrumMap(), map.get());
    EXPECT_TRUE(bound->getDefaultOutput()->isConnectedTo(outSink.port));
    EXPECT_EQ(channel->getOutputPort(), bound->getDefaultOutput());

    // Another map switches the same device rather than stacking a second one.
    Ref<PDrumMap> other(makeMap());
    track->bindDrumMap(other.get());
    EXPECT_EQ(track->getDrumMapDevice(), bound);
    EXPECT_EQ(bound->getDrumMap(), other.get());
    EXPECT_EQ(track->getOutputPort()->getConnectionCount(), 1);

    track->unbindDrumMap();
    EXPECT_EQ(track->getDrumMapDevice(), nullptr);
    EXPECT_TRUE(track->getDrumMapName().isEmpty());
    EXPECT_TRUE(track->getOutputPort()->isConnectedTo(outSink.port));
    EXPECT_TRUE(track->getInputPort()->isConnectedTo(keyboard.get()));
    EXPECT_EQ(channel->getOutputPort(), track->getOutputPort());
}

TEST_F(DrumMapTrackTest, ATrackGoingAwayTakesItsDeviceOut)
{
    track->bindDrumMap(map.get());
    ASSERT_NE(track->getDrumMapDevice(), nullptr);
    track->releaseReference();
    track.ptr = nullptr;
    EXPECT_EQ(outSink.port->getConnectionCount(), 0);
    EXPECT_EQ(keyboard->getConnectionCount(), 0);
}

TEST(DrumMapSetupDevice, AuditionsThroughItsOwnInput)
{
    Ref<PDrumMap> map(makeMap());
    Ref<PDrumMapSetupDevice> device(new PDrumMapSetupDevice(map.get(), "Setup"));
    Sink sink("Sink");
    ASSERT_TRUE(device->getDefaultOutput()->connect(sink.port));

    ASSERT_EQ(device->getInputCount(), 1);
    EXPECT_EQ(device->getInputPort(0), device->getMapInput());
    EXPECT_FALSE(device->getMapInput()->hasFlag(PPort::kRegistered));
    Ref<PMidiOutput> keys(new PMidiOutput(nullptr, "Keys"));
    ASSERT_TRUE(keys->connect(device->getMapInput()));
    Ref<PMidiEvent> event(new PMidiEvent(PMidiEvent::kNoteOn, 0, 36, 64));
    keys->send(*event.get());
    ASSERT_EQ(sink.collector.events.size(), 1u);
    EXPECT_EQ(sink.collector.events[0].note, 40);
    (void)keys->disconnectAll();
}

TEST(DrumMap, AnswersInstrumentsByNoteAndInputNote)
{
    Ref<PDrumMap> map(new PDrumMap);
    EXPECT_EQ(map->getInstrument(-1), nullptr);
    EXPECT_EQ(map->getInstrument(128), nullptr);
    ASSERT_NE(map->getInstrument(127), nullptr);
    EXPECT_EQ(map->findInputNote(60), 60);
    map->getInstrument(60)->inputNote = 61;
    map->getInstrument(61)->inputNote = 62;
    EXPECT_EQ(map->findInputNote(61), 60); // the first instrument that answers
    EXPECT_EQ(map->findInputNote(60), PDrumMap::kNoInstrument);
    EXPECT_EQ(map->countOutputs(), 1);
    EXPECT_FALSE(map->removeOutput(0));
}

} // namespace

}  // namespace drummap_test
