// The MIDI track: its stored forms by archive mode, the channel a new track chooses, drum-map names
// bound on connection, bank and program on the wire, and the output queue's chase and reset rules.

#include <gtest/gtest.h>

#include <vector>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchive.h"
#include "foundation/archive/fobjectlist.h"
#include "foundation/stream/fmemorystream.h"
#include "midi/events/pmidievent.h"
#include "midi/files/mmiditrack.h"
#include "midi/files/pdrummap.h"
#include "midi/events/mplayslice.h"
#include "midi/ports/pmidioutput.h"
#include "project/marchivemodes.h"
#include "studio/devices/pdevice.h"
#include "studio/devices/ppresetbank.h"
#include "project/mroot.h"
#include "transport/devices/tests/midicapture.h"

namespace miditrack_test {

using Orvantide::IPtr;
using midicapture::Captured;
using midicapture::MidiCapturePort;

using Bytes = std::vector<uint8_t>;

// A track whose output is captured.
struct CapturedTrack {
    CapturedTrack() { EXPECT_TRUE(track->getOutputPort()->connect(capture.get())); }
    ~CapturedTrack() { (void)track->getOutputPort()->disconnectAll(); }
    std::vector<Bytes> sent()
    {
        (void)track->getOutputPort()->dispatchDue(1e9);
        std::vector<Bytes> bytes;
        for (const Captured& c : capture->take())
            bytes.push_back(c.bytes);
        return bytes;
    }
    IPtr<MMidiTrack> track = IPtr<MMidiTrack>::adopt(new MMidiTrack);
    IPtr<MidiCapturePort> capture = IPtr<MidiCapturePort>::adopt(new MidiCapturePort);
};

IPtr<MMidiTrack> makeSetUpTrack()
{
    auto track = IPtr<MMidiTrack>::adopt(new MMidiTrack);
    FAttributes source;
    (void)source.setInt64("Connection Type", 2);
    (void)source.setInt64("Input Type", 2);
    (void)source.setText("Input Device Name", "Keys");
    (void)source.setText("Input Port Name", "Port 1");
    (void)source.setInt64("Solo Flags", 0x3);
    (void)source.setText("DrummapName", "GM Map");
    (void)source.setInt64("Midi Channel", 9);
    (void)source.setInt64("Bank", 300);
    (void)source.setInt64("Patch", 5);
    (void)source.setInt64("PresetIndex", 2);
    EXPECT_TRUE(track->restoreAttributes(source));
    return track;
}

TEST(MidiTrack, TheAttributeFormLeavesOutWhatTheArchiveModeSays)
{
    IPtr<MMidiTrack> source = makeSetUpTrack();
    EXPECT_EQ(source->getInputKind(), MMidiTrack::kInputPortKind) << "kind 2 is read as a port";
    EXPECT_NE(source->getStateFlags() & MMidiTrack::kDrumMapUnbound, 0);

    struct Case {
        uint32_t mode;
        bool input;
        bool channel;
        bool patch;
    };
    const Case cases[] = {
        {0, true, true, true},
        {MMidiTrack::kModeWithoutChannel, true, false, true},
        {MMidiTrack::kModeWithoutPatch, true, true, false},
        {MMidiTrack::kModeWithoutInput, false, true, true},
    };
    for (const Case& c : cases) {
        MArchiveFlagsScope scope(c.mode);
        FAttributes stored;
        ASSERT_TRUE(source->storeAttributes(stored));
        EXPECT_EQ(stored.contains("Input Device Name"), c.input) << std::hex << c.mode;
        EXPECT_EQ(stored.contains("DrummapName"), c.input) << std::hex << c.mode;
        EXPECT_EQ(stored.contains("Midi Channel"), c.channel) << std::hex << c.mode;
        EXPECT_EQ(stored.contains("Bank"), c.patch) << std::hex << c.mode;
        if (c.input) {
            EXPECT_EQ(stored.getInt64Value("Solo Flags"), 0x1) << "bit 1 is never stored";
        }

        auto copy = IPtr<MMidiTrack>::adopt(new MMidiTrack);
        copy->setMidiChannel(3);
        ASSERT_TRUE(copy->restoreAttributes(stored));
        EXPECT_EQ(copy->getInputDeviceName() == "Keys", c.input) << std::hex << c.mode;
        EXPECT_EQ(copy->getDrumMapName() == "GM Map", c.input) << std::hex << c.mode;
        EXPECT_EQ(copy->getBank(), c.patch ? 300 : -1) << std::hex << c.mode;
        EXPECT_EQ(copy->getProgram(), c.patch ? 5 : -1) << std::hex << c.mode;
        EXPECT_EQ(copy->getPresetIndex(), c.patch ? 2 : -1) << std::hex << c.mode;
        if (c.channel) {
            EXPECT_EQ(copy->getMidiChannel(), 9) << std::hex << c.mode;
        }
    }
}

TEST(MidiTrack, ThePresetFormWithoutAChannelChoosesOneAnew)
{
    auto before = IPtr<MMidiTrack>::adopt(new MMidiTrack);
    before->setMidiChannel(6);
    auto track = IPtr<MMidiTrack>::adopt(new MMidiTrack);
    track->setMidiChannel(0);
    FAttributes stored;
    (void)stored.setInt64("Connection Type", 2);
    MArchiveFlagsScope scope(MMidiTrack::kModeWithoutInput);
    ASSERT_TRUE(track->restoreAttributes(stored));
    EXPECT_EQ(track->getMidiChannel(), 7);
}

TEST(MidiTrack, TheBinaryFormRoundTrips)
{
    IPtr<MMidiTrack> source = makeSetUpTrack();
    FMemoryStream stream;
    {
        FObjectArchive writer(&stream, true);
        ASSERT_TRUE(writer.writeObject(source.get()));
    }
    stream.rewind();
    FObjectArchive reader(&stream, false);
    IPtr<CmObject> read = reader.readObject("MMidiTrack");
    auto* copy = castTo<MMidiTrack>(read.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getMidiChannel(), 9);
    EXPECT_EQ(copy->getSoloFlags(), 0x1);
    EXPECT_TRUE(copy->getInputDeviceName() == "Keys");
    EXPECT_TRUE(copy->getDrumMapName() == "GM Map");
    EXPECT_NE(copy->getStateFlags() & MMidiTrack::kDrumMapUnbound, 0);
}

TEST(MidiTrack, ANewTrackTakesTheChannelAfterTheTrackBeforeIt)
{
    auto first = IPtr<MMidiTrack>::adopt(new MMidiTrack);
    first->setMidiChannel(4);
    auto second = IPtr<MMidiTrack>::adopt(new MMidiTrack);
    second->chooseOutputChannel();
    EXPECT_EQ(second->getMidiChannel(), 5);
    second->setMidiChannel(15);
    auto third = IPtr<MMidiTrack>::adopt(new MMidiTrack);
    third->chooseOutputChannel();
    EXPECT_EQ(third->getMidiChannel(), 0) << "wraps after 15";
}

TEST(MidiTrack, ADrumMapTheProjectLacksLosesItsNameOnConnection)
{
    IPtr<MRoot> root = MRoot::createForProject(nullptr);
    auto maps = IPtr<FObjectList>::adopt(new FObjectList(true));
    auto* map = new PDrumMap;
    map->setName("GM Map");
    ASSERT_TRUE(maps->append(map));
    ASSERT_TRUE(root->attributes().setObject(MMidiTrack::kDrumMapsKey, maps.get(), 0));

    for (const char* name : {"GM Map", "Gone"}) {
        IPtr<MMidiTrack> track = makeSetUpTrack();
        FAttributes named;
        (void)named.setInt64("Connection Type", 2);
        (void)named.setText("DrummapName", name);
        ASSERT_TRUE(track->restoreAttributes(named));
        track->setRoot(root.get());
        (void)track->connect();
        const bool known = FString(name) == "GM Map";
        EXPECT_EQ(track->getDrumMap(), known ? map : nullptr) << name;
        EXPECT_EQ(track->getDrumMapName().isEmpty(), !known) << name;
        EXPECT_EQ(track->getStateFlags() & MMidiTrack::kDrumMapUnbound, 0) << name;
        (void)track->disconnect();
        EXPECT_EQ(track->getDrumMapName() == "GM Map", known) << "a disconnected track keeps the name of its map";
    }
}

TEST(MidiTrack, BankSelectSendsTheMsbBeforeTheLsb)
{
    struct Case {
        int32_t bank;
        int32_t program;
        std::vector<Bytes> wire;
    };
    const std::vector<Case> cases = {
        {300, 5, {{0xB2, 0x00, 0x02}, {0xB2, 0x20, 0x2C}, {0xC2, 0x05}}},
        {-1, 7, {{0xC2, 0x07}}},
        {129, -1, {{0xB2, 0x00, 0x01}, {0xB2, 0x20, 0x01}}},
    };
    for (const Case& c : cases) {
        CapturedTrack out;
        out.track->setMidiChannel(2);
        out.track->setBank(c.bank);
        out.track->setProgram(c.program);
        EXPECT_TRUE(out.sent().empty()) << "nothing goes out while not connected";
        out.track->sendBankProgram();
        EXPECT_EQ(out.sent(), c.wire) << c.bank;
    }
}

// An instrument with a patch bank of two presets.
class PresetInstrument : public PDevice {
public:
    PresetInstrument() : PDevice("Synth", "Synth")
    {
        bank->addPreset("Soft", 1, 0, nullptr);
        bank->addPreset("Hard", 2, 0, nullptr);
    }
    int32_t getPresetBankCount() override { return 1; }
    IPresetBank* getPresetBank(int32_t index) override { return index == 0 ? bank.get() : nullptr; }
    IPtr<PPresetBank> bank = IPtr<PPresetBank>::adopt(new PPresetBank);
};

TEST(MidiTrack, ADeviceWithAPresetBankTakesThePresetInsteadOfProgramChanges)
{
    auto synth = IPtr<PresetInstrument>::adopt(new PresetInstrument);
    auto input = IPtr<MidiCapturePort>::adopt(new MidiCapturePort("In", synth.get()));
    auto track = IPtr<MMidiTrack>::adopt(new MMidiTrack);
    track->setOutputPort(input.get());
    track->setBank(300);
    track->setProgram(5);
    track->setPresetIndex(1);
    track->sendBankProgram();
    (void)track->getOutputPort()->dispatchDue(1e9);
    EXPECT_TRUE(input->events().empty()) << "no bank select, no program change";
    EXPECT_EQ(synth->bank->getCurrentIndex(*synth), 1);
    track->setOutputPort(nullptr);
}

TEST(MidiTrack, ChasedOutputHoldsThePedalBackAndSendsTheRestAtOnce)
{
    CapturedTrack out;
    out.track->setMidiChannel(0);
    auto chased = [](int32_t status, int32_t d1, int32_t d2) {
        auto event = IPtr<PMidiEvent>::adopt(new PMidiEvent(status, 0, d1, d2));
        event->setTime(2.0);
        event->setSliceMode(1);
        return event;
    };
    // Rendered for a chase, non-note events only update the channel state.
    out.track->queuePlaybackEvent(chased(PMidiEvent::kController, 64, 127).get());
    out.track->queuePlaybackEvent(chased(PMidiEvent::kController, 7, 90).get());
    std::vector<uint8_t> longSysex(33, 0x11);
    longSysex.front() = 0xF0;
    longSysex.back() = 0xF7;
    auto sysex = IPtr<PSysexEvent>::adopt(new PSysexEvent(longSysex, -1));
    sysex->setSliceMode(1);
    out.track->queuePlaybackEvent(sysex.get());
    EXPECT_EQ(out.track->countOutputQueue(), 0) << "a SysEx of 33 bytes is not chased";
    EXPECT_EQ(out.track->countQueued(), 0);

    out.track->queueChase(2.0);
    out.track->chaseOutput(2.0);
    const std::vector<Bytes> atOnce = out.sent();
    EXPECT_EQ(atOnce, (std::vector<Bytes>{{0xB0, 7, 90}})) << "every chased event but the pedal at once";
    ASSERT_EQ(out.track->countQueued(), 1) << "the pedal waits in the play queue";
    MEventQueueAccessor queue = out.track->accessQueue();
    auto* pedal = castTo<PMidiEvent>(queue.next());
    ASSERT_NE(pedal, nullptr);
    EXPECT_EQ(pedal->getData1(), 64);
}

TEST(MidiTrack, MutedBySoloFlushesNothingAndResetsWithoutAChannelOnAll)
{
    CapturedTrack out;
    auto note = IPtr<PMidiEvent>::adopt(new PMidiEvent(PMidiEvent::kNoteOn, 0, 60, 100));
    note->setTime(1.0);
    (void)out.track->applyMute(true);
    (void)out.sent();
    out.track->queuePlaybackEvent(note.get());
    EXPECT_EQ(out.track->countQueued(), 0) << "nothing joins the queue while muted";
    ASSERT_TRUE(out.track->queueEvent(note.get()));
    out.track->flushPlayQueue(MPlaySlice{});
    EXPECT_EQ(out.track->countQueued(), 0);
    EXPECT_TRUE(out.sent().empty());

    out.track->setMidiChannel(-1);
    out.track->sendResetMidi();
    std::vector<int32_t> channels(16, 0);
    for (const Bytes& b : out.sent())
        ++channels[b[0] & 0x0F];
    for (int32_t ch = 0; ch < 16; ++ch)
        EXPECT_GT(channels[static_cast<size_t>(ch)], 0) << "channel " << ch;
    out.track->setMidiChannel(4);
    out.track->sendResetMidi();
    for (const Bytes& b : out.sent())
        EXPECT_EQ(b[0] & 0x0F, 4);
}

} // namespace miditrack_test
