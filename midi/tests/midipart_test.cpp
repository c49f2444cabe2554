#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchive.h"
#include "foundation/stream/fmemorystream.h"
#include "midi/channel/midichannelstate.h"
#include "midi/setup/pmidisetup.h"
#include "midi/events/mmidievent.h"
#include "midi/events/mmidinote.h"
#include "midi/parts/mgridquantize.h"
#include "midi/parts/mmidieditmethods.h"
#include "midi/parts/mmidipart.h"
#include "project/maccessor.h"
#include "project/mcontext.h"
#include "project/mlistnode.h"
#include "project/mmacrocommand.h"
#include "project/mtrackevent.h"
#include "project/mtransfertrack.h"
#include "project/pprojectedit.h"
#include "midi/tests/archivebytes.h"

namespace midipart_test {

namespace {

using Orvantide::IPtr;

IPtr<MMidiPartEvent> newPart(const char* name = "Verse")
{
    return IPtr<MMidiPartEvent>::adopt(new MMidiPartEvent(name, TTimeDomain()));
}

// Inserts the event into the part's content (which adopts it) and answers it.
template <typename Event> Event* put(MMidiPartEvent& part, Event* event, double start, int32_t channel = 0)
{
    event->setStart(start);
    event->setChannel(channel);
    EXPECT_TRUE(part.getNode()->insert(event));
    return event;
}

std::vector<MMidiEvent*> eventsOf(MDataNode* node)
{
    std::vector<MMidiEvent*> events;
    IPtr<MAccessor> walk = node->newAccessor(MLockMode::kRead);
    walk->first();
    while (MEvent* event = walk->next())
        if (auto* midi = castTo<MMidiEvent>(event))
            events.push_back(midi);
    return events;
}

using miditestsupport::bytesOf;

IPtr<CmObject> readBytes(const std::vector<uint8_t>& bytes, const char* className, int32_t* error = nullptr)
{
    FMemoryStream stream;
    EXPECT_EQ(stream.write(bytes.data(), static_cast<int64_t>(bytes.size())),
              static_cast<int64_t>(bytes.size()));
    stream.seek(0, FEndianStream::kSeekSet);
    FObjectArchive archive(&stream, false);
    IPtr<CmObject> object = archive.readObject(className);
    if (error)
        *error = archive.getError();
    return object;
}

// The offset of the int16 class version that follows a class name in an archive.
size_t versionOffsetOf(const std::vector<uint8_t>& bytes, const char* name)
{
    const size_t length = std::strlen(name);
    for (size_t i = 0; i + length + 2 <= bytes.size(); ++i)
        if (std::memcmp(bytes.data() + i, name, length) == 0 && bytes[i + length] == 0)
            return i + length + 1;
    return 0;
}

// The node's own form after its class record, as a part's reader meets it.
std::vector<uint8_t> nodeBytesOf(MMidiPart& node)
{
    FMemoryStream stream;
    {
        FObjectArchive archive(&stream, true);
        EXPECT_TRUE(archive.writeClassOnly(MMidiPart::ownClassInfo()));
        EXPECT_TRUE(node.writeObject(archive));
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(stream.getSize()));
    stream.seek(0, FEndianStream::kSeekSet);
    EXPECT_EQ(stream.read(bytes.data(), static_cast<int64_t>(bytes.size())),
              static_cast<int64_t>(bytes.size()));
    return bytes;
}

bool readNodeBytes(const std::vector<uint8_t>& bytes, MMidiPart& node, int32_t& error)
{
    FMemoryStream stream;
    EXPECT_EQ(stream.write(bytes.data(), static_cast<int64_t>(bytes.size())),
              static_cast<int64_t>(bytes.size()));
    stream.seek(0, FEndianStream::kSeekSet);
    FObjectArchive archive(&stream, false);
    EXPECT_NE(archive.readClassOnly(), nullptr);
    const bool ok = node.readObject(archive);
    error = archive.getError();
    return ok;
}

struct SetupScope {
    SetupScope() { PMidiSetup::instance().reset(); }
    ~SetupScope() { PMidiSetup::instance().reset(); }
};

} // namespace

TEST(MidiPartControllers, TheTableCoversTheOffsetThroughTheEndInclusive)
{
    auto part = newPart();
    part->setOffset(100.0);
    put(*part, new MMidiController(7, 10), 99.0);   // before the offset
    put(*part, new MMidiController(7, 20), 100.0);  // at the offset
    put(*part, new MMidiController(1, 30), 300.0);  // at offset + length
    put(*part, new MMidiController(1, 40), 301.0);  // a tick later
    put(*part, new MMidiController(121, 0), 150.0); // a channel-mode message
    put(*part, new MMidiController(11, 90), 200.0, 3);
    // Data bytes above 127 never come from MIDI: such events are ignored.
    put(*part, new MMidiController(7, 0), 160.0)->setData2(200);
    put(*part, new MMidiController(0, 0), 170.0)->setData1(200);
    part->setLength(200.0);

    EXPECT_EQ(part->getControllerValue(0, 7), 20);
    EXPECT_EQ(part->getControllerValue(0, 1), 30);
    EXPECT_EQ(part->getControllerValue(0, 121), -1);
    EXPECT_EQ(part->getControllerValue(3, 11), 90);
    EXPECT_TRUE(part->hasControllerValues(0));
    EXPECT_TRUE(part->hasControllerValues(3));
    EXPECT_FALSE(part->hasControllerValues(1));
    EXPECT_EQ(part->getControllerValue(16, 7), -1);
}

TEST(MidiPartControllers, ARecordingPartKeepsItsTableUnlessForced)
{
    auto part = newPart();
    put(*part, new MMidiController(7, 20), 0.0);
    part->setLength(100.0);
    ASSERT_EQ(part->getControllerValue(0, 7), 20);
    part->addFlags(MEvent::kRecord);
    put(*part, new MMidiController(7, 50), 10.0);
    part->rebuildControllerValues(false);
    EXPECT_EQ(part->getControllerValue(0, 7), 20);
    part->rebuildControllerValues(true);
    EXPECT_EQ(part->getControllerValue(0, 7), 50);
}

TEST(MidiPartControllers, TheTableFollowsChangesOfTheSharedContent)
{
    auto part = newPart();
    part->setLength(100.0);
    auto shared = castTo<MMidiPartEvent>(IPtr<CmObject>(static_cast<const MEvent*>(part.get())->clone(2)));
    ASSERT_TRUE(shared);
    MEvent* added = put(*part, new MMidiController(7, 5), 10.0);
    EXPECT_EQ(part->getControllerValue(0, 7), -1);
    // As an edit command leaves the node: the change included, then committed.
    part->getNode()->includeEvent(added, true);
    part->getNode()->commitChanges();
    EXPECT_EQ(part->getControllerValue(0, 7), 5);
    EXPECT_EQ(shared->getControllerValue(0, 7), 5);
}

TEST(MidiPartControllers, HeldValuesAreChasedUnlessTheFilterSaysNo)
{
    SetupScope setup;
    auto part = newPart();
    put(*part, new MMidiController(7, 20), 0.0, 2);
    put(*part, new MMidiController(10, 0), 1.0, 2);
    part->setLength(10.0);
    MidiChannelStates states;
    part->emitControllerValues(states);
    EXPECT_EQ(states.channel(2).controllerValue[7], 20);
    EXPECT_EQ(states.channel(2).controllerValue[10], 0);
    EXPECT_EQ(states.channel(2).controllerValue[11], MidiChannelState::kNone);
    EXPECT_EQ(states.channel(0).active, 0);

    PMidiSetup::instance().setChaseOptions(PMidiSetup::kChaseProgramsOnly);
    MidiChannelStates programsOnly;
    part->emitControllerValues(programsOnly);
    EXPECT_EQ(programsOnly.channel(2).controllerValue[7], MidiChannelState::kNone);
}

TEST(MidiPartCopies, SharedCopiesShareTheContentAndFullCopiesDoNot)
{
    auto part = newPart();
    put(*part, new MMidiNote(60, 100), 0.0);
    part->setPriority(3);
    part->setTransposeValue(5);
    part->setVelocityValue(-7);
    part->setRootKey(2);
    part->setTransposeLocked(true);
    part->getQuantize()->setGrid(3);
    struct Case {
        int32_t mode;
        bool shared;
        int32_t children;
    };
    for (const Case& c : {Case{0, false, 1}, Case{1, false, 0}, Case{2, true, 1}}) {
        auto copy =
            castTo<MMidiPartEvent>(IPtr<CmObject>(static_cast<const MEvent*>(part.get())->clone(c.mode)));
        ASSERT_TRUE(copy) << c.mode;
        ASSERT_NE(copy->getNode(), nullptr);
        EXPECT_EQ(copy->getNode() == part->getNode(), c.shared) << c.mode;
        EXPECT_EQ(copy->getNode()->getCount(), c.children) << c.mode;
        EXPECT_STREQ(copy->getNode()->getName().getText(), "Verse");
        EXPECT_TRUE(copy->getNode()->isA(MMidiPart::kClassName));
        if (c.mode == 1)
            continue;
        EXPECT_EQ(copy->getZOrder(), 3);
        EXPECT_EQ(copy->getTranspose(), 5);
        EXPECT_EQ(copy->getVelocity(), -7);
        EXPECT_EQ(copy->getRootKey(), 2);
        EXPECT_TRUE(copy->isTransposeLocked());
        ASSERT_NE(copy->getQuantize(), part->getQuantize());
        EXPECT_EQ(copy->getQuantize()->getGrid(), 3);
    }
}

TEST(MidiPartKeys, RootKeyLockAndTempoAreKeyedAttributes)
{
    MMidiPartEvent part;
    EXPECT_EQ(part.getRootKey(), -1);
    part.setRootKey(4);
    EXPECT_EQ(part.getRootKey(), 4);
    part.setRootKey(-1);
    EXPECT_FALSE(part.getAttributes()->hasKey(MMidiPartEvent::kRootKeyKey));
    part.setTransposeLocked(true);
    EXPECT_TRUE(part.isTransposeLocked());
    part.setTransposeLocked(false);
    EXPECT_FALSE(part.isTransposeLocked());
    double tempo = 0.0;
    EXPECT_FALSE(part.getMusicalTempo(tempo));
    part.setMusicalTempo(96.5);
    ASSERT_TRUE(part.getMusicalTempo(tempo));
    EXPECT_EQ(tempo, 96.5);
    EXPECT_TRUE(part.answersType("MIDI"));
    EXPECT_FALSE(part.answersType("audio"));
}

TEST(MidiPartArchive, TheBinaryFormKeepsEventsAndParameters)
{
    auto part = newPart();
    put(*part, new MMidiNote(60, 100), 0.0, 2)->setLength(240.0);
    put(*part, new MMidiController(7, 99), 10.0, 1);
    put(*part, new MMidiPitchBend(0, 64), 20.0);
    // An event another holder references goes as a general object.
    auto* shared = put(*part, new MMidiProgramChange(5), 30.0);
    shared->addReference();
    part->setLength(480.0);
    part->setPriority(6);
    part->setTransposeValue(-12);
    part->setVelocityValue(9);

    const std::vector<uint8_t> bytes = bytesOf(part.get());
    shared->releaseReference();
    auto back = castTo<MMidiPartEvent>(readBytes(bytes, MMidiPartEvent::kClassName));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->getZOrder(), 6);
    EXPECT_EQ(back->getTranspose(), -12);
    EXPECT_EQ(back->getVelocity(), 9);
    EXPECT_TRUE(back->adoptsDomain());
    // Placed on a track, its content takes the track's domain, once.
    auto track = IPtr<MListNode>::adopt(new MListNode("Track"));
    const TTimeDomain samples(TTimeDomain::kSamples, 48000.0);
    track->setDomain(samples);
    back->addReference();
    ASSERT_TRUE(track->insert(back.get()));
    EXPECT_FALSE(back->adoptsDomain());
    EXPECT_EQ(back->getNode()->getDomain(), samples);
    ASSERT_TRUE(back->getNode() && back->getNode()->isA(MMidiPart::kClassName));
    const std::vector<MMidiEvent*> events = eventsOf(back->getNode());
    ASSERT_EQ(events.size(), 4u);
    const int32_t statuses[] = {144, 176, 224, 192};
    for (size_t i = 0; i < events.size(); ++i)
        EXPECT_EQ(events[i]->getMidiStatus(), statuses[i]);
    EXPECT_EQ(events[0]->getChannel(), 2);
    EXPECT_EQ(events[0]->getLength(), 240.0);
    EXPECT_EQ(events[1]->getData2(), 99);
    EXPECT_EQ(events[2]->getValue(), 8192);
    EXPECT_EQ(events[3]->getData1(), 5);
    EXPECT_EQ(back->getControllerValue(1, 7), 99);
}

TEST(MidiPartArchive, EventClassRecordsAreWrittenOncePerArchive)
{
    auto first = newPart();
    put(*first, new MMidiController(7, 1), 0.0);
    auto second = newPart();
    put(*second, new MMidiNote(60, 1), 0.0);
    FMemoryStream stream;
    {
        FObjectArchive archive(&stream, true);
        ASSERT_TRUE(archive.writeObject(first.get()));
        ASSERT_TRUE(archive.writeObject(second.get()));
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(stream.getSize()));
    stream.seek(0, FEndianStream::kSeekSet);
    ASSERT_EQ(stream.read(bytes.data(), static_cast<int64_t>(bytes.size())),
              static_cast<int64_t>(bytes.size()));
    const std::string text(bytes.begin(), bytes.end());
    size_t count = 0;
    for (size_t at = text.find("MMidiPitchBend"); at != std::string::npos;
         at = text.find("MMidiPitchBend", at + 1))
        ++count;
    EXPECT_EQ(count, 1u);

    stream.seek(0, FEndianStream::kSeekSet);
    FObjectArchive reader(&stream, false);
    auto backFirst = castTo<MMidiPartEvent>(reader.readObject(MMidiPartEvent::kClassName));
    auto backSecond = castTo<MMidiPartEvent>(reader.readObject(MMidiPartEvent::kClassName));
    ASSERT_TRUE(backFirst && backSecond);
    ASSERT_EQ(eventsOf(backSecond->getNode()).size(), 1u);
    EXPECT_EQ(eventsOf(backSecond->getNode())[0]->getMidiStatus(), 144);
}

TEST(MidiPartArchive, OlderVersionsReadFewerFields)
{
    auto part = newPart();
    part->setPriority(4);
    part->setTransposeValue(7);
    part->setVelocityValue(11);
    const std::vector<uint8_t> written = bytesOf(part.get());
    const size_t at = versionOffsetOf(written, MMidiPartEvent::kClassName);
    ASSERT_NE(at, 0u);
    struct Case {
        uint8_t version;
        int16_t transpose;
        int16_t velocity;
    };
    for (const Case& c : {Case{0, 0, 0}, Case{1, 7, 0}, Case{2, 7, 11}}) {
        std::vector<uint8_t> bytes = written;
        // The stored version is 2 in either byte order; only one byte of it is not zero.
        ASSERT_EQ(bytes[at] + bytes[at + 1], 2);
        (bytes[at] == 2 ? bytes[at] : bytes[at + 1]) = c.version;
        auto back = castTo<MMidiPartEvent>(readBytes(bytes, MMidiPartEvent::kClassName));
        ASSERT_TRUE(back) << int(c.version);
        if (c.version == 2) {
            EXPECT_EQ(bytesOf(back.get()), written); // what was read writes the same bytes
        }
        EXPECT_EQ(back->getZOrder(), 4);
        EXPECT_EQ(back->getTranspose(), c.transpose) << int(c.version);
        EXPECT_EQ(back->getVelocity(), c.velocity) << int(c.version);
    }
}

TEST(MidiPartArchive, AnUnknownStatusEndsTheReadKeepingEarlierEvents)
{
    auto part = newPart();
    put(*part, new MMidiController(7, 1), 0.0);
    put(*part, new MMidiController(7, 2), 1.0);
    put(*part, new MMidiController(7, 3), 2.0);
    std::vector<uint8_t> bytes = nodeBytesOf(*castTo<MMidiPart>(part->getNode()));
    // The last 0xB0 is the third event's kind byte: nothing after it holds that byte.
    size_t kind = 0;
    for (size_t i = 0; i < bytes.size(); ++i)
        if (bytes[i] == 0xB0)
            kind = i;
    ASSERT_NE(kind, 0u);
    bytes[kind] = 0xF5;
    MMidiPart back;
    int32_t error = 0;
    EXPECT_FALSE(readNodeBytes(bytes, back, error));
    EXPECT_EQ(error, FObjectArchiveBase::kRecordError);
    const auto events = eventsOf(&back);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1]->getData2(), 2);
}

TEST(MidiPartArchive, AHugeEventCountOnAShortStreamIsRefused)
{
    auto part = newPart();
    put(*part, new MMidiController(7, 1), 0.0);
    std::vector<uint8_t> bytes = nodeBytesOf(*castTo<MMidiPart>(part->getNode()));
    // The count 1 stands right before the record-count byte 7.
    size_t at = 0;
    for (size_t i = 4; i < bytes.size() && at == 0; ++i)
        if (bytes[i] == 7 && bytes[i - 1] + bytes[i - 2] + bytes[i - 3] + bytes[i - 4] == 1)
            at = i - 4;
    ASSERT_NE(at, 0u);
    for (int32_t value : {0x7F, 0x80}) {
        std::vector<uint8_t> changed = bytes;
        (changed[at] == 1 ? changed[at + 3] : changed[at]) = static_cast<uint8_t>(value);
        MMidiPart back;
        int32_t error = 0;
        EXPECT_FALSE(readNodeBytes(changed, back, error)) << value;
        EXPECT_EQ(error, FObjectArchiveBase::kRecordError) << value;
        EXPECT_EQ(back.getCount(), 0) << value;
    }
}

TEST(MidiPartAttributes, DefaultsAreLeftOutAndReadBack)
{
    MMidiPartEvent fresh;
    auto attributes = IPtr<FAttributes>::adopt(new FAttributes);
    ASSERT_TRUE(fresh.storeAttributes(*attributes));
    int32_t zOrder = 0;
    ASSERT_TRUE(attributes->getInt32("Z-Order", zOrder));
    EXPECT_EQ(zOrder, -1);
    EXPECT_FALSE(attributes->contains("Transpose"));
    EXPECT_FALSE(attributes->contains("Velocity"));
    EXPECT_TRUE(attributes->contains("Quantize"));

    auto part = newPart();
    part->setPriority(0);
    part->setTransposeValue(3);
    part->setVelocityValue(-4);
    part->getQuantize()->setGrid(5);
    auto stored = IPtr<FAttributes>::adopt(new FAttributes);
    ASSERT_TRUE(part->storeAttributes(*stored));
    EXPECT_FALSE(stored->contains("Z-Order"));
    MMidiPartEvent back;
    ASSERT_TRUE(back.restoreAttributes(*stored));
    EXPECT_EQ(back.getZOrder(), 0);
    EXPECT_EQ(back.getTranspose(), 3);
    EXPECT_EQ(back.getVelocity(), -4);
    ASSERT_NE(back.getQuantize(), nullptr);
    EXPECT_EQ(back.getQuantize()->getGrid(), 5);
}

TEST(MidiPartInterface, CreateDataAndTheSettersAnswerAsDocumented)
{
    MMidiPartEvent owner("Track", TTimeDomain());
    MMidiPartEvent part;
    EXPECT_EQ(part.createData("P", static_cast<CmObject*>(nullptr)), Orvantide::kInvalidArgument);
    auto notAnEvent = IPtr<CmObject>::adopt(new FAttributes);
    EXPECT_EQ(part.createData("P", notAnEvent.get()), Orvantide::kInvalidArgument);
    ASSERT_EQ(part.createData("P", &owner), Orvantide::kResultOk);
    EXPECT_STREQ(part.getNode()->getName().getText(), "P");
    EXPECT_EQ(part.createData("Q", &owner), MMidiPartEvent::kResultUnexpected);

    for (const Orvantide::TUID* iid : {&Orvantide::IMidiPart2::iid, &Orvantide::IMidiPart::iid}) {
        void* face = nullptr;
        ASSERT_EQ(part.queryInterface(*iid, &face), Orvantide::kResultOk);
        auto* midiPart = static_cast<Orvantide::IMidiPart2*>(face);
        EXPECT_EQ(midiPart->setTranspose(2, nullptr, nullptr), Orvantide::kResultOk);
        EXPECT_EQ(midiPart->getTranspose(), 2);
        midiPart->release();
    }
    auto edit = IPtr<PProjectEdit>::adopt(new PProjectEdit);
    auto* editFace = static_cast<Orvantide::IProjectEdit2*>(edit.get());
    EXPECT_EQ(part.setVelocity(5, editFace, nullptr), Orvantide::kInvalidArgument);
    EXPECT_EQ(part.getVelocity(), 0);

    // Inside an open edit the change is a command: done at once in mode 1, and undoable.
    ASSERT_EQ(edit->setMode(PProjectEdit::kExecuteAndCollect), Orvantide::kResultOk);
    MContext context(static_cast<MRoot*>(nullptr));
    auto* contextFace = static_cast<Orvantide::FUnknown*>(static_cast<CmObject*>(&context));
    ASSERT_EQ(part.setVelocity(5, editFace, contextFace), Orvantide::kResultOk);
    ASSERT_EQ(part.setTranspose(-2, editFace, contextFace), Orvantide::kResultOk);
    EXPECT_EQ(part.getVelocity(), 5);
    EXPECT_EQ(part.getTranspose(), -2);
    ASSERT_NE(edit->getMacro(false), nullptr);
    edit->getMacro(false)->undo();
    EXPECT_EQ(part.getVelocity(), 0);
    EXPECT_EQ(part.getTranspose(), 2);
}

TEST(MidiPartSplit, CrossingNotesFollowTheSplitSettings)
{
    SetupScope setup;
    struct Case {
        bool splitEvents;
        size_t leftCount;
        size_t rightCount;
        double leftNoteLength;
    };
    for (const Case& c : {Case{false, 1, 1, 10.0}, Case{true, 1, 2, 4.0}}) {
        PMidiSetup::instance().setSwitch(PMidiSetup::kSplitEvents, c.splitEvents);
        auto part = newPart();
        part->setLength(20.0);
        put(*part, new MMidiNote(60, 90), 2.0)->setLength(10.0);
        put(*part, new MMidiController(7, 3), 6.0 - 1e-6); // within the tolerance: right
        part->setTransposeValue(4);
        part->setVelocityValue(-3);
        part->setRootKey(9);
        part->setTransposeLocked(true);
        part->getQuantize()->setGrid(2);
        MContext context(static_cast<MRoot*>(nullptr));
        IPtr<MEvent> left;
        IPtr<MEvent> right;
        EXPECT_FALSE(part->split(context, 0.0, left, right));
        EXPECT_FALSE(part->split(context, 20.0, left, right));
        ASSERT_TRUE(part->split(context, 6.0, left, right));
        auto* l = castTo<MMidiPartEvent>(left.get());
        auto* r = castTo<MMidiPartEvent>(right.get());
        ASSERT_TRUE(l && r);
        const auto leftEvents = eventsOf(l->getNode());
        const auto rightEvents = eventsOf(r->getNode());
        ASSERT_EQ(leftEvents.size(), c.leftCount);
        ASSERT_EQ(rightEvents.size(), c.rightCount);
        EXPECT_EQ(leftEvents[0]->getLength(), c.leftNoteLength);
        for (MMidiPartEvent* half : {l, r}) {
            EXPECT_EQ(half->getTranspose(), 4);
            EXPECT_EQ(half->getVelocity(), -3);
            EXPECT_EQ(half->getRootKey(), 9);
            EXPECT_TRUE(half->isTransposeLocked());
            EXPECT_EQ(half->getQuantize()->getGrid(), 2);
        }
    }
}

TEST(MidiEditMethods, PartsAndTracksAcceptTheirKinds)
{
    MContext context(static_cast<MRoot*>(nullptr));
    MMidiPartEditMethods& partMethods = MMidiPartEditMethods::instance();
    auto controller = IPtr<MMidiController>::adopt(new MMidiController(1, 2));
    auto part = newPart();
    EXPECT_TRUE(partMethods.acceptsEvent(controller.get(), context));
    EXPECT_FALSE(partMethods.acceptsEvent(part.get(), context));
    EXPECT_FALSE(partMethods.acceptsEvent(nullptr, context));
    EXPECT_FALSE(partMethods.deleteOverlaps());
    EXPECT_EQ(part->editMethods(), &partMethods);

    MMidiTrackEditMethods& trackMethods = MMidiTrackEditMethods::instance();
    EXPECT_TRUE(trackMethods.acceptsEvent(part.get(), context));
    EXPECT_FALSE(trackMethods.acceptsEvent(controller.get(), context));
    auto empty = IPtr<MTransferTrack>::adopt(new MTransferTrack);
    EXPECT_FALSE(trackMethods.acceptsObject(empty.get(), context));
    EXPECT_FALSE(trackMethods.createFromDrop(context, empty.get(), 1.0));

    PMidiSetup::instance().reset();
    EXPECT_FALSE(MShouldSplitFilter::instance().accept(controller.get()));
    EXPECT_FALSE(MShouldSplitFilter::instance().accept(part.get()));
}

} // namespace midipart_test
