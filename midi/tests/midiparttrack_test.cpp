#include <vector>

#include <gtest/gtest.h>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchive.h"
#include "foundation/archive/fpersistentclasses.h"
#include "foundation/component/fcomponentregistry.h"
#include "foundation/message/fdependencies.h"
#include "foundation/message/fmessage.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/stream/fmemorystream.h"
#include "midi/events/mmidievent.h"
#include "midi/events/mmidinote.h"
#include "midi/parts/imiditrackdata.h"
#include "midi/parts/mmidieditmethods.h"
#include "midi/parts/mmidipart.h"
#include "midi/parts/mmiditrackevent.h"
#include "project/mcontext.h"
#include "project/mroot.h"
#include "project/mtrack.h"
#include "project/mtransfertrack.h"
#include "studio/devices/pchannel.h"
#include "midi/ports/pmidioutput.h"
#include "studio/ports/pconndesc.h"
#include "studio/ports/pportregistry.h"
#include "midi/setup/pmidisetup.h"
#include "project/mlistnode.h"
#include "transport/time/itempotrack.h"
#include "midi/tests/archivebytes.h"

namespace midiparttrack_test {

using Orvantide::IPtr;

// Track data that keeps what the track event hands it; stores its channel with the link.
class PartTrackFakeData : public MTrack, public IMidiTrackData {
    CM_DECLARE_CLASS(PartTrackFakeData, MTrack)
public:
    PartTrackFakeData() = default;
    PartTrackFakeData(const PartTrackFakeData& other) = default;

    int32_t getMidiChannel() const override { return channel; }
    void setMidiChannel(int32_t value) override { channel = value; }
    void chooseOutputChannel() override
    {
        ++choices;
        channel = 5;
    }
    int32_t getBank() const override { return bank; }
    void setBank(int32_t value) override { bank = value; }
    int32_t getProgram() const override { return program; }
    void setProgram(int32_t value) override { program = value; }
    int32_t getPresetIndex() const override { return presetIndex; }
    void setPresetIndex(int32_t value) override { presetIndex = value; }
    CmObject* getPresetObject() const override { return preset.get(); }
    void setPresetObject(IPtr<CmObject> value) override { preset = value; }
    void applyMonitor(int32_t state) override { monitor = state; }
    void applySolo(int32_t bits) override { solo = bits; }
    void writeAccessInRecord() override { ++writeAccesses; }
    bool outputReaches(CmObject* device) const override { return device == reachedDevice; }

    bool writeObject(FObjectArchiveBase& archive) override
    {
        return MTrack::writeObject(archive) && archive.getStream()->writeInt32(channel);
    }
    bool readObject(FObjectArchiveBase& archive) override
    {
        return MTrack::readObject(archive) && archive.getStream()->readInt32(channel);
    }

    int32_t channel = 0;
    int32_t choices = 0;
    int32_t bank = -1;
    int32_t program = -1;
    int32_t presetIndex = -1;
    IPtr<CmObject> preset;
    int32_t monitor = -1;
    int32_t solo = -1;
    int32_t writeAccesses = 0;
    CmObject* reachedDevice = nullptr;
};

CM_REGISTER_CLASS(PartTrackFakeData, 0)

// A mixer channel whose name is its parameter 1024.
class PartTrackChannel : public PChannel {
    CM_DECLARE_CLASS(PartTrackChannel, PChannel)
public:
    PartTrackChannel() : PChannel("Channel", "Channel", nullptr) {}
    PartTrackChannel(const PartTrackChannel& other) = default;
    bool applyMute(bool on) override { return on; }
    UValue* getParameter(int32_t tag) override
    {
        if (tag != kTagName)
            return PChannel::getParameter(tag);
        getDeviceNameValue().setTarget(this, tag, false);
        return &getDeviceNameValue();
    }
};

CM_REGISTER_CLASS(PartTrackChannel, 0)
CM_REGISTER_PERSISTENT(PartTrackFakeData)

namespace {

PConnDesc s_lastOutput;

IPtr<MTrack> makeFakeData(MRoot* root, const PConnDesc& output)
{
    (void)root;
    s_lastOutput = output;
    return IPtr<MTrack>::adopt(new PartTrackFakeData);
}

struct FactoryScope {
    FactoryScope() : m_was(MMidiTrackEvent::getTrackDataFactory())
    {
        MMidiTrackEvent::setTrackDataFactory(&makeFakeData);
    }
    ~FactoryScope() { MMidiTrackEvent::setTrackDataFactory(m_was); }
    MMidiTrackEvent::TrackDataFactory m_was;
};

IPtr<MMidiTrackEvent> newTrack(IPtr<PartTrackFakeData>& data)
{
    data = IPtr<PartTrackFakeData>::adopt(new PartTrackFakeData);
    return IPtr<MMidiTrackEvent>::adopt(new MMidiTrackEvent(data.get(), "Bass"));
}

using miditestsupport::bytesOf;

IPtr<MMidiTrackEvent> readTrack(const std::vector<uint8_t>& bytes)
{
    FMemoryStream stream;
    EXPECT_EQ(stream.write(bytes.data(), static_cast<int64_t>(bytes.size())),
              static_cast<int64_t>(bytes.size()));
    stream.seek(0, FEndianStream::kSeekSet);
    FObjectArchive archive(&stream, false);
    return castTo<MMidiTrackEvent>(archive.readObject(MMidiTrackEvent::kClassName));
}

void deliverNotices()
{
    if (FDependencies* dependencies = FDependencies::instance())
        dependencies->deliverDeferredChanges();
}

size_t versionOffsetOf(const std::vector<uint8_t>& bytes, const char* name)
{
    const std::string text(bytes.begin(), bytes.end());
    const size_t at = text.find(std::string(name) + '\0');
    return at == std::string::npos ? 0 : at + std::string(name).size() + 1;
}

} // namespace

TEST(MidiTrackEvent, TheInterfaceReachesTheTrackData)
{
    IPtr<PartTrackFakeData> data;
    auto track = newTrack(data);
    MMidiTrackEvent bare;
    for (MTrackEvent* each : {static_cast<MTrackEvent*>(track.get()), static_cast<MTrackEvent*>(&bare)})
        EXPECT_NE(each->getTrackFlags() & MMidiTrackEvent::kMidiTrackFlag, 0u);
    EXPECT_EQ(bare.getMidiChannel(), -1);
    EXPECT_STREQ(track->getNode()->getName().getText(), "Bass");
    EXPECT_TRUE(track->answersType("Midi"));
    EXPECT_EQ(track->editMethods(), &MMidiTrackEditMethods::instance());

    void* face = nullptr;
    ASSERT_EQ(track->queryInterface(Orvantide::IMidiTrack::iid, &face), Orvantide::kResultOk);
    auto* midiTrack = static_cast<Orvantide::IMidiTrack*>(face);
    midiTrack->setMidiChannel(9);
    EXPECT_EQ(data->channel, 9);
    EXPECT_EQ(midiTrack->getMidiChannel(), 9);
    midiTrack->release();

    auto message = IPtr<FMessage>::adopt(new FMessage("WriteAccessInRecord"));
    EXPECT_EQ(track->notify(*message), 1);
    EXPECT_EQ(data->writeAccesses, 1);

    auto device = IPtr<FAttributes>::adopt(new FAttributes);
    auto other = IPtr<FAttributes>::adopt(new FAttributes);
    data->reachedDevice = device.get();
    auto ask = IPtr<FMessage>::adopt(new FMessage("HasOutput"));
    ask->setObjectArg("Device", device.get());
    EXPECT_EQ(track->notify(*ask), 1);
    auto askOther = IPtr<FMessage>::adopt(new FMessage("HasOutput"));
    askOther->setObjectArg("Device", other.get());
    EXPECT_EQ(track->notify(*askOther), 0);
}

TEST(MidiTrackEvent, AMarkedTrackChoosesItsChannelOnceWhenActivated)
{
    IPtr<PartTrackFakeData> data;
    auto track = newTrack(data);
    track->markChooseChannel();
    (void)track->activate();
    (void)track->deactivate();
    (void)track->activate();
    (void)track->deactivate();
    EXPECT_EQ(data->choices, 1);
    EXPECT_EQ(data->channel, 5);
    EXPECT_FALSE(track->getAttributes()->hasKey(MMidiTrackEvent::kChooseChannelKey));
}

TEST(MidiTrackEvent, ClonesCopyTheTrackDataOrNothing)
{
    IPtr<PartTrackFakeData> data;
    auto track = newTrack(data);
    data->channel = 3;
    data->bank = 300;
    data->program = 44;
    EXPECT_FALSE(static_cast<const MEvent*>(track.get())->clone(2));
    auto copy = castTo<MMidiTrackEvent>(IPtr<CmObject>(static_cast<const MEvent*>(track.get())->clone(1)));
    ASSERT_TRUE(copy);
    ASSERT_NE(copy->getTrack(), nullptr);
    EXPECT_NE(copy->getTrack(), track->getTrack());
    EXPECT_STREQ(copy->getNode()->getName().getText(), "MIDI");
    EXPECT_EQ(copy->getMidiChannel(), 3);
    auto* copied = dynamic_cast<PartTrackFakeData*>(copy->getTrack());
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->bank, 300);
    EXPECT_EQ(copied->program, 44);
}

TEST(MidiTrackEvent, TheBinaryFormCarriesBankProgramAndPresetByVersion)
{
    IPtr<PartTrackFakeData> data;
    auto track = newTrack(data);
    data->bank = 300;
    data->program = 44;
    data->presetIndex = 2;
    data->preset = IPtr<CmObject>::adopt(new FAttributes);
    track->attributes().setInt64(MMidiTrackEvent::kSoloKey, 3);
    const std::vector<uint8_t> written = bytesOf(track.get());
    const size_t at = versionOffsetOf(written, MMidiTrackEvent::kClassName);
    ASSERT_NE(at, 0u);
    struct Case {
        uint8_t version;
        int32_t bank;
        int32_t program;
        int32_t presetIndex;
        bool preset;
    };
    for (const Case& c :
         {Case{0, -1, -1, -1, false}, Case{1, 300, 44, -1, false}, Case{2, 300, 44, 2, true}}) {
        std::vector<uint8_t> bytes = written;
        ASSERT_EQ(bytes[at] + bytes[at + 1], 2);
        (bytes[at] == 2 ? bytes[at] : bytes[at + 1]) = c.version;
        auto back = readTrack(bytes);
        ASSERT_TRUE(back) << int(c.version);
        auto* backData = dynamic_cast<PartTrackFakeData*>(back->getTrack());
        ASSERT_NE(backData, nullptr);
        EXPECT_EQ(backData->bank, c.bank) << int(c.version);
        EXPECT_EQ(backData->program, c.program) << int(c.version);
        EXPECT_EQ(backData->presetIndex, c.presetIndex) << int(c.version);
        EXPECT_EQ(backData->preset != nullptr, c.preset) << int(c.version);
        EXPECT_EQ(backData->solo, 3);
        EXPECT_FALSE(back->getAttributes() && back->getAttributes()->hasKey(MMidiTrackEvent::kSoloKey));
    }
}

TEST(MidiTrackEvent, WritingWithoutMidiTrackDataFails)
{
    auto plain = IPtr<MTrack>::adopt(new MTrack);
    MMidiTrackEvent track(plain.get(), "X");
    FMemoryStream stream;
    FObjectArchive archive(&stream, true);
    EXPECT_FALSE(track.writeObject(archive));
}

TEST(MidiTrackEvent, NewTracksComeFromTheRegisteredKind)
{
    FactoryScope factory;
    auto root = IPtr<MRoot>::adopt(new MRoot("Project"));
    EXPECT_FALSE(MMidiTrackEvent::createMidiTrack(nullptr));
    auto made = MMidiTrackEvent::createMidiTrack(root.get());
    ASSERT_TRUE(made);
    EXPECT_STREQ(made->getNode()->getName().getText(), "MIDI");

    FComponentRegistry registry;
    MTrackEventConstructorArray constructors;
    MMidiTrackEvent::registerTrackKind(registry, constructors);
    MMidiTrackEvent::registerTrackKind(registry, constructors);
    EXPECT_EQ(constructors.count(), 1);
    auto byName = MTrackClasses::createTrack(registry, "MIDI", root.get());
    EXPECT_TRUE(castTo<MMidiTrackEvent>(byName.get()));

    auto part = IPtr<MMidiPartEvent>::adopt(new MMidiPartEvent("P", TTimeDomain()));
    auto controller = IPtr<MMidiController>::adopt(new MMidiController(1, 1));
    auto other = IPtr<FAttributes>::adopt(new FAttributes);
    EXPECT_TRUE(constructors.canCreateTrackFor(part.get(), root.get()));
    EXPECT_TRUE(constructors.canCreateTrackFor(controller.get(), root.get()));
    EXPECT_FALSE(constructors.canCreateTrackFor(other.get(), root.get()));
    auto forPart = castTo<MMidiTrackEvent>(constructors.createTrackFor(part.get(), root.get()));
    ASSERT_TRUE(forPart);
    EXPECT_TRUE(forPart->getAttributes()->hasKey(MMidiTrackEvent::kChooseChannelKey));
    EXPECT_FALSE(forPart->getContentDomain().isMusical());
}

TEST(MidiTrackEvent, ADroppedRowOfAMidiTrackBecomesAPart)
{
    IPtr<PartTrackFakeData> data;
    auto track = newTrack(data);
    MContext rootContext(static_cast<MRoot*>(nullptr));
    MContext context(rootContext, track.get());
    auto row = IPtr<MTransferTrack>::adopt(new MTransferTrack(context, 0, false));
    auto note = IPtr<MMidiNote>::adopt(new MMidiNote(60, 90));
    note->setStart(0.5);
    note->setLength(2.0);
    auto controller = IPtr<MMidiController>::adopt(new MMidiController(7, 9));
    controller->setStart(3.0);
    row->addEvent(note.get());
    row->addEvent(controller.get());

    MMidiTrackEditMethods& methods = MMidiTrackEditMethods::instance();
    ASSERT_TRUE(methods.acceptsObject(row.get(), context));
    IPtr<MEvent> made = methods.createFromDrop(context, row.get(), 4.0);
    auto* part = castTo<MMidiPartEvent>(made.get());
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->getStart(), 4.0);
    EXPECT_EQ(part->getLength(), 3.5); // the controller counts half a unit
    EXPECT_STREQ(part->getNode()->getName().getText(), "Bass");
    EXPECT_EQ(part->getNode()->getCount(), 2);
    EXPECT_NE(part->getNode()->getAt(0), note.get());
}

TEST(MidiTrackEvent, TrackAndChannelNamesFollowEachOther)
{
    IPtr<PartTrackFakeData> data;
    auto track = newTrack(data);
    auto channel = IPtr<PartTrackChannel>::adopt(new PartTrackChannel);
    ASSERT_TRUE(data->setChannel(channel.get()));
    UValue* name = channel->getParameter(PDeviceNode::kTagName);
    ASSERT_NE(name, nullptr);
    (void)track->activate();
    EXPECT_STREQ(channel->getDeviceName().getText(), "Bass");
    name->setString("Keys");
    deliverNotices();
    EXPECT_STREQ(track->getName(), "Keys");
    track->setName("Lead");
    deliverNotices();
    EXPECT_STREQ(channel->getDeviceName().getText(), "Lead");
    EXPECT_STREQ(track->getName(), "Lead");
    (void)track->deactivate();
    name->setString("Other");
    deliverNotices();
    EXPECT_STREQ(track->getName(), "Lead"); // no longer following
}

TEST(MidiTrackEvent, RecordedPartsSnapToBarsWhenAsked)
{
    auto root = IPtr<MRoot>::adopt(new MRoot("Project"));
    ASSERT_NE(root->getTempoTrack(), nullptr);
    auto seconds = [&](double ticks) { return root->getTempoTrack()->ticksToSeconds(ticks); };
    IPtr<PartTrackFakeData> data;
    auto track = newTrack(data);
    auto content = IPtr<MListNode>::adopt(new MListNode("Track"));
    MContext context(root.get(), content.get());
    struct Case {
        bool snap;
        double start;
        double end;
    };
    // The part spans 1.5 to 2.6 bars (4/4: 1920 ticks a bar).
    for (const Case& c : {Case{false, 1.5 * 1920, 2.6 * 1920}, Case{true, 1 * 1920, 3 * 1920}}) {
        PMidiSetup::instance().reset();
        PMidiSetup::instance().setSwitch(PMidiSetup::kSnapRecordToPart, c.snap);
        PMidiSetup::instance().setFlags(0x2);
        auto part = IPtr<MMidiPartEvent>::adopt(new MMidiPartEvent("Take", TTimeDomain()));
        auto* note = new MMidiNote(60, 90);
        note->setStart(0.1);
        ASSERT_TRUE(part->getNode()->insert(note));
        part->setStart(seconds(1.5 * 1920));
        part->setLength(seconds(2.6 * 1920) - seconds(1.5 * 1920));
        const double noteAt = context.contentPositionToSeconds(part.get(), 0.1);
        ASSERT_TRUE(track->extendStartToCycle(context, part.get()));
        ASSERT_TRUE(track->fitEndToCycle(context, part.get()));
        EXPECT_NEAR(context.getEventStartSeconds(part.get()), seconds(c.start), 1e-9) << c.snap;
        EXPECT_NEAR(context.getEventEndSeconds(part.get()), seconds(c.end), 1e-9) << c.snap;
        EXPECT_NEAR(context.contentPositionToSeconds(part.get(), 0.1), noteAt, 1e-9) << c.snap;
    }
    PMidiSetup::instance().reset();
}

TEST(MidiTrackEvent, NewTracksPlayToTheDefaultMidiOutput)
{
    FactoryScope factory;
    auto root = IPtr<MRoot>::adopt(new MRoot("Project"));
    PPortRegistry* registry = PPortRegistry::instance();
    ASSERT_NE(registry, nullptr);
    MMidiTrackEvent::setDefaultMidiOutput(nullptr);
    auto owner = IPtr<PartTrackChannel>::adopt(new PartTrackChannel);
    auto port = IPtr<PMidiOutput>::adopt(new PMidiOutput(owner.get(), "Out 1"));
    const bool hadPorts = [&] {
        PConnDesc probe;
        return MMidiTrackEvent::findDefaultMidiOutput(probe);
    }();
    ASSERT_TRUE(registry->registerPort(port.get()));
    MMidiTrackEvent::setDefaultMidiOutput(port.get());
    ASSERT_TRUE(MMidiTrackEvent::createMidiTrack(root.get()));
    EXPECT_EQ(s_lastOutput.getKind(), PConnDesc::kTwoNames);
    EXPECT_STREQ(s_lastOutput.getSecondName().getText(), "Out 1");

    // The default port gone: none chosen (when no other MIDI output is listed), an empty port identity.
    ASSERT_TRUE(registry->unregisterPort(port.get()));
    MMidiTrackEvent::setDefaultMidiOutput(nullptr);
    ASSERT_TRUE(MMidiTrackEvent::createMidiTrack(root.get()));
    EXPECT_EQ(s_lastOutput.getKind(), PConnDesc::kTwoNames);
    if (!hadPorts) {
        EXPECT_STREQ(s_lastOutput.getSecondName().getText(), "");
    }
}

} // namespace midiparttrack_test
