// What a MIDI track's output does beyond plain playback: loops of their own, the metronome's jump,
// "Replace" takes and muted drum instruments keeping silent, thru while monitoring, the engine
// channel in the track's stored forms; the meta events a part keeps and the collector turns back
// into engine meta events; the MIDI function dispatcher.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fattributesxmlarchive.h"
#include "foundation/archive/fobjectarchive.h"
#include "foundation/message/fmessage.h"
#include "foundation/message/fmessenger.h"
#include "foundation/stream/fmemorystream.h"
#include "midi/channel/pmidichannel.h"
#include "midi/events/mmidievent.h"
#include "midi/events/mmidinote.h"
#include "midi/events/msmfevent.h"
#include "midi/events/pmidievent.h"
#include "midi/events/psmfevent.h"
#include "midi/files/mmiditrack.h"
#include "midi/files/pdrummap.h"
#include "midi/parts/mmidieditmethods.h"
#include "midi/parts/mmidipart.h"
#include "midi/parts/mmiditrackevent.h"
#include "midi/player/mmidicollector.h"
#include "midi/player/mmidiplayer.h"
#include "midi/setup/pmidisetup.h"
#include "midi/tests/archivebytes.h"
#include "platform/clock.h"
#include "project/maccessor.h"
#include "project/marchivemodes.h"
#include "project/mdatanode.h"
#include "project/meditcontext.h"
#include "project/mlistnode.h"
#include "project/mmacrocommand.h"
#include "project/mprojectlist.h"
#include "project/mroot.h"
#include "studio/devices/pdevice.h"
#include "studio/devices/ppresetbank.h"
#include "transport/devices/tests/midicapture.h"
#include "transport/time/itempotrack.h"
#include "transport/time/trackloophandler.h"
#include "transport/time/tgtransport.h"

namespace midioutput_test {

using Orvantide::IPtr;
using midicapture::Captured;
using midicapture::MidiCapturePort;
using Bytes = std::vector<uint8_t>;

int32_t g_recordMode = 0;
int32_t recordModeOfTest()
{
    return g_recordMode;
}

// One MIDI track with an engine channel playing into a capturing port, in an active project on a
// manual clock.
class MidiOutputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PMidiSetup::instance().reset();
        g_recordMode = 0;
        MMidiTrack::setRecordModeSource(&recordModeOfTest);
        m_engine = IPtr<TGTransport>::adopt(new TGTransport);
        m_engine->setTimeSource(&m_clock);
        m_engine->startClock(false);
        MProject::setInstance(&m_list);
        m_root = MRoot::createForProject(nullptr);
        m_player = std::make_unique<MMidiPlayer>(m_engine.get());
        MMidiPlayer::setInstance(m_player.get());
        m_track = IPtr<MMidiTrack>::adopt(new MMidiTrack);
        ASSERT_TRUE(m_track->setChannel(m_channel.get()));
        m_trackEvent = new MMidiTrackEvent(m_track.get(), "Keys");
        ASSERT_TRUE(m_root->getNode()->insert(m_trackEvent));
        ASSERT_TRUE(m_track->getOutputPort()->connect(m_capture.get()));
        ASSERT_TRUE(m_list.addProject(m_root.get()));
        ASSERT_TRUE(m_list.setActiveProject(m_root.get()));
        (void)m_track->connect();
        m_track->setMidiChannel(0);
        (void)played();
    }
    void TearDown() override
    {
        (void)m_track->disconnect();
        (void)m_track->getOutputPort()->disconnectAll();
        (void)m_track->setChannel(nullptr);
        MMidiPlayer::setInstance(nullptr);
        m_player.reset();
        if (m_list.isOpen(m_root.get()))
            m_list.removeProject(m_root.get());
        MProject::setInstance(nullptr);
        m_root = {};
        m_engine = {};
        MMidiTrack::setRecordModeSource(nullptr);
        PMidiSetup::instance().reset();
        if (FMessenger* messenger = FMessenger::instance())
            messenger->dispatchPosted();
    }
    MMidiPartEvent* addPart(double start, double length)
    {
        auto* part = new MMidiPartEvent("Part", TTimeDomain());
        part->setStart(start);
        part->setLength(length);
        EXPECT_TRUE(m_trackEvent->getNode()->insert(part));
        return part;
    }
    static void add(MMidiPartEvent* part, MEvent* event, double at, double length = 0.0)
    {
        event->setStart(at);
        if (length > 0.0)
            event->setLength(length);
        EXPECT_TRUE(part->getNode()->insert(event));
    }
    std::vector<Captured> played()
    {
        (void)m_track->getOutputPort()->dispatchDue(1e9);
        return m_capture->take();
    }
    std::vector<Captured> notesPlayed()
    {
        std::vector<Captured> notes;
        for (const Captured& c : played())
            if ((c.bytes[0] & 0xF0) == 0x90 && c.bytes[2] > 0)
                notes.push_back(c);
        return notes;
    }
    // A rendered note handed to the track and sent with the slice.
    std::vector<Captured> queueAndFlush(const std::vector<std::pair<int32_t, double>>& notes)
    {
        for (const auto& [pitch, at] : notes) {
            auto event = IPtr<PMidiEvent>::adopt(new PMidiEvent(PMidiEvent::kNoteOn, 0, pitch, 100));
            event->setTime(at);
            event->setLength(0.1);
            m_track->queuePlaybackEvent(event.get());
        }
        m_track->flushPlayQueue(MPlaySlice());
        return notesPlayed();
    }

    platform::ManualClock m_clock{1'000'000'000'000};
    IPtr<TGTransport> m_engine;
    MProject m_list;
    IPtr<MRoot> m_root;
    std::unique_ptr<MMidiPlayer> m_player;
    IPtr<PMidiChannel> m_channel = IPtr<PMidiChannel>::adopt(new PMidiChannel("Keys", "Keys", nullptr));
    IPtr<MMidiTrack> m_track;
    MMidiTrackEvent* m_trackEvent = nullptr;
    IPtr<MidiCapturePort> m_capture = IPtr<MidiCapturePort>::adopt(new MidiCapturePort);
};

// ---- loops

TEST_F(MidiOutputTest, ALoopingTrackPlaysItsOwnSlices)
{
    MMidiPartEvent* part = addPart(0.0, 10.0);
    add(part, new MMidiNote(60, 100), 0.1, 0.05);
    add(part, new MMidiNote(62, 100), 1.2, 0.05); // outside the loop: never heard while it loops
    m_trackEvent->setTrackFlags(m_trackEvent->getTrackFlags() | TrackLoopHandler::kLoopOn);
    m_trackEvent->getLoopHandler()->setLoop(true, 0.0, 1.0);
    ASSERT_TRUE(m_trackEvent->getLoopHandler()->isValid());

    MPlayPosition position;
    m_player->render(1.0, 1.5, position, 0);
    std::vector<Captured> notes = notesPlayed();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].bytes[1], 60);
    EXPECT_NEAR(notes[0].stamp, 1.1, 1e-9) << "the loop's second lap, in eternal time";

    m_player->render(2.0, 2.15, position, 0);
    notes = notesPlayed();
    ASSERT_EQ(notes.size(), 1u) << "each lap plays the loop once";
    EXPECT_NEAR(notes[0].stamp, 2.1, 1e-9);

    m_trackEvent->getLoopHandler()->setLoop(false, -1.0, -1.0);
    m_trackEvent->setTrackFlags(m_trackEvent->getTrackFlags() & ~TrackLoopHandler::kLoopOn);
    m_player->render(1.0, 1.5, position, 0);
    notes = notesPlayed();
    ASSERT_EQ(notes.size(), 1u) << "without the loop the track plays the project's time";
    EXPECT_EQ(notes[0].bytes[1], 62);
}

TEST_F(MidiOutputTest, PlayFolderRestartsTheLoopsOfTheTracksBelow)
{
    TrackLoopHandler& loop = *m_trackEvent->getLoopHandler();
    m_trackEvent->setTrackFlags(m_trackEvent->getTrackFlags() | TrackLoopHandler::kLoopOn);
    loop.setLoop(true, 0.0, 1.0);
    loop.prepare(5.5);
    ASSERT_DOUBLE_EQ(loop.getReferencePosition(), 5.5);
    IPtr<MPlayContext> root = MPlayContext::copyOf(*m_list.getRootContext());
    m_player->playFolder(*root);
    EXPECT_DOUBLE_EQ(loop.getReferencePosition(), 0.0);
    EXPECT_DOUBLE_EQ(loop.getPhase(), 0.0);
}

// ---- record enable, "Replace", drum-map mutes

TEST_F(MidiOutputTest, TheMetronomeJumpDropsWhatAReplaceTakeWouldRecordOver)
{
    struct Case {
        bool recordEnabled;
        int32_t recordMode;
        bool dropped;
    };
    const Case cases[] = {{false, MMidiTrack::kRecordModeReplace, false}, {true, 0, false},
                          {true, MMidiTrack::kRecordModeReplace, true}};
    for (const Case& c : cases) {
        m_track->setRecordEnabled(c.recordEnabled);
        ASSERT_EQ(m_track->isRecordEnabled(), c.recordEnabled) << "mirrored from the channel's value 4002";
        g_recordMode = c.recordMode;
        auto event = IPtr<PMidiEvent>::adopt(new PMidiEvent(PMidiEvent::kNoteOn, 0, 60, 100));
        event->setTime(0.5);
        m_track->queuePlaybackEvent(event.get());
        m_player->metronomeJumped();
        m_track->flushPlayQueue(MPlaySlice());
        EXPECT_EQ(notesPlayed().size(), c.dropped ? 0u : 1u) << c.recordEnabled << " " << c.recordMode;
    }
}

TEST_F(MidiOutputTest, AReplaceTakeSilencesTheEventsBetweenThePunchPoints)
{
    m_engine->setPunchInPosition(TTime(gSecondsDomain, 1.0));
    m_engine->setPunchOutPosition(TTime(gSecondsDomain, 2.0));
    m_engine->setPunchIn(true);
    m_engine->setPunchOut(true);
    g_recordMode = MMidiTrack::kRecordModeReplace;
    const std::vector<std::pair<int32_t, double>> notes = {{60, 0.5}, {62, 1.0}, {64, 1.5}, {65, 2.0}};

    std::vector<Captured> heard = queueAndFlush(notes);
    EXPECT_EQ(heard.size(), 4u) << "not record-enabled: everything plays";

    m_track->setRecordEnabled(true);
    heard = queueAndFlush(notes);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].bytes[1], 60);
    EXPECT_EQ(heard[1].bytes[1], 65) << "the punch-out ends the silence";

    g_recordMode = 1;
    EXPECT_EQ(queueAndFlush(notes).size(), 4u) << "\"Merge\" keeps what plays";
    m_track->setRecordEnabled(false);
}

TEST_F(MidiOutputTest, MutedDrumInstrumentsKeepSilent)
{
    auto map = IPtr<PDrumMap>::adopt(new PDrumMap);
    map->setName("Kit");
    map->getInstrument(38)->flags |= PDrumInstrument::kMuted;
    m_track->bindDrumMap(map.get());
    std::vector<Captured> heard = queueAndFlush({{36, 0.1}, {38, 0.2}, {42, 0.3}});
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].bytes[1], 36);
    EXPECT_EQ(heard[1].bytes[1], 42);
    m_track->unbindDrumMap();
    EXPECT_EQ(queueAndFlush({{38, 0.2}}).size(), 1u) << "without the map the snare plays";
}

// ---- monitor and thru

TEST_F(MidiOutputTest, MonitoringEchoesLiveInputOnTheOutputChannel)
{
    PMidiSetup& setup = PMidiSetup::instance();
    setup.setSwitch(PMidiSetup::kThruActive, true);
    m_track->setMidiChannel(3);
    PMidiEvent key(PMidiEvent::kNoteOn, 0, 60, 90);

    m_track->receive(0, key);
    EXPECT_TRUE(played().empty()) << "neither monitoring nor record-enabled";

    m_channel->getParameter(PMidiChannel::kTagMonitor)->setValue(1);
    ASSERT_TRUE(m_track->isMonitoring()) << "the channel's value 4001 reaches the track";
    m_track->receive(0, key);
    std::vector<Captured> echoed = played();
    ASSERT_EQ(echoed.size(), 1u);
    EXPECT_EQ(echoed[0].bytes, (Bytes{0x93, 60, 90}));
    EXPECT_EQ(m_track->getActivity(), 90);

    setup.setFiltered(PMidiSetup::Filter::kThru, PMidiEvent::kNoteOn, true);
    m_track->receive(0, key);
    EXPECT_TRUE(played().empty()) << "the thru filter blocks notes";
    setup.setFiltered(PMidiSetup::Filter::kThru, PMidiEvent::kNoteOn, false);

    setup.setSwitch(PMidiSetup::kThruActive, false);
    m_track->receive(0, key);
    EXPECT_TRUE(played().empty()) << "thru switched off";

    m_track->setMonitoring(false);
    EXPECT_FALSE(m_track->isMonitoring());
}

TEST_F(MidiOutputTest, AnInputPassesAChannelAssociationChangeToTheTracksPlayingIntoIt)
{
    FMessage message("UpdateAudioChannelAssociation");
    EXPECT_EQ(m_capture->notify(message), 1) << "the one track playing into the port heard it";
    (void)m_track->getOutputPort()->disconnectAll();
    EXPECT_EQ(m_capture->notify(message), 0);
    ASSERT_TRUE(m_track->getOutputPort()->connect(m_capture.get()));
}

TEST_F(MidiOutputTest, TheFreezeLockReachesTheEngineChannel)
{
    FMessage lock("SetFreezeLock");
    lock.setInt64Arg("State", 1);
    EXPECT_EQ(m_track->notify(lock), 1);
    EXPECT_TRUE(m_channel->isFreezeLocked());
    lock.setInt64Arg("State", 0);
    (void)m_track->notify(lock);
    EXPECT_FALSE(m_channel->isFreezeLocked());
}

// ---- the engine channel in the stored forms

TEST_F(MidiOutputTest, TheEngineChannelTravelsWithTheTrack)
{
    m_channel->setDeviceName("Keys Channel");
    FAttributes stored;
    ASSERT_TRUE(m_track->storeAttributes(stored));
    EXPECT_TRUE(stored.contains("DeviceNode Name"));
    {
        MArchiveFlagsScope scope(MMidiTrack::kModeWithoutEngineChannel);
        FAttributes without;
        ASSERT_TRUE(m_track->storeAttributes(without));
        EXPECT_FALSE(without.contains("DeviceNode Name"));
    }
    auto copy = IPtr<MMidiTrack>::adopt(new MMidiTrack);
    ASSERT_TRUE(copy->restoreAttributes(stored));
    ASSERT_NE(copy->getEngineChannel(), nullptr) << "a channel is made for the stored keys";
    EXPECT_STREQ(copy->getEngineChannel()->getDeviceName().getText(), "Keys Channel");
    EXPECT_EQ(copy->getEngineChannel()->getOutputPort(), copy->getOutputPort());

    // The binary form carries the channel as an archived object.
    const std::vector<uint8_t> bytes = miditestsupport::bytesOf(m_track.get());
    FMemoryStream stream;
    ASSERT_EQ(stream.write(bytes.data(), static_cast<int64_t>(bytes.size())), static_cast<int64_t>(bytes.size()));
    (void)stream.seek(0, FEndianStream::kSeekSet);
    FObjectArchive archive(&stream, false);
    IPtr<CmObject> read = archive.readObject(nullptr, false);
    auto* track = castTo<MMidiTrack>(read.get());
    ASSERT_NE(track, nullptr);
    ASSERT_NE(track->getEngineChannel(), nullptr);
    EXPECT_STREQ(track->getEngineChannel()->getDeviceName().getText(), "Keys Channel");
}

TEST_F(MidiOutputTest, OutputChannelDataIsReadAsAnArchivedChannel)
{
    auto channel = IPtr<PMidiChannel>::adopt(new PMidiChannel("Old", "Old Channel", nullptr));
    const std::vector<uint8_t> bytes = miditestsupport::bytesOf(channel.get());
    FAttributes stored;
    (void)stored.setInt64("Connection Type", 2);
    ASSERT_TRUE(stored.setBinary("OutputChannelData", bytes.data(), static_cast<int32_t>(bytes.size())));
    auto track = IPtr<MMidiTrack>::adopt(new MMidiTrack);
    ASSERT_TRUE(track->restoreAttributes(stored));
    ASSERT_NE(track->getEngineChannel(), nullptr);
    EXPECT_STREQ(track->getEngineChannel()->getDeviceName().getText(), "Old Channel");

    const uint8_t garbage[] = {0xFF, 0xFF, 0xFF, 0x7F, 1, 2, 3};
    FAttributes bad;
    (void)bad.setInt64("Connection Type", 2);
    ASSERT_TRUE(bad.setBinary("OutputChannelData", garbage, sizeof garbage));
    auto other = IPtr<MMidiTrack>::adopt(new MMidiTrack);
    EXPECT_FALSE(other->restoreAttributes(bad));
    EXPECT_EQ(other->getEngineChannel(), nullptr) << "nothing half-read becomes the channel";
}

// An instrument with a patch bank of two presets that remembers what it read last.
class SnapshotInstrument : public PDevice {
public:
    SnapshotInstrument() : PDevice("Synth", "Synth")
    {
        bank->addPreset("Soft", 1, 0, nullptr);
        bank->addPreset("Hard", 2, 0, nullptr);
    }
    int32_t getPresetBankCount() override { return 1; }
    IPresetBank* getPresetBank(int32_t index) override { return index == 0 ? bank.get() : nullptr; }
    bool readSnapshot(FAttributes& attributes) override
    {
        lastRead = &attributes;
        return true;
    }
    IPtr<PPresetBank> bank = IPtr<PPresetBank>::adopt(new PPresetBank);
    const FAttributes* lastRead = nullptr;
};

TEST(MidiTrackPreset, AStoredPresetOfTheChosenIndexIsAppliedToTheDevice)
{
    auto synth = IPtr<SnapshotInstrument>::adopt(new SnapshotInstrument);
    auto input = IPtr<MidiCapturePort>::adopt(new MidiCapturePort("In", synth.get()));
    auto track = IPtr<MMidiTrack>::adopt(new MMidiTrack);
    track->setOutputPort(input.get());
    track->setPresetIndex(1);
    track->sendBankProgram();
    ASSERT_EQ(synth->bank->getCurrentIndex(*synth), 1);

    auto edited = IPtr<FAttributes>::adopt(new FAttributes);
    track->setPresetObject(IPtr<CmObject>(edited));
    track->sendBankProgram();
    EXPECT_EQ(synth->lastRead, edited.get()) << "the track's stored state of preset 1";
    EXPECT_EQ(track->getPresetObject(), edited.get());

    track->setPresetIndex(0);
    track->sendBankProgram();
    EXPECT_EQ(track->getPresetObject(), nullptr) << "another choice drops the stored state";
    EXPECT_EQ(synth->bank->getCurrentIndex(*synth), 0);
    (void)track->getOutputPort()->dispatchDue(1e9);
    EXPECT_TRUE(input->events().empty());
    track->setOutputPort(nullptr);
}

// ---- meta events in parts and the collector

TEST_F(MidiOutputTest, TheCollectorTurnsStoredMetaEventsIntoEngineMetaEvents)
{
    MMidiPartEvent* part = addPart(0.0, 4.0);
    const uint8_t text[] = {'H', 'i'};
    const uint8_t tempo[] = {0x07, 0xA1, 0x20};
    add(part, new MSmfEvent(0x01, text), 0.5);
    add(part, new MSmfEvent(0x51, tempo), 0.6);
    add(part, new MSmfEvent(0x58, tempo), 0.7);
    add(part, new MSmfEvent(0x00, text, 7), 0.8);
    add(part, new MSmfEvent(0x7F, text, 9), 0.9);
    add(part, new MSmfEvent(0x21, text, 3), 1.0);
    MMidiCollector collector(m_engine.get());
    IPtr<MPlayContext> root = MPlayContext::copyOf(*m_list.getRootContext());
    ASSERT_TRUE(collector.collectTrack(*root, m_trackEvent, 0.0, 0.0));

    struct Expected {
        int32_t type;
        double time;
        Bytes data;
        int32_t value;
    };
    const Expected expected[] = {
        {0x01, 0.5, {'H', 'i'}, 0}, // text: its data
        {0x00, 0.8, {}, 7},         // sequence number: its value, no data
        {0x7F, 0.9, {'H', 'i'}, 0}, // sequencer-specific: its data
        {0x21, 1.0, {'H', 'i'}, 3}, // any other type: data and value
    };
    const auto& events = collector.getEvents();
    ASSERT_EQ(events.size(), std::size(expected)) << "tempo and signature come from their tracks";
    for (size_t i = 0; i < events.size(); ++i) {
        auto* meta = castTo<PSmfEvent>(events[i].get());
        ASSERT_NE(meta, nullptr);
        EXPECT_EQ(meta->getMetaType(), expected[i].type);
        EXPECT_NEAR(meta->getTime(), expected[i].time, 1e-9);
        EXPECT_EQ(meta->getData(), expected[i].data);
        EXPECT_EQ(meta->getValue(), expected[i].value);
        EXPECT_EQ(meta->getFlags() & PMidiEvent::kMidiMessage, 0);
    }
    collector.removeMidiMessages();
    EXPECT_EQ(collector.getEvents().size(), std::size(expected)) << "meta events stay";
}

TEST_F(MidiOutputTest, TheCollectorAsksTheChannelsOutputFilter)
{
    MMidiPartEvent* part = addPart(0.0, 4.0);
    add(part, new MMidiNote(60, 90), 0.5, 0.5);
    add(part, new MMidiController(7, 100), 1.0);
    m_channel->setOutputFilter([](const PMidiEvent& event) { return event.getStatus() != PMidiEvent::kController; });
    MMidiCollector collector(m_engine.get());
    IPtr<MPlayContext> root = MPlayContext::copyOf(*m_list.getRootContext());
    ASSERT_TRUE(collector.collectTrack(*root, m_trackEvent, 0.0, 0.0));
    m_channel->setOutputFilter(nullptr);
    ASSERT_EQ(collector.getEvents().size(), 2u);
    EXPECT_EQ(collector.getEvents()[0]->getStatus(), PMidiEvent::kNoteOn);
    EXPECT_EQ(collector.getEvents()[1]->getStatus(), PMidiEvent::kNoteOff);
}

TEST(MidiMetaEvent, BothFormsRoundTripAndHostileLengthsAreRefused)
{
    const uint8_t data[] = {1, 2, 3, 0xF7};
    MSmfEvent source(0x7F, data, -5);
    source.setStart(2.5);

    FAttributes attributes;
    ASSERT_TRUE(source.storeAttributes(attributes));
    MSmfEvent fromAttributes;
    ASSERT_TRUE(fromAttributes.restoreAttributes(attributes));
    EXPECT_TRUE(fromAttributes.isEqual(&source));

    const std::vector<uint8_t> bytes = miditestsupport::bytesOf(&source);
    auto readBack = [](const std::vector<uint8_t>& stored, int32_t& error) {
        FMemoryStream stream;
        EXPECT_EQ(stream.write(stored.data(), static_cast<int64_t>(stored.size())), static_cast<int64_t>(stored.size()));
        (void)stream.seek(0, FEndianStream::kSeekSet);
        FObjectArchive archive(&stream, false);
        IPtr<CmObject> object = archive.readObject(nullptr, false);
        error = archive.getError();
        return object;
    };
    int32_t error = FObjectArchiveBase::kNoError;
    IPtr<CmObject> read = readBack(bytes, error);
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(read->isEqual(&source));

    // The data length (the int32 before the four bytes) claims 2^31 - 1 bytes.
    std::vector<uint8_t> hostile = bytes;
    ASSERT_GE(hostile.size(), 8u);
    const size_t at = hostile.size() - 8;
    ASSERT_EQ((std::vector<uint8_t>(hostile.begin() + at, hostile.begin() + at + 4)), (std::vector<uint8_t>{4, 0, 0, 0}))
        << "the length 4 (little-endian) where the test expects it";
    hostile[at] = hostile[at + 1] = hostile[at + 2] = 0xFF;
    hostile[at + 3] = 0x7F;
    read = readBack(hostile, error);
    EXPECT_EQ(read, nullptr);
    EXPECT_NE(error, FObjectArchiveBase::kNoError);

    FAttributes badType;
    (void)badType.setInt64("Type", 300);
    MSmfEvent untouched(0x01, data);
    EXPECT_FALSE(untouched.restoreAttributes(badType));
    EXPECT_EQ(untouched.getType(), 0x01);
}

TEST(MidiStoredClasses, TheChannelAndTheMetaEventRewriteTheBytesTheyWereReadFrom)
{
    const uint8_t data[] = {'H', 'i'};
    auto meta = IPtr<MSmfEvent>::adopt(new MSmfEvent(0x01, data));
    meta->setStart(1.5);
    auto channel = IPtr<PMidiChannel>::adopt(new PMidiChannel("Keys", "Keys Channel", nullptr));
    for (CmObject* object : {static_cast<CmObject*>(meta.get()), static_cast<CmObject*>(channel.get())}) {
        const std::vector<uint8_t> bytes = miditestsupport::bytesOf(object);
        FMemoryStream stream;
        ASSERT_EQ(stream.write(bytes.data(), static_cast<int64_t>(bytes.size())), static_cast<int64_t>(bytes.size()));
        (void)stream.seek(0, FEndianStream::kSeekSet);
        FObjectArchive archive(&stream, false);
        IPtr<CmObject> back = archive.readObject(nullptr, false);
        ASSERT_NE(back, nullptr) << object->getClassName();
        EXPECT_STREQ(back->getClassName(), object->getClassName());
        EXPECT_EQ(miditestsupport::bytesOf(back.get()), bytes) << object->getClassName();

        // And the XML attribute form, read back and written again.
        auto tree = IPtr<FAttributes>::adopt(new FAttributes);
        (void)tree->setPlainObject("v", object);
        auto text = IPtr<FMemoryStream>::adopt(new FMemoryStream);
        {
            FAttributesXmlArchive writer(text.get(), true);
            ASSERT_TRUE(writer.writeAttributes("Test", *tree));
        }
        text->rewind();
        auto readTree = IPtr<FAttributes>::adopt(new FAttributes);
        FAttributesXmlArchive reader(text.get(), false);
        ASSERT_TRUE(reader.readAttributes("Test", *readTree)) << object->getClassName();
        IPtr<CmObject> fromText = readTree->getObject("v");
        ASSERT_NE(fromText, nullptr) << object->getClassName();
        EXPECT_EQ(miditestsupport::bytesOf(fromText.get()), bytes) << object->getClassName();
    }
}

// ---- the MIDI function dispatcher

TEST(MidiFunctionDispatcher, RunsThinOutAndDissolvesByName)
{
    auto root = IPtr<MRoot>::adopt(new MRoot("Project"));
    ASSERT_NE(root->getTempoTrack(), nullptr);
    auto track = IPtr<MListNode>::adopt(new MListNode("Track"));
    auto held = IPtr<MMidiPartEvent>::adopt(new MMidiPartEvent("Take", TTimeDomain()));
    MMidiPartEvent* part = held.get();
    part->addReference(); // the track's
    ASSERT_TRUE(track->insert(part));
    auto seconds = [&root](double ticks) { return root->getTempoTrack()->ticksToSeconds(ticks); };
    part->setLength(seconds(8 * 1920.0));
    for (double at : {0.0, 0.010, 0.020}) {
        auto* cc = new MMidiController(1, 10);
        cc->setStart(at);
        ASSERT_TRUE(part->getNode()->insert(cc));
    }
    for (double ticks : {0.0, 6 * 1920.0}) {
        auto* note = new MMidiNote(60, 90);
        note->setStart(seconds(ticks));
        note->setLength(seconds(ticks + 480.0) - seconds(ticks));
        ASSERT_TRUE(part->getNode()->insert(note));
    }
    MContext context(root.get(), track.get());

    auto macro = IPtr<MMacroCommand>::adopt(new MMacroCommand);
    EXPECT_FALSE(MMidiEditMethods::runFunction("Legato", *part, context, *macro));
    EXPECT_FALSE(MMidiEditMethods::knowsFunction(nullptr));
    EXPECT_EQ(macro->count(), 0);

    ASSERT_TRUE(MMidiEditMethods::runFunction("Thin Out", *part, context, *macro));
    EXPECT_EQ(part->getNode()->getCount(), 3) << "the repeated CC 1 values went";

    macro = IPtr<MMacroCommand>::adopt(new MMacroCommand);
    ASSERT_TRUE(MMidiEditMethods::runFunction("Dissolve Part", *part, context, *macro));
    macro->execute();
    ASSERT_EQ(track->getCount(), 2) << "two new parts in place of the dissolved one";
    IPtr<MAccessor> walk = track->newAccessor(MLockMode::kRead);
    while (MEvent* event = walk->next())
        EXPECT_NE(event, part);
    macro->undo();
    EXPECT_EQ(track->getCount(), 1);
}

} // namespace midioutput_test
