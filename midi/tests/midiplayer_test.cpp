// The MIDI player on the manual clock into a capturing port: look-ahead, cycle wraps, chase after a
// locate, patches, the note conversion, the reset at stop; and the collector's list.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/message/fmessage.h"
#include "foundation/message/fmessenger.h"
#include "foundation/object/fstring.h"
#include "midi/events/mmidievent.h"
#include "midi/events/mmidinote.h"
#include "midi/events/pmidievent.h"
#include "midi/events/psmfevent.h"
#include "midi/files/mmiditrack.h"
#include "midi/mididevicemanager.h"
#include "midi/pmididevice.h"
#include "midi/parts/iscoretextevents.h"
#include "midi/parts/mmidipart.h"
#include "midi/parts/mmiditrackevent.h"
#include "midi/player/mmidicollector.h"
#include "midi/player/mmidiplayer.h"
#include "midi/setup/pmidisetup.h"
#include "platform/clock.h"
#include "project/mdatanode.h"
#include "project/meditcontext.h"
#include "project/mprojectlist.h"
#include "project/mroot.h"
#include "project/mtransposeplayer.h"
#include "project/mtransposetrack.h"
#include "transport/devices/tests/midicapture.h"
#include "transport/time/teternaltoprojecttransformer.h"
#include "transport/time/tgtransport.h"

namespace midiplayer_test {

using Orvantide::IPtr;
using midicapture::Captured;
using midicapture::MidiCapturePort;
using Bytes = std::vector<uint8_t>;

// One MIDI track playing into a capturing port, in an active project on a manual clock.
class MidiPlayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PMidiSetup::instance().reset();
        m_engine = IPtr<TGTransport>::adopt(new TGTransport);
        m_engine->setTimeSource(&m_clock);
        m_engine->startClock(false);
        MProject::setInstance(&m_list);
        m_root = MRoot::createForProject(nullptr);
        m_player = std::make_unique<MMidiPlayer>(m_engine.get());
        MMidiPlayer::setInstance(m_player.get());
        m_track = IPtr<MMidiTrack>::adopt(new MMidiTrack);
        m_trackEvent = new MMidiTrackEvent(m_track.get(), "Keys");
        ASSERT_TRUE(m_root->getNode()->insert(m_trackEvent));
        ASSERT_TRUE(m_track->getOutputPort()->connect(m_capture.get()));
        ASSERT_TRUE(m_list.addProject(m_root.get()));
        ASSERT_TRUE(m_list.setActiveProject(m_root.get()));
        (void)m_track->connect();
        m_track->setMidiChannel(0);
    }
    void TearDown() override
    {
        (void)m_track->disconnect();
        (void)m_track->getOutputPort()->disconnectAll();
        MMidiPlayer::setInstance(nullptr);
        m_player.reset();
        if (m_list.isOpen(m_root.get()))
            m_list.removeProject(m_root.get());
        MProject::setInstance(nullptr);
        m_root = {};
        m_engine = {};
        PMidiSetup::instance().reset();
        if (FMessenger* messenger = FMessenger::instance())
            messenger->dispatchPosted();
    }
    MMidiPartEvent* addPart(double start, double length, int16_t transpose = 0, int16_t velocity = 0)
    {
        auto* part = new MMidiPartEvent("Part", TTimeDomain());
        part->setStart(start);
        part->setLength(length);
        part->setTransposeValue(transpose);
        part->setVelocityValue(velocity);
        EXPECT_TRUE(m_trackEvent->getNode()->insert(part));
        return part;
    }
    static MMidiEvent* add(MMidiPartEvent* part, MMidiEvent* event, double at, double length = 0.0)
    {
        event->setStart(at);
        if (length > 0.0)
            event->setLength(length);
        EXPECT_TRUE(part->getNode()->insert(event));
        return event;
    }
    std::vector<Captured> played()
    {
        (void)m_track->getOutputPort()->dispatchDue(1e9);
        return m_capture->take();
    }
    static std::vector<Bytes> bytesOf(const std::vector<Captured>& events)
    {
        std::vector<Bytes> bytes;
        for (const Captured& c : events)
            bytes.push_back(c.bytes);
        return bytes;
    }
    static std::vector<Captured> notesOf(const std::vector<Captured>& events)
    {
        std::vector<Captured> notes;
        for (const Captured& c : events)
            if ((c.bytes[0] & 0xF0) == 0x90)
                notes.push_back(c);
        return notes;
    }

    platform::ManualClock m_clock{1'000'000'000'000};
    IPtr<TGTransport> m_engine;
    MProject m_list;
    IPtr<MRoot> m_root;
    std::unique_ptr<MMidiPlayer> m_player;
    IPtr<MMidiTrack> m_track;
    MMidiTrackEvent* m_trackEvent = nullptr;
    IPtr<MidiCapturePort> m_capture = IPtr<MidiCapturePort>::adopt(new MidiCapturePort);
};

TEST_F(MidiPlayerTest, AWakeUpRendersTheLookAheadInStretches)
{
    MMidiPartEvent* part = addPart(0.0, 10.0);
    for (double at : {0.1, 0.5, 0.7, 1.2})
        add(part, new MMidiNote(60, 100), at, 0.05);
    EXPECT_DOUBLE_EQ(m_player->getLookAhead(), m_engine->getPrerollTime() + 0.6);
    m_player->wakeup(MPlayer::kWakeTag, 0.0);
    std::vector<Captured> first = notesOf(played());
    ASSERT_EQ(first.size(), 2u) << "notes within the look-ahead of 0.6 s";
    EXPECT_NEAR(first[0].stamp, 0.1, 1e-9);
    EXPECT_NEAR(first[1].stamp, 0.5, 1e-9);
    m_player->wakeup(MPlayer::kWakeTag, 0.0);
    EXPECT_TRUE(played().empty()) << "less than a stretch of 0.3 s is left to render";
    m_player->renderUpTo(1.0);
    EXPECT_EQ(notesOf(played()).size(), 1u) << "the stretch reaches at least 0.3 s further";
}

TEST_F(MidiPlayerTest, ACycleWrapGivesTwoSlicesAndEachEventOncePerPass)
{
    TEternalToProjectTransformer& transformer = TEternalToProjectTransformer::instance();
    (void)m_engine->cycleRangeChanged(TTime(gSecondsDomain, 1.0), TTime(gSecondsDomain, 2.0));
    m_engine->setCycle(true);
    transformer.reset(true);
    if (!transformer.isCycleActive())
        GTEST_SKIP() << "no cycle transformer in force";
    MMidiPartEvent* part = addPart(0.0, 10.0);
    add(part, new MMidiNote(60, 100), 1.1, 0.05);
    add(part, new MMidiNote(62, 100), 1.8, 0.05);

    MPlayPosition position;
    m_player->render(1.5, 2.5, position, 0);
    const std::vector<MPlaySlice> slices = m_player->getSlices();
    ASSERT_EQ(slices.size(), 2u);
    EXPECT_NEAR(slices[0].end, 2.0, 1e-9);
    EXPECT_NEAR(slices[1].start, 1.0, 1e-9);
    EXPECT_TRUE(slices[1].afterJump);
    const std::vector<Captured> notes = notesOf(played());
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0].bytes[1], 62);
    EXPECT_NEAR(notes[0].stamp, 1.8, 1e-9);
    EXPECT_EQ(notes[1].bytes[1], 60);
    EXPECT_NEAR(notes[1].stamp, 2.1, 1e-9) << "the second pass is stamped a cycle later";
    m_engine->setCycle(false);
    transformer.reset(true);
}

TEST_F(MidiPlayerTest, ALocateChasesControllersPatchAndHeldNotes)
{
    m_track->setBank(300);
    m_track->setProgram(5);
    (void)played();
    MMidiPartEvent* part = addPart(0.0, 10.0);
    add(part, new MMidiController(7, 100), 0.5);
    add(part, new MMidiNote(60, 90), 1.0, 2.0);
    add(part, new MMidiNote(64, 90), 0.2, 0.3);
    add(part, new MMidiNote(67, 90), 2.2, 0.1);
    part->rebuildControllerValues(true);
    ASSERT_TRUE(m_player->transportStarted());
    ASSERT_TRUE(m_player->locatePrepare(TTime(gSecondsDomain, 2.0)));
    const std::vector<Bytes> wire = bytesOf(played());
    const std::vector<Bytes> expected = {
        {0xB0, 0x00, 0x02}, {0xB0, 0x20, 0x2C}, {0xC0, 0x05}, // the patch: MSB, LSB, program
        {0xB0, 0x07, 100},                                    // the chased volume
        {0x90, 60, 90},                                       // the note still sounding at 2.0
        {0x90, 67, 90},                                       // the look-ahead after the locate
    };
    EXPECT_EQ(wire, expected);
}

TEST_F(MidiPlayerTest, NotesTakeThePartsTranspositionVelocityAndLengthCorrection)
{
    struct Case {
        int32_t pitch;
        int32_t velocity;
        int16_t transpose;
        int16_t velocityOffset;
        int32_t correctionTicks;
        double lengthTicks;
        int32_t playedPitch;
        int32_t playedVelocity;
        double playedTicks;
    };
    const Case cases[] = {
        {120, 100, 12, 0, 0, 480, 120, 100, 480},  // folds into the top octave: not 4
        {5, 100, -12, 0, 0, 480, 5, 100, 480},     // below 0: the bottom octave
        {60, 10, 0, -20, 0, 480, 60, 0, 480},      // velocity limited at 0
        {60, 120, 0, 20, 0, 480, 60, 127, 480},    // and at 127
        {60, 0, 0, 20, 0, 480, 60, 0, 480},        // velocity 0 stays 0
        {60, 100, 0, 0, -2, 480, 60, 100, 478},    // ends 2 ticks earlier
        {60, 100, 0, 0, -2, 4, 60, 100, 4},        // not longer than twice the correction
    };
    for (const Case& c : cases) {
        PMidiSetup::instance().setLengthCorrection(c.correctionTicks);
        MMidiPartEvent* part = addPart(0.0, 10.0, c.transpose, c.velocityOffset);
        const double tick = m_engine->ticksToSeconds(1.0) - m_engine->ticksToSeconds(0.0);
        MMidiEvent* note = add(part, new MMidiNote(c.pitch, c.velocity), 1.0, c.lengthTicks * tick);
        IPtr<MPlayContext> trackContext = m_player->findTrackContext(m_track.get());
        ASSERT_TRUE(trackContext);
        MPlayContext partContext(*trackContext, part);
        IPtr<PMidiEvent> port = m_player->toPortEvent(partContext, note);
        ASSERT_TRUE(port);
        EXPECT_EQ(port->getNote(), c.playedPitch) << c.pitch << " + " << c.transpose;
        EXPECT_EQ(port->getData2(), c.playedVelocity) << c.velocity << " + " << c.velocityOffset;
        EXPECT_NEAR(port->getLength() / tick, c.playedTicks, 1e-6) << c.correctionTicks;
        ASSERT_TRUE(m_trackEvent->getNode()->remove(part));
        part->releaseReference();
    }
}

TEST_F(MidiPlayerTest, StoppingResetsEachTracksOutputWhenAsked)
{
    m_track->setMidiChannel(2);
    for (bool reset : {false, true}) {
        PMidiSetup::instance().setSwitch(PMidiSetup::kResetOnStop, reset);
        (void)played();
        ASSERT_TRUE(m_player->transportStopped());
        bool sawAllNotesOff = false;
        for (const Bytes& b : bytesOf(played())) {
            EXPECT_EQ(b[0] & 0x0F, 2);
            sawAllNotesOff = sawAllNotesOff || (b == Bytes{0xB2, 123, 0});
        }
        EXPECT_EQ(sawAllNotesOff, reset);
    }
}

TEST_F(MidiPlayerTest, WhatPlaysDecodesAsMidi)
{
    if (std::system("/usr/bin/python3 -c 'import mido' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "python3-mido is not installed";
    m_track->setBank(300);
    m_track->setProgram(5);
    MMidiPartEvent* part = addPart(0.0, 10.0, 2);
    add(part, new MMidiNote(60, 90), 0.1, 0.2);
    add(part, new MMidiController(7, 100), 0.2);
    MPlayPosition position;
    m_player->render(0.0, 1.0, position, 0);
    const std::string path = ::testing::TempDir() + "midiplayer_capture.bin";
    {
        std::ofstream out(path, std::ios::binary);
        for (const Bytes& b : bytesOf(played()))
            out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    }
    const std::string script = "import mido,sys\n"
                               "p=mido.Parser(); p.feed(open(sys.argv[1],'rb').read())\n"
                               "print(';'.join(str(m) for m in p))\n";
    const std::string command = "/usr/bin/python3 -c \"" + script + "\" " + path;
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string text;
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe))
        text += buffer;
    EXPECT_EQ(pclose(pipe), 0);
    std::remove(path.c_str());
    EXPECT_NE(text.find("control_change channel=0 control=0 value=2"), std::string::npos) << text;
    EXPECT_LT(text.find("control=0 value=2"), text.find("control=32 value=44")) << text;
    EXPECT_NE(text.find("program_change channel=0 program=5"), std::string::npos) << text;
    EXPECT_NE(text.find("note_on channel=0 note=62 velocity=90"), std::string::npos) << text;
    EXPECT_NE(text.find("control_change channel=0 control=7 value=100"), std::string::npos) << text;
}

TEST_F(MidiPlayerTest, AuditioningTheSameNoteTwiceQuicklySendsOneNoteOn)
{
    auto step = [this](double seconds) {
        m_clock.advance(static_cast<int64_t>(seconds * 1e9));
        m_engine->stepClock();
    };
    MMidiNote note(60, 100);
    note.setLength(0.5);
    MMidiNote release(60, 0);
    FMessage idle("Idle");
    m_track->auditionEvent(&note, nullptr, true);
    m_track->auditionEvent(&note, nullptr, true);
    EXPECT_EQ(bytesOf(played()), (std::vector<Bytes>{{0x90, 60, 100}}));
    m_track->auditionEvent(&release, nullptr, true);
    (void)m_track->notify(idle);
    EXPECT_TRUE(played().empty()) << "the note-off waits";
    step(1.1);
    (void)m_track->notify(idle);
    EXPECT_EQ(bytesOf(played()), (std::vector<Bytes>{{0x90, 60, 0}})) << "sent on the idle step after 1 s";
    step(0.2);
    m_track->auditionEvent(&note, nullptr, true);
    EXPECT_EQ(bytesOf(played()), (std::vector<Bytes>{{0x90, 60, 100}}));
}

TEST_F(MidiPlayerTest, ScrubbingSpacesTheEventsByTheirDistanceOverTheSpeed)
{
    MMidiPartEvent* part = addPart(0.0, 4.0);
    for (double at : {0.5, 1.0, 1.5, 2.5})
        add(part, new MMidiNote(60, 100), at, 0.4);
    IPtr<MPlayContext> trackContext = m_player->findTrackContext(m_track.get());
    ASSERT_TRUE(trackContext);
    const double now = m_engine->getClockTime();
    EXPECT_FALSE(m_track->auditionRange(*trackContext, part, 5.0, 6.0, false, 1.0, false));
    ASSERT_TRUE(m_track->auditionRange(*trackContext, part, 1.0, 2.0, false, 2.0, false));
    const std::vector<Captured> sent = played();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_NEAR(sent[0].stamp, now + 0.2, 1e-9);
    EXPECT_NEAR(sent[1].stamp, now + 0.45, 1e-9);
}

TEST_F(MidiPlayerTest, TheActivityMeterShowsWhatWasSentThenFalls)
{
    MMidiPartEvent* part = addPart(0.0, 4.0);
    add(part, new MMidiNote(60, 80), 0.1, 0.1);
    MPlayPosition position;
    m_player->render(0.0, 0.5, position, 0);
    (void)played();
    m_track->advanceActivity(0.05);
    EXPECT_EQ(m_track->getActivity(), 0) << "not yet due";
    m_track->advanceActivity(0.15);
    EXPECT_EQ(m_track->getActivity(), 80);
    m_track->advanceActivity(0.18);
    EXPECT_EQ(m_track->getActivity(), 79) << "one step while the note sounds";
    m_track->advanceActivity(0.3);
    EXPECT_EQ(m_track->getActivity(), 77) << "two steps after it ended";
}

TEST_F(MidiPlayerTest, ASoloedTrackMutesTheOthers)
{
    auto other = IPtr<MMidiTrack>::adopt(new MMidiTrack);
    auto* otherEvent = new MMidiTrackEvent(other.get(), "Bass");
    ASSERT_TRUE(m_root->getNode()->insert(otherEvent));
    auto otherCapture = IPtr<MidiCapturePort>::adopt(new MidiCapturePort);
    other->setOutputPort(otherCapture.get());
    (void)other->connect();
    for (MMidiTrackEvent* track : {m_trackEvent, otherEvent}) {
        auto* part = new MMidiPartEvent("Part", TTimeDomain());
        part->setLength(4.0);
        ASSERT_TRUE(track->getNode()->insert(part));
        add(part, new MMidiNote(60, 100), 0.1, 0.1);
    }
    FMessage soloOn("SoloOn");
    (void)m_track->notify(soloOn);
    EXPECT_TRUE(other->isMuted() || other->PSoloHandler::isMuted());
    MPlayPosition position;
    m_player->render(0.0, 0.5, position, 0);
    (void)other->getOutputPort()->dispatchDue(1e9);
    EXPECT_EQ(notesOf(played()).size(), 1u);
    EXPECT_TRUE(notesOf(otherCapture->events()).empty()) << "the other track is muted by the solo";
    FMessage soloOff("SoloOff");
    (void)m_track->notify(soloOff);
    EXPECT_FALSE(other->PSoloHandler::isMuted());
    (void)other->disconnect();
    (void)other->getOutputPort()->disconnectAll();
}

TEST_F(MidiPlayerTest, AnotherOutputPortReplacesTheConnection)
{
    auto second = IPtr<MidiCapturePort>::adopt(new MidiCapturePort("Second"));
    m_track->setOutputPort(second.get());
    EXPECT_FALSE(m_track->getOutputPort()->isConnectedTo(m_capture.get()));
    EXPECT_TRUE(m_track->getOutputPort()->isConnectedTo(second.get()));
    EXPECT_TRUE(m_player->hasTrack(m_track.get())) << "still played";
    m_track->setOutputPort(nullptr);
    EXPECT_EQ(m_track->getOutputPort()->getConnectionCount(), 0);
}

// A MIDI device that notes the messages it is told.
class ListeningDevice : public Midi::Device::Device {
public:
    int32_t notify(FMessage& message) override
    {
        heard.emplace_back(message.getName().getText());
        return 1;
    }
    std::vector<std::string> heard;
};

TEST_F(MidiPlayerTest, TheMidiDevicesHearStartEverySliceAndStop)
{
    Midi::Device::Manager manager;
    Midi::Device::Manager* was = Midi::Device::Manager::setInstance(&manager);
    auto device = IPtr<ListeningDevice>::adopt(new ListeningDevice);
    manager.addDevice(device.get());
    manager.addDevice(device.get());
    EXPECT_EQ(manager.countDevices(), 1);
    ASSERT_TRUE(m_player->transportStarted());
    MPlayPosition position;
    m_player->render(0.0, 0.5, position, 0);
    ASSERT_TRUE(m_player->transportStopped());
    Midi::Device::Manager::setInstance(was);
    EXPECT_EQ(device->heard, (std::vector<std::string>{"Trigger", "Play Slice", "Flush Ports"}));
}

// ---- the collector

// Score texts as the score model would make them: a plain event marked as text or lyric.
// (A MIDI event kind, so that a MIDI part keeps it.)
class TextEvent : public MMidiController {
public:
    TextEvent(const char* text, bool lyric) : MMidiController(1, 0), m_text(text), m_lyric(lyric) {}
    FString m_text;
    bool m_lyric;
};

class FakeScoreTexts : public IScoreTextEvents {
public:
    IPtr<MEvent> makeTextEvent(const char* text, bool lyric) override
    {
        return IPtr<MEvent>::adopt(new TextEvent(text, lyric));
    }
    bool readTextEvent(const MEvent* event, Orvantide::String& text, bool& lyric) override
    {
        auto* textEvent = dynamic_cast<const TextEvent*>(event);
        if (!textEvent)
            return false;
        text = textEvent->m_text.getText();
        lyric = textEvent->m_lyric;
        return true;
    }
};

TEST_F(MidiPlayerTest, TheCollectorListsNoteOffsAndKeepsTheOrderOfEqualTimes)
{
    MMidiPartEvent* part = addPart(1.0, 4.0);
    add(part, new MMidiNote(60, 90), 0.0, 0.5); // 1.0 to 1.5
    add(part, new MMidiController(7, 10), 0.5);
    add(part, new MMidiController(10, 20), 0.5);
    MMidiCollector collector(m_engine.get());
    IPtr<MPlayContext> root = MPlayContext::copyOf(*m_list.getRootContext());
    ASSERT_TRUE(collector.collectTrack(*root, m_trackEvent, 0.0, 0.0));
    const auto& events = collector.getEvents();
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0]->getStatus(), PMidiEvent::kNoteOn);
    EXPECT_NEAR(events[0]->getTime(), 1.0, 1e-9);
    // At 1.5: the note-off was made with its note, before the controllers were collected.
    EXPECT_EQ(events[1]->getStatus(), PMidiEvent::kNoteOff);
    EXPECT_NEAR(events[1]->getTime(), 1.5, 1e-9);
    EXPECT_EQ(events[2]->getData1(), 7);
    EXPECT_EQ(events[3]->getData1(), 10);

    MMidiCollector copy(collector);
    EXPECT_EQ(copy.getEvents().size(), 4u);
    collector.removeMidiMessages();
    EXPECT_TRUE(collector.getEvents().empty());
    collector.moveEventsFrom(copy);
    EXPECT_EQ(collector.getEvents().size(), 4u);
    EXPECT_TRUE(copy.getEvents().empty());
}

TEST_F(MidiPlayerTest, TheCollectorCutsAtThePartUnlessItKeepsWhatLiesOutside)
{
    MMidiPartEvent* part = addPart(2.0, 2.0);
    add(part, new MMidiNote(60, 90), -0.2, 0.5); // 1.8 to 2.3: starts before the part
    add(part, new MMidiNote(62, 90), -0.5, 0.2); // 1.5 to 1.7: ends before it
    add(part, new MMidiNote(64, 90), 1.8, 0.5);  // 3.8 to 4.3: ends after it
    IPtr<MPlayContext> root = MPlayContext::copyOf(*m_list.getRootContext());
    for (bool keep : {false, true}) {
        MMidiCollector collector(m_engine.get());
        collector.setKeepOutside(keep);
        ASSERT_TRUE(collector.collectTrack(*root, m_trackEvent, 0.0, 0.0));
        std::vector<const PMidiEvent*> ons;
        for (const auto& event : collector.getEvents())
            if (event->getStatus() == PMidiEvent::kNoteOn)
                ons.push_back(event.get());
        if (!keep) {
            ASSERT_EQ(ons.size(), 2u);
            EXPECT_EQ(ons[0]->getNote(), 60);
            EXPECT_NEAR(ons[0]->getOffset(), 0.2, 1e-9);
            EXPECT_NEAR(ons[1]->getEnd(), 4.0, 1e-9) << "cut at the part's end";
        } else {
            ASSERT_EQ(ons.size(), 1u) << "events before the part are left out whole";
            EXPECT_NEAR(ons[0]->getEnd(), 4.3, 1e-9);
        }
    }
}

TEST_F(MidiPlayerTest, TheCollectorFoldsTheTransposeTracksTransposition)
{
    auto transposeTrack = IPtr<MTransposeTrackEvent>::adopt(new MTransposeTrackEvent);
    transposeTrack->setRoot(m_root.get());
    ASSERT_TRUE(transposeTrack->getNode()->insert(new MTransposeEvent(0.0, 12)));
    MTransposePlayer::instance().setCurrentTrack(transposeTrack.get());
    MMidiPartEvent* part = addPart(0.0, 4.0);
    add(part, new MMidiNote(120, 90), 1.0, 0.5);
    add(part, new MMidiNote(60, 90), 2.0, 0.5);
    MMidiCollector collector(m_engine.get());
    IPtr<MPlayContext> root = MPlayContext::copyOf(*m_list.getRootContext());
    ASSERT_TRUE(collector.collectTrack(*root, m_trackEvent, 0.0, 0.0));
    MTransposePlayer::instance().setCurrentTrack(nullptr);
    transposeTrack->setRoot(nullptr);
    std::vector<int32_t> notes;
    for (const auto& event : collector.getEvents())
        if (event->getStatus() == PMidiEvent::kNoteOn)
            notes.push_back(event->getNote());
    EXPECT_EQ(notes, (std::vector<int32_t>{120, 72})) << "120 + 12 stays a C: not 4";
}

TEST_F(MidiPlayerTest, TheCollectorTurnsScoreTextsIntoTextAndLyricEvents)
{
    FakeScoreTexts texts;
    IScoreTextEvents* was = IScoreTextEvents::installed();
    IScoreTextEvents::install(&texts);
    MMidiPartEvent* part = addPart(0.0, 4.0);
    add(part, new TextEvent("Intro", false), 0.5);
    add(part, new TextEvent("la", true), 1.0);
    MMidiCollector collector(m_engine.get());
    IPtr<MPlayContext> root = MPlayContext::copyOf(*m_list.getRootContext());
    ASSERT_TRUE(collector.collectTrack(*root, m_trackEvent, 0.0, 0.0));
    IScoreTextEvents::install(was);
    ASSERT_EQ(part->getNode()->getCount(), 2);
    ASSERT_EQ(collector.getEvents().size(), 2u);
    auto* first = castTo<PSmfEvent>(collector.getEvents()[0].get());
    auto* second = castTo<PSmfEvent>(collector.getEvents()[1].get());
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->getMetaType(), 1);
    EXPECT_EQ(std::string(first->getData().begin(), first->getData().end()), "Intro");
    EXPECT_EQ(second->getMetaType(), 5);
    EXPECT_NEAR(second->getTime(), 1.0, 1e-9);
    collector.removeMidiMessages();
    EXPECT_EQ(collector.getEvents().size(), 2u) << "meta events stay";
}

} // namespace midiplayer_test
