#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fattributesxmlarchive.h"
#include "foundation/archive/fintidattributelist.h"
#include "foundation/archive/fobjectarchive.h"
#include "foundation/object/cmidlinkedlist.h"
#include "foundation/object/fhostclasses.h"
#include "foundation/stream/fmemorystream.h"
#include "midi/events/midieventconversions.h"
#include "midi/events/midinotefold.h"
#include "midi/events/mmididatacommands.h"
#include "midi/events/mmidievent.h"
#include "midi/events/mmidinote.h"
#include "midi/events/mmidisysex.h"
#include "midi/events/pmidievent.h"
#include "midi/events/mscaleevent.h"
#include "project/mcontext.h"
#include "project/mmacrocommand.h"
#include "project/pprojectedit.h"

namespace midievents_test {

namespace {

constexpr uint32_t kTestKey = mFourCC('T', 'e', 's', 't');

// Every field a MIDI event stores, as one comparable text.
std::string describe(MMidiEvent& event)
{
    std::string text = std::string(event.getClassName()) + " start=" + std::to_string(event.getStart()) +
                       " ch=" + std::to_string(event.getChannel()) + " d1=" +
                       std::to_string(event.getData1()) + " d2=" + std::to_string(event.getData2()) +
                       " flags=" + std::to_string(event.getFlags());
    int64_t attribute = 0;
    if (event.getAttributes() && event.getAttributes()->getInt64(kTestKey, attribute))
        text += " attr=" + std::to_string(attribute);
    if (auto* note = castTo<MMidiNote>(&event)) {
        text += " d3=" + std::to_string(event.getData3()) + " len=" + std::to_string(note->getLength()) +
                " iso=" + std::to_string(note->getInitialStartOffset()) +
                " ilo=" + std::to_string(note->getInitialLengthOffset());
    }
    if (auto* chord = castTo<MChordEvent>(&event))
        text += " chord=" + std::to_string(chord->getChord());
    if (auto* scale = castTo<MScaleEvent>(&event))
        text += " root=" + std::to_string(scale->getScaleRoot()) + " mask=" + std::to_string(scale->getScaleMask());
    if (auto* sysex = castTo<MMidiSysex>(&event)) {
        text += " bytes=";
        for (int32_t i = 0; i < sysex->getSize(); ++i)
            text += std::to_string(sysex->getByte(i)) + ",";
    }
    return text;
}

const int32_t kAllStatuses[] = {MMidiEvent::kScaleStatus, MMidiEvent::kChordStatus, 144, 160, 176, 192, 208, 224, 240};

Orvantide::IPtr<MMidiEvent> randomEvent(std::mt19937& random, int32_t status)
{
    auto event = createMidiEventForStatus(status);
    std::uniform_int_distribution<int32_t> byte(0, 255);
    event->setStart(std::uniform_real_distribution<double>(0.0, 100000.0)(random));
    event->setChannel(byte(random) & 15);
    event->setData1(byte(random));
    event->setData2(byte(random));
    event->addFlags(static_cast<uint16_t>(byte(random) << 4 & event->typeFlags()));
    if (byte(random) & 1)
        event->attributes().setInt64(kTestKey, byte(random));
    // A scale event stores none of the note's own fields in the binary form.
    auto* note = castTo<MMidiNote>(event.get());
    if (note && !castTo<MScaleEvent>(event.get())) {
        note->setLength(std::uniform_real_distribution<double>(1.0, 2000.0)(random));
        note->setInitialOffsets(byte(random) - 128, byte(random));
        note->setData3(byte(random));
    }
    if (auto* chord = castTo<MChordEvent>(event.get()))
        chord->setChord(byte(random));
    if (auto* scale = castTo<MScaleEvent>(event.get())) {
        scale->setScaleRoot(byte(random) % 12);
        scale->setScaleMask(static_cast<int32_t>(0x80000000u | static_cast<uint32_t>(byte(random))));
    }
    if (auto* sysex = castTo<MMidiSysex>(event.get())) {
        std::vector<uint8_t> bytes{0xF0};
        for (int32_t i = byte(random) % 20; i > 0; --i)
            bytes.push_back(static_cast<uint8_t>(byte(random) & 0x7F));
        bytes.push_back(0xF7);
        EXPECT_TRUE(sysex->getChunk()->setData(bytes, 0));
    }
    return event;
}

Orvantide::IPtr<CmObject> binaryRoundTrip(CmObject* object, const char* className = MMidiEvent::kClassName)
{
    FMemoryStream stream;
    {
        FObjectArchive writer(&stream, true);
        if (!writer.writeObject(object))
            return {};
    }
    stream.rewind();
    FObjectArchive reader(&stream, false);
    auto read = reader.readObject(className);
    return reader.getError() == FObjectArchiveBase::kNoError ? read : Orvantide::IPtr<CmObject>();
}

// Through a project file's text form: the event as the one value of a tree.
Orvantide::IPtr<CmObject> xmlRoundTrip(CmObject* object)
{
    auto tree = Orvantide::IPtr<FAttributes>::adopt(new FAttributes);
    (void)tree->setPlainObject("v", object);
    auto stream = Orvantide::IPtr<FMemoryStream>::adopt(new FMemoryStream);
    {
        FAttributesXmlArchive writer(stream.get(), true);
        if (!writer.writeAttributes("Test", *tree))
            return {};
    }
    stream->rewind();
    auto back = Orvantide::IPtr<FAttributes>::adopt(new FAttributes);
    FAttributesXmlArchive reader(stream.get(), false);
    if (!reader.readAttributes("Test", *back))
        return {};
    return back->getObject("v");
}

// Through the binary attribute form: the tree holding the event, in an object archive.
Orvantide::IPtr<CmObject> binaryAttributesRoundTrip(CmObject* object)
{
    auto tree = Orvantide::IPtr<FAttributes>::adopt(new FAttributes);
    (void)tree->setPlainObject("v", object);
    auto back = castTo<FAttributes>(binaryRoundTrip(tree.get(), "FAttributes"));
    return back ? back->getObject("v") : Orvantide::IPtr<CmObject>();
}

// Hands the stream to the events and claims the stored versions of the two MIDI classes.
class MidiVersionArchive : public FObjectArchiveBase {
public:
    MidiVersionArchive(FStream* stream, bool writing, int16_t eventVersion, int16_t noteVersion)
        : FObjectArchiveBase(stream, writing), m_eventVersion(eventVersion), m_noteVersion(noteVersion)
    {
    }
    int16_t getClassVersion(const char* className) const override
    {
        if (cmClassNameEquals(className, MMidiEvent::kClassName))
            return m_eventVersion;
        return cmClassNameEquals(className, MMidiNote::kClassName) ? m_noteVersion : 0;
    }
    // The hand-made records hold no sizes to check.
    int64_t getBytesLeft() const override { return 1 << 20; }
    bool writeObject(CmObject*, bool) override { return false; }
    Orvantide::IPtr<CmObject> readObject(const char*, bool) override { return nullptr; }
    bool writeClassOnly(const CmClassInfo*) override { return false; }
    const CmClassInfo* readClassOnly() override { return nullptr; }

private:
    int16_t m_eventVersion;
    int16_t m_noteVersion;
};

Orvantide::FUnknown* asEdit(const Orvantide::IPtr<PProjectEdit>& edit)
{
    return static_cast<Orvantide::IProjectEdit2*>(edit.get());
}

} // namespace

TEST(MidiEventKinds, AnswerStatusValueAndCentre)
{
    struct Case {
        int32_t status;
        const char* className;
        int32_t data1, data2;
        int32_t value, maxValue;
        bool centred;
        const char* name;
    };
    const Case cases[] = {
        {144, "MMidiNote", 60, 100, 100, 127, false, "Note"},
        {160, "MMidiPolyPressure", 60, 30, 30, 127, false, "Poly Pressure"},
        {176, "MMidiController", 10, 0, 0, 127, true, "Controller"},
        {176, "MMidiController", 7, 100, 100, 127, false, "Controller"},
        {192, "MMidiProgramChange", 5, 99, 5, 127, false, "Program Change"},
        {208, "MMidiAfterTouch", 44, 99, 44, 127, false, "Aftertouch"},
        {224, "MMidiPitchBend", 0, 64, 8192, 16383, true, "Pitchbend"},
        {240, "MMidiSysex", 0, 9, 9, 127, false, "SysEx"},
        {112, "MChordEvent", 60, 90, 90, 127, false, "Chord Symbol"},
    };
    for (const Case& c : cases) {
        auto event = createMidiEventForStatus(c.status);
        ASSERT_TRUE(event) << c.status;
        event->setData1(c.data1);
        event->setData2(c.data2);
        EXPECT_STREQ(event->getClassName(), c.className);
        EXPECT_EQ(event->getStatus(), c.status == 128 ? 144 : c.status);
        EXPECT_EQ(event->getValue(), c.value) << c.className;
        EXPECT_EQ(event->getMaxValue(), c.maxValue);
        EXPECT_EQ(event->isCentered(), c.centred) << c.className << " " << c.data1;
        EXPECT_STREQ(event->getName(), c.name);
        EXPECT_FLOAT_EQ(event->getNormalizedValue(), static_cast<float>(c.value / double(c.maxValue)));
        EXPECT_TRUE(event->isA("MMidiEvent"));
        EXPECT_EQ(event->getFlags() & MEvent::kSubclassFlag, MEvent::kSubclassFlag);
    }
    MMidiPitchBend bend;
    bend.setValue(8192);
    EXPECT_EQ(bend.getData1(), 0);
    EXPECT_EQ(bend.getData2(), 64);
    EXPECT_EQ(bend.getCenterValue(), 8192);
    EXPECT_EQ(bend.getSignedValue(), 0);
    bend.setValue(16383);
    EXPECT_EQ(bend.getData1(), 127);
    EXPECT_EQ(bend.getData2(), 127);
    MMidiController pan(10, 0);
    EXPECT_EQ(pan.getSignedValue(), -64);
    MMidiController volume(7, 0);
    volume.setChannel(16);
    volume.setChannel(-1);
    EXPECT_EQ(volume.getChannel(), 0);
    volume.setChannel(15);
    EXPECT_EQ(volume.getChannel(), 15);
    MMidiNote note(61, 80);
    EXPECT_EQ(note.getData3(), 64);
    EXPECT_TRUE(note.isA("MMidiNote"));
    MChordEvent chord;
    EXPECT_TRUE(chord.isA("MMidiNote"));
}

TEST(MidiEventKinds, WalkToTheNextOfTheirKind)
{
    auto cc7a = Orvantide::IPtr<MMidiEvent>::adopt(new MMidiController(7, 10));
    auto cc1 = Orvantide::IPtr<MMidiEvent>::adopt(new MMidiController(1, 20));
    auto note = Orvantide::IPtr<MMidiEvent>::adopt(new MMidiNote(60, 100));
    auto cc7b = Orvantide::IPtr<MMidiEvent>::adopt(new MMidiController(7, 30));
    auto bend = Orvantide::IPtr<MMidiEvent>::adopt(new MMidiPitchBend(0, 64));
    cc7a->setStart(0);
    cc1->setStart(10);
    note->setStart(15);
    note->setLength(5);
    cc7b->setStart(40);
    bend->setStart(50);
    CmIDLinkedList list;
    for (MMidiEvent* event : {cc7a.get(), cc1.get(), note.get(), cc7b.get(), bend.get()})
        ASSERT_TRUE(list.appendLink(event));
    EXPECT_EQ(cc7a->nextOfKind(), cc7b.get());
    EXPECT_EQ(cc7b->previousOfKind(), cc7a.get());
    EXPECT_EQ(cc1->nextOfKind(), nullptr);
    EXPECT_DOUBLE_EQ(cc7a->getLength(), 40.0);
    EXPECT_DOUBLE_EQ(cc1->getLength(), 2147483647.0);
    EXPECT_DOUBLE_EQ(note->getLength(), 5.0);
    EXPECT_EQ(bend->previousOfKind(), nullptr);
    EXPECT_EQ(cc1->compare(cc7a.get()), 1);
    EXPECT_EQ(cc7a->compare(note.get()), -1);
    list.removeAll();
}

TEST(MidiEventKinds, NotesKeepTheirRecordedOrigin)
{
    MMidiNote note(60, 100);
    note.setStart(100);
    note.setLength(50);
    note.moveStartKeepingOrigin(90);
    note.resizeKeepingOrigin(60);
    EXPECT_DOUBLE_EQ(note.getInitialStartOffset(), 10.0);
    EXPECT_DOUBLE_EQ(note.getInitialLengthOffset(), -10.0);
    EXPECT_DOUBLE_EQ(note.getEndTime(), 10.0);
    note.setStart(80);
    note.setLength(20);
    EXPECT_EQ(note.getInitialStartOffset(), 0.0);
    EXPECT_EQ(note.getInitialLengthOffset(), 0.0);
}

TEST(MidiEventForms, RoundTripRandomEventsOfEveryKind)
{
    std::mt19937 random(74);
    for (int32_t round = 0; round < 20; ++round) {
        for (const int32_t status : kAllStatuses) {
            auto event = randomEvent(random, status);
            const std::string expected = describe(*event);

            auto binary = castTo<MMidiEvent>(binaryRoundTrip(event.get()));
            ASSERT_TRUE(binary) << expected;
            EXPECT_EQ(describe(*binary), expected);

            FAttributes attributes;
            ASSERT_TRUE(event->storeAttributes(attributes));
            auto restored = createMidiEventForStatus(status);
            ASSERT_TRUE(restored->restoreAttributes(attributes)) << expected;
            EXPECT_EQ(describe(*restored), expected);

            auto text = castTo<MMidiEvent>(xmlRoundTrip(event.get()));
            ASSERT_TRUE(text) << expected;
            EXPECT_EQ(describe(*text), expected);

            auto binaryAttributes = castTo<MMidiEvent>(binaryAttributesRoundTrip(event.get()));
            ASSERT_TRUE(binaryAttributes) << expected;
            EXPECT_EQ(describe(*binaryAttributes), expected);
        }
    }
}

TEST(MidiEventForms, WriteKeysOnlyAwayFromTheirDefaults)
{
    MMidiNote quiet(0, 0);
    quiet.setData3(0);
    quiet.setStart(0);
    FAttributes attributes;
    ASSERT_TRUE(quiet.storeAttributes(attributes));
    for (const char* key : {"Channel", "Data1", "Data2", "Data3", "Initial Startoffset", "Initial Lengthoffset"})
        EXPECT_FALSE(attributes.contains(key)) << key;
    EXPECT_TRUE(attributes.contains("Start"));
    EXPECT_TRUE(attributes.contains("Length"));

    // A key that is missing leaves the field as it was.
    MMidiNote kept(60, 100);
    kept.setData3(33);
    ASSERT_TRUE(kept.restoreAttributes(attributes));
    EXPECT_EQ(kept.getData3(), 33);
    EXPECT_EQ(kept.getData1(), 60);

    MMidiNote loud(60, 100);
    FAttributes written;
    ASSERT_TRUE(loud.storeAttributes(written));
    int64_t data3 = 0;
    ASSERT_TRUE(written.getInt64("Data3", data3));
    EXPECT_EQ(data3, 64);

    MChordEvent chord;
    FAttributes chordKeys;
    ASSERT_TRUE(chord.storeAttributes(chordKeys));
    EXPECT_FALSE(chordKeys.contains("Chord"));
}

TEST(MidiEventForms, ReadOlderClassVersions)
{
    MMidiNote note(61, 99);
    note.setStart(480);
    note.setChannel(3);
    note.setLength(120);
    note.setData3(40);
    note.addFlags(MEvent::kMuted);
    FMemoryStream newest;
    {
        MidiVersionArchive writer(&newest, true, 2, 1);
        ASSERT_TRUE(note.writeObject(writer));
    }
    const auto* bytes = newest.getData();
    const int64_t size = newest.getSize();
    // Base: start 8, three bytes, flags 2, an empty attribute list 4; note: three doubles, data3.
    struct Case {
        int16_t eventVersion, noteVersion;
        int64_t cut; // bytes left out of the newest form
        uint16_t flagsAfter;
        int32_t data3After;
    };
    const uint16_t before = static_cast<uint16_t>(MEvent::kSubclassFlag | MEvent::kHidden);
    const uint16_t muted = MEvent::kMuted;
    const std::vector<Case> cases = {
        {0, 0, 6 + 1, before, 64},
        {1, 0, 4 + 1, static_cast<uint16_t>(before | muted), 64},
        {2, 0, 1, static_cast<uint16_t>(before | muted), 64},
        {2, 1, 0, static_cast<uint16_t>(before | muted), 40},
    };
    const int64_t baseEnd = 8 + 3 + 2 + 4;
    for (const Case& c : cases) {
        // The older forms lack the tail of the base part and (note version 0) data3.
        std::vector<uint8_t> old(bytes, bytes + baseEnd);
        old.resize(static_cast<size_t>(baseEnd - (c.eventVersion == 0 ? 6 : c.eventVersion == 1 ? 4 : 0)));
        old.insert(old.end(), bytes + baseEnd, bytes + size - (c.noteVersion == 0 ? 1 : 0));
        ASSERT_EQ(static_cast<int64_t>(old.size()), size - c.cut);
        FMemoryStream stream;
        ASSERT_EQ(stream.write(old.data(), static_cast<int64_t>(old.size())), static_cast<int64_t>(old.size()));
        stream.rewind();
        MidiVersionArchive reader(&stream, false, c.eventVersion, c.noteVersion);
        MMidiNote read(0, 0);
        read.addFlags(MEvent::kHidden);
        ASSERT_TRUE(read.readObject(reader)) << c.eventVersion;
        EXPECT_EQ(stream.tell(), static_cast<int64_t>(old.size())) << "every byte of the older form is read";
        EXPECT_EQ(read.getFlags(), c.flagsAfter) << c.eventVersion;
        EXPECT_EQ(read.getData3(), c.data3After);
        EXPECT_EQ(read.getData1(), 61);
        EXPECT_EQ(read.getChannel(), 3);
        EXPECT_DOUBLE_EQ(read.getLength(), 120.0);
    }
}

TEST(MidiEventForms, RefuseEveryTruncation)
{
    MMidiSysex sysex(std::vector<uint8_t>{0xF0, 0x43, 0x10, 0xF7}, 0);
    sysex.setStart(12);
    FMemoryStream whole;
    {
        FObjectArchive writer(&whole, true);
        ASSERT_TRUE(writer.writeObject(&sysex));
    }
    for (int64_t cut = 0; cut < whole.getSize(); ++cut) {
        FMemoryStream stream;
        ASSERT_EQ(stream.write(whole.getData(), cut), cut);
        stream.rewind();
        FObjectArchive reader(&stream, false);
        auto read = reader.readObject(MMidiEvent::kClassName);
        EXPECT_TRUE(!read || reader.getError() != FObjectArchiveBase::kNoError) << "cut at " << cut;
    }
}

TEST(MidiEventFactory, CreatesTheKindOfAStatus)
{
    const std::vector<std::pair<int32_t, const char*>> cases = {
        {22, "MScaleEvent"},       {112, "MChordEvent"},     {128, "MMidiNote"},        {144, "MMidiNote"},
        {160, "MMidiPolyPressure"}, {176, "MMidiController"}, {192, "MMidiProgramChange"}, {208, "MMidiAfterTouch"},
        {224, "MMidiPitchBend"},   {240, "MMidiSysex"},      {241, nullptr},            {0, nullptr},
        {96, nullptr},             {145, nullptr},           {-1, nullptr},
    };
    for (const auto& [status, className] : cases) {
        auto event = createMidiEventForStatus(status);
        if (!className) {
            EXPECT_FALSE(event) << status;
            continue;
        }
        ASSERT_TRUE(event) << status;
        EXPECT_STREQ(event->getClassName(), className);
        EXPECT_EQ(event->getData1(), 0);
        EXPECT_EQ(event->getData2(), 0);
        EXPECT_EQ(event->getStart(), -1.0);
    }
    auto sysex = castTo<MMidiSysex>(createMidiEventForStatus(240));
    ASSERT_TRUE(sysex && sysex->getChunk());
    EXPECT_EQ(sysex->getChunk()->getByteCount(), 0);
    EXPECT_EQ(sysex->getChannel(), 240);
}

TEST(MidiEventFactory, ConvertsToAndFromPortEvents)
{
    MMidiNote note(64, 90);
    note.setChannel(5);
    note.setStart(1.5);
    note.setLength(0.25);
    note.setData3(33);
    auto port = midiEventToPortEvent(note);
    EXPECT_EQ(port->getType(), 144);
    EXPECT_EQ(port->getChannel(), 5);
    EXPECT_EQ(port->getData1(), 64);
    EXPECT_EQ(port->getData2(), 90);
    EXPECT_EQ(port->getData3(), 33);
    EXPECT_EQ(port->getTime(), 1.5);
    EXPECT_EQ(port->getLength(), 0.25);
    EXPECT_TRUE(port->getFlags() & PMidiEvent::kMidiMessage);

    auto back = portEventToMidiEvent(*port);
    ASSERT_TRUE(back);
    EXPECT_EQ(describe(*back), describe(note));

    MMidiController controller(7, 100);
    controller.setStart(2.0);
    auto controlPort = midiEventToPortEvent(controller);
    EXPECT_EQ(controlPort->getType(), 176);
    EXPECT_EQ(controlPort->getLength(), 0.0) << "only notes carry a length";

    PMidiEvent noteOff(0x82, 61, 64);
    noteOff.setTime(3.0);
    auto recorded = castTo<MMidiNote>(portEventToMidiEvent(noteOff));
    ASSERT_TRUE(recorded);
    EXPECT_EQ(recorded->getData1(), 61);
    EXPECT_EQ(recorded->getData2(), 0) << "a recorded note-off is a note of velocity 0";
    EXPECT_EQ(recorded->getChannel(), 2);
    EXPECT_EQ(recorded->getStart(), 3.0);

    const std::vector<uint8_t> bytes = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
    MMidiSysex sysex(bytes, 0);
    sysex.setStart(4.0);
    auto sysexPort = castTo<PSysexEvent>(midiEventToPortEvent(sysex));
    ASSERT_TRUE(sysexPort);
    EXPECT_EQ(sysexPort->getChunk(), sysex.getChunk()) << "playback shares the bytes";
    EXPECT_EQ(sysexPort->getTime(), 4.0);
    auto copied = castTo<MMidiSysex>(portEventToMidiEvent(*sysexPort));
    ASSERT_TRUE(copied);
    EXPECT_NE(copied->getChunk(), sysex.getChunk()) << "recording copies them";
    EXPECT_EQ(describe(*copied), describe(sysex));

    EXPECT_FALSE(portEventToMidiEvent(PMidiEvent(PMidiEvent::kTimingClock, 0, 0)));
}

TEST(MidiEventInterface, RefusesOutOfRangeValuesAndEditsUndoably)
{
    auto event = Orvantide::IPtr<MMidiEvent>::adopt(new MMidiController(7, 100));
    Orvantide::IMidiEvent* face = nullptr;
    ASSERT_EQ(event->queryInterface(Orvantide::IMidiEvent::iid, reinterpret_cast<void**>(&face)), Orvantide::kResultOk);
    ASSERT_TRUE(face);
    struct Case {
        int32_t which; // 0 channel, 1..3 data
        int32_t value;
        bool accepted;
    };
    const Case cases[] = {{0, 16, false}, {0, -1, false}, {0, 15, true}, {1, 128, false}, {1, 255, false},
                          {1, -1, false}, {2, 200, false}, {3, 128, false}, {2, 127, true}, {3, 0, true}};
    for (const Case& c : cases) {
        const std::string before = describe(*event);
        Orvantide::tresult result = Orvantide::kResultFailed;
        switch (c.which) {
        case 0: result = face->setChannel(nullptr, c.value, nullptr); break;
        case 1: result = face->setData1(nullptr, c.value, nullptr); break;
        case 2: result = face->setData2(nullptr, c.value, nullptr); break;
        default: result = face->setData3(nullptr, c.value, nullptr); break;
        }
        if (c.accepted) {
            EXPECT_EQ(result, Orvantide::kResultOk);
        } else {
            EXPECT_EQ(result, Orvantide::kInvalidArgument) << c.which << " " << c.value;
            EXPECT_EQ(describe(*event), before);
        }
    }
    EXPECT_EQ(face->getChannel(), 15);
    EXPECT_EQ(face->getData2(), 127);

    auto edit = Orvantide::IPtr<PProjectEdit>::adopt(new PProjectEdit);
    ASSERT_EQ(edit->setMode(PProjectEdit::kExecuteAndCollect), Orvantide::kResultOk);
    EXPECT_EQ(face->setData2(nullptr, 5, asEdit(edit)), Orvantide::kInvalidArgument) << "an undoable edit needs a context";
    EXPECT_EQ(event->getData2(), 127);
    auto context = Orvantide::IPtr<MContext>::adopt(new MContext(nullptr));
    ASSERT_EQ(face->setData2(context.get(), 5, asEdit(edit)), Orvantide::kResultOk);
    EXPECT_EQ(event->getData2(), 5);
    MMacroCommand* macro = edit->getMacro(false);
    ASSERT_TRUE(macro);
    ASSERT_EQ(macro->count(), 1);
    EXPECT_TRUE(macro->at(0)->isA("MMidiData2Command"));
    macro->undo();
    EXPECT_EQ(event->getData2(), 127);

    auto collecting = Orvantide::IPtr<PProjectEdit>::adopt(new PProjectEdit);
    ASSERT_EQ(face->setChannel(context.get(), 2, asEdit(collecting)), Orvantide::kResultOk);
    EXPECT_EQ(event->getChannel(), 15) << "collected, not yet run";
    collecting->getMacro(false)->execute();
    EXPECT_EQ(event->getChannel(), 2);
    face->release();
}

TEST(MidiEventInterface, ComponentsCreateKindsByClassIdentifier)
{
    runStartupFunctions();
    const FUID controller(0x4D43746C, 0x72A1B2C3, 0x9E8F7061, 0x52433003);
    Orvantide::FUnknown* made = createHostClassObject(controller.data());
    ASSERT_TRUE(made);
    auto* face = static_cast<Orvantide::IMidiEvent*>(made);
    EXPECT_EQ(face->getStatus(), 176);
    face->release();
    const FUID sysexId(0x4D537973, 0x78A1B2C3, 0x9E8F7061, 0x52433007);
    auto* sysex = static_cast<Orvantide::IMidiSysex*>(createHostClassObject(sysexId.data()));
    ASSERT_TRUE(sysex);
    EXPECT_TRUE(sysex->appendByte(0xF0));
    EXPECT_EQ(sysex->getSize(), 1);
    sysex->release();
}

TEST(MidiNoteFold, KeepsThePitchClassWithinRange)
{
    for (int32_t note = -300; note <= 400; ++note) {
        const int32_t folded = foldMidiNote(note);
        ASSERT_GE(folded, 0) << note;
        ASSERT_LE(folded, 127) << note;
        EXPECT_EQ(((folded % 12) + 12) % 12, ((note % 12) + 12) % 12) << note;
        if (note >= 0 && note <= 127)
            EXPECT_EQ(folded, note);
        else if (note > 127)
            EXPECT_GE(folded, 116);
        else
            EXPECT_LE(folded, 11);
    }
    EXPECT_EQ(foldMidiNote(120 + 12), 120);
    EXPECT_EQ(foldMidiNote(-1), 11);
}

} // namespace midievents_test
