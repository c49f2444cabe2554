// The track base and the track list: heights, presets, delay and lanes through both stored forms,
// the automation node made by class name and never shared, tracks whose class is missing, bad
// counts, the loop handler the transport reads, and the two registries that make tracks.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <cstring>

#include "coretestkit.h"
#include "foundation/archive/fattributes.h"
#include "foundation/archive/fattributesxmlarchive.h"
#include "foundation/archive/fobjectarchive.h"
#include "foundation/archive/fpersistentclasses.h"
#include "foundation/component/fcomponentregistry.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/stream/fmemorystream.h"
#include "foundation/stream/fstream.h"
#include "foundation/settings/fpreferenceregistry.h"
#include "foundation/value/uvalue.h"
#include "project/iautomationnode.h"
#include "project/itrackchannel.h"
#include "project/gactionprocessor.h"
#include "project/iprojectcontext.h"
#include "project/itrack2.h"
#include "project/marchivemodes.h"
#include "project/mcontext.h"
#include "project/meditcontext.h"
#include "project/mlistnode.h"
#include "project/mmixerinterfaces.h"
#include "project/mroot.h"
#include "project/mtrack.h"
#include "project/mtrackclasses.h"
#include "project/mtrackevent.h"
#include "project/mtracklist.h"
#include "project/mtracklistaccessor.h"
#include "project/mtrackeventfromdevice.h"
#include "studio/devices/pchannel.h"
#include "transport/time/tgtransport.h"
#include "transport/time/trackloophandler.h"
#include "transport/time/ttime.h"

// The automation subsystem stands above the model; this node stands in for its class.
namespace trackstest {

class MAutomationNode : public MListNode, public IAutomationNode {
    CM_DECLARE_CLASS(MAutomationNode, MListNode)
public:
    MAutomationNode() = default;
    MAutomationNode(const MAutomationNode& other) = default;
    void bindChannel(CmObject* channel) override { bound = channel; }
    bool activateAutomation() override
    {
        ++activations;
        return true;
    }
    bool deactivateAutomation() override
    {
        --activations;
        return true;
    }
    int32_t getDisplayFlags() const override { return displayFlags; }
    void setDisplayFlags(int32_t flags) override { displayFlags = flags; }

    CmObject* bound = nullptr;
    int32_t activations = 0;
    int32_t displayFlags = -1;
};

// A track whose stored record always fails.
class RefusingTrack : public MTrackEvent {
    CM_DECLARE_CLASS(RefusingTrack, MTrackEvent)
public:
    RefusingTrack() = default;
    RefusingTrack(const RefusingTrack&) = default;
    bool readObject(FObjectArchiveBase& archive) override
    {
        (void)archive;
        return false;
    }
};

// A track kind that the reading test makes unknown by renaming it in the bytes.
class GoneTrack : public MTrackEvent {
    CM_DECLARE_CLASS(GoneTrack, MTrackEvent)
public:
    GoneTrack() = default;
    GoneTrack(const GoneTrack&) = default;
};

// Writes the version-1 form of a track: the event part, the link, a colour and a height.
class VTrackEvent : public CoreEvent {
    CM_DECLARE_CLASS(VTrackEvent, CoreEvent)
public:
    VTrackEvent(int32_t colour = 0, int32_t height = 0) : m_colour(colour), m_height(height) {}
    VTrackEvent(const VTrackEvent&) = default;
    bool writeObject(FObjectArchiveBase& archive) override
    {
        auto link = Orvantide::IPtr<MTrack>::adopt(new MTrack);
        return MEvent::writeObject(archive) && archive.writeObject(link.get()) &&
               archive.getStream()->writeInt32(m_colour) && archive.getStream()->writeInt32(m_height);
    }

private:
    int32_t m_colour;
    int32_t m_height;
};

CM_REGISTER_CLASS(MAutomationNode, 0)
CM_REGISTER_PERSISTENT(MAutomationNode)
CM_REGISTER_CLASS(RefusingTrack, 2)
CM_REGISTER_PERSISTENT(RefusingTrack)
CM_REGISTER_CLASS(GoneTrack, 2)
CM_REGISTER_PERSISTENT(GoneTrack)
CM_REGISTER_CLASS(VTrackEvent, 0)

} // namespace trackstest

namespace tracks_test {

namespace {

using Orvantide::IPtr;
using trackstest::MAutomationNode;

IPtr<MTrackEvent> makeTrack(const char* name, MTrackEvent* track = nullptr)
{
    auto content = IPtr<MListNode>::adopt(new MPartNode(name));
    auto link = IPtr<MTrack>::adopt(new MTrack);
    auto made = IPtr<MTrackEvent>::adopt(track ? track : new MTrackEvent);
    made->attach(content.get());
    made->setTrack(link.get());
    return made;
}

IPtr<CmObject> throughXml(CmObject* object)
{
    auto tree = IPtr<FAttributes>::adopt(new FAttributes);
    (void)tree->setPlainObject("v", object);
    FMemoryStream stream;
    {
        FAttributesXmlArchive writer(&stream, true);
        EXPECT_TRUE(writer.writeAttributes("Test", *tree));
    }
    stream.rewind();
    auto back = IPtr<FAttributes>::adopt(new FAttributes);
    FAttributesXmlArchive reader(&stream, false);
    EXPECT_TRUE(reader.readAttributes("Test", *back)) << reader.getErrorText();
    return back->getObject("v");
}

IPtr<MTrackEvent> throughBinary(MTrackEvent& track)
{
    return castTo<MTrackEvent>(readArchived(archiveBytes(&track), MTrackEvent::kClassName));
}

// Overwrites the bytes of one text of equal length (a class name) in stored bytes.
void replaceText(std::vector<uint8_t>& bytes, const char* from, const char* to)
{
    ASSERT_EQ(std::strlen(from), std::strlen(to));
    auto at = std::search(bytes.begin(), bytes.end(), from, from + std::strlen(from) + 1);
    ASSERT_NE(at, bytes.end()) << from;
    std::memcpy(&*at, to, std::strlen(to));
}

std::vector<std::string> namesOf(MDataNode& list)
{
    std::vector<std::string> names;
    for (int32_t i = 0; i < list.getCount(); ++i)
        names.push_back(list.getAt(i)->getName());
    return names;
}

// ---- the track base

TEST(TrackBase, HeightDelayAndLanesSurviveBothForms)
{
    struct Case {
        int32_t height;
        bool stored; // "Height" in the attribute form
        int32_t readBack;
    };
    const Case cases[] = {{0, false, 35}, {35, false, 35}, {80, true, 80}};
    for (const Case& c : cases) {
        IPtr<MTrackEvent> track = makeTrack("Keys");
        track->setHeight(c.height);
        track->setDelay(c.height ? 0.25 : 0.0);
        track->setLaneMode(2);
        auto attributes = IPtr<FAttributes>::adopt(new FAttributes);
        ASSERT_TRUE(track->storeAttributes(*attributes));
        EXPECT_EQ(attributes->contains("Height"), c.stored) << c.height;
        EXPECT_EQ(attributes->contains("Delay"), c.height != 0) << c.height;
        auto fromXml = castTo<MTrackEvent>(throughXml(track.get()));
        IPtr<MTrackEvent> fromBinary = throughBinary(*track);
        for (MTrackEvent* back : {fromXml.get(), fromBinary.get()}) {
            ASSERT_NE(back, nullptr);
            EXPECT_EQ(back->getHeight(), c.readBack) << c.height;
            EXPECT_EQ(back->getDelay(), track->getDelay());
            EXPECT_NE(back->getTrack(), nullptr);
            EXPECT_STREQ(back->getName(), "Keys");
        }
        // The lane mode rides in the binary form only, and leaves no attribute behind.
        EXPECT_EQ(fromBinary->getLaneMode(), 2);
        EXPECT_FALSE(fromBinary->getAttributes() &&
                     fromBinary->getAttributes()->hasKey(MTrackEvent::kLaneModeKey));
        EXPECT_FALSE(track->getAttributes()->hasKey(MTrackEvent::kLaneModeKey));
    }
}

TEST(TrackBase, PresetsKeepTheCurrentHeight)
{
    IPtr<MTrackEvent> stored = makeTrack("Preset");
    stored->setHeight(90);
    IPtr<MTrackEvent> target = makeTrack("Target");
    target->setHeight(50);
    MArchiveFlagsScope preset(MArchiveModes::kAsPreset);
    auto attributes = IPtr<FAttributes>::adopt(new FAttributes);
    ASSERT_TRUE(stored->storeAttributes(*attributes));
    EXPECT_FALSE(attributes->contains("Height"));
    attributes->setInt64("Height", 90);
    ASSERT_TRUE(target->restoreAttributes(*attributes));
    EXPECT_EQ(target->getHeight(), 50);
}

TEST(TrackBase, RestoringWithoutDeviceLinkFails)
{
    auto attributes = IPtr<FAttributes>::adopt(new FAttributes);
    auto bare = IPtr<MTrackEvent>::adopt(new MTrackEvent);
    EXPECT_FALSE(bare->restoreAttributes(*attributes));
    IPtr<MTrackEvent> linked = makeTrack("Linked");
    MTrack* link = linked->getTrack();
    EXPECT_TRUE(linked->restoreAttributes(*attributes));
    EXPECT_EQ(linked->getTrack(), link);
}

TEST(TrackBase, VersionOneStreamsCarryAColourOnlyWhenSet)
{
    for (int32_t colour : {0, 0x00FF8000}) {
        auto old = IPtr<trackstest::VTrackEvent>::adopt(new trackstest::VTrackEvent(colour, 70));
        std::vector<uint8_t> bytes = archiveBytes(old.get());
        replaceText(bytes, "VTrackEvent", "MTrackEvent");
        const char name[] = "MTrackEvent";
        auto at = std::search(bytes.begin(), bytes.end(), name, name + sizeof(name));
        const uint16_t version = 1;
        std::memcpy(&*(at + sizeof(name)), &version, sizeof(version));
        auto track = castTo<MTrackEvent>(readArchived(bytes, MTrackEvent::kClassName));
        ASSERT_TRUE(track) << colour;
        EXPECT_EQ(track->getHeight(), 70);
        int64_t stored = 0;
        const bool hasColour =
            track->getAttributes() && track->getAttributes()->getInt64(MEvent::kColorKey, stored);
        EXPECT_EQ(hasColour, colour != 0);
        if (hasColour) {
            EXPECT_EQ(stored, colour);
        }
    }
}

TEST(TrackBase, AutomationIsMadeByClassNameAndNeverShared)
{
    auto tracks = IPtr<MTrackList>::adopt(new MTrackList("Tracks"));
    auto node = IPtr<MAutomationNode>::adopt(new MAutomationNode);
    node->displayFlags = 6;
    for (const char* name : {"A", "B"}) {
        IPtr<MTrackEvent> track = makeTrack(name);
        track->setAutomationNode(node.get());
        ASSERT_TRUE(tracks->insert(track.take()));
    }
    auto back = castTo<MTrackList>(readArchived(archiveBytes(tracks.get()), MTrackList::kClassName));
    ASSERT_TRUE(back);
    ASSERT_EQ(back->getCount(), 2);
    auto* first = static_cast<MTrackEvent*>(back->getAt(0));
    auto* second = static_cast<MTrackEvent*>(back->getAt(1));
    ASSERT_NE(first->automation(), nullptr);
    EXPECT_EQ(first->automation()->getDisplayFlags(), 6);
    EXPECT_EQ(first->getAutomationNode()->getFirstOwner(), first);
    EXPECT_EQ(second->getAutomationNode(), nullptr);
    // Activation reaches the node through its interface.
    auto* automation = static_cast<MAutomationNode*>(first->getAutomationNode());
    first->activate();
    EXPECT_EQ(automation->activations, 1);
    first->deactivate();
    EXPECT_EQ(automation->activations, 0);
}

TEST(TrackBase, AutomationNodesAreMadeOnceByClassName)
{
    IPtr<MTrackEvent> track = makeTrack("Synth");
    MDataNode* made = track->makeAutomationNode();
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->isA(IAutomationNode::kClassName));
    EXPECT_EQ(made->getFirstOwner(), track.get());
    EXPECT_EQ(track->makeAutomationNode(), made);
}

TEST(TrackBase, MutingReachesTheDeviceLinkAlsoWhenRead)
{
    IPtr<MTrackEvent> track = makeTrack("Muted");
    track->setMuted(true);
    EXPECT_TRUE(track->getTrack()->isMuted());
    IPtr<MTrackEvent> back = throughBinary(*track);
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->getTrack()->isMuted());
}

TEST(TrackBase, TheLoopHandlerAnswersTheTracksLoop)
{
    IPtr<MTrackEvent> track = makeTrack("Loop");
    TrackLoopHandler* handler = track->getLoopHandler();
    ASSERT_NE(handler, nullptr);
    track->setLoopRange(2.0, 6.0);
    EXPECT_FALSE(handler->isValid());
    track->setTrackFlags(MTrackEvent::kLoopOn);
    EXPECT_TRUE(handler->isValid());
    TTime start(gSecondsDomain, 0.0);
    TTime end(gSecondsDomain, 0.0);
    handler->getLoopStart(&start);
    handler->getLoopEnd(&end);
    EXPECT_EQ(start.getSeconds(), 2.0);
    EXPECT_EQ(end.getSeconds(), 6.0);
    track->setLoopRange(6.0, 6.0);
    EXPECT_FALSE(handler->isValid());
}

// ---- the channel while the track is active

// A mixer channel as an active track meets it: what the track hands over, its selection value and
// record switch, and its frozen state.
class ActivationChannel : public PChannel, public ITrackChannel, public IMixerChannelInfo {
public:
    ActivationChannel() : PChannel("Ch", "Audio 1", nullptr) {}
    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override
    {
        if (Orvantide::offerInterface(iid, obj, this,
                                      {{ITrackChannel::iid, static_cast<ITrackChannel*>(this)},
                                       {IMixerChannelInfo::iid, static_cast<IMixerChannelInfo*>(this)}}))
            return Orvantide::kResultOk;
        return PChannel::queryInterface(iid, obj);
    }
    uint32_t addRef() override { return CmObject::addRef(); }
    uint32_t release() override { return CmObject::release(); }
    bool applyMute(bool on) override { return on; }
    UValue* getParameter(int32_t tag) override
    {
        if (tag == MTrackEvent::kChannelSelectionTag)
            return &selection;
        if (tag == MTrackEvent::kChannelRecordTag)
            return &record;
        return PChannel::getParameter(tag);
    }
    void setOwnerTrack(MTrackEvent* track) override { owner = track; }
    void setLoopHandler(TrackLoopHandler* handler) override { loop = handler; }
    void setColorController(CmObject* controller) override { color = controller; }
    int32_t getChannelType() override { return 0; }
    bool isChannelFrozen() override { return frozen; }
    bool getInstrumentSlotFrozen(bool& slotFrozen) override
    {
        slotFrozen = false;
        return false;
    }

    UValue selection;
    UValue record;
    MTrackEvent* owner = nullptr;
    TrackLoopHandler* loop = nullptr;
    CmObject* color = nullptr;
    bool frozen = false;
};

// Stands in for the colour layer's controller: counts the root's change notices.
class ActivationColorController : public CmObject {
public:
    void update(CmObject* sender, int32_t message) override
    {
        (void)sender;
        if (message == 1)
            ++rootChanges;
    }
    int32_t rootChanges = 0;
};

int32_t s_colorControllersMade = 0;

IPtr<CmObject> makeActivationColorController(MTrackEvent& track)
{
    (void)track;
    ++s_colorControllersMade;
    return IPtr<CmObject>::adopt(new ActivationColorController);
}

// A root holding one track whose link owns the channel, with the colour factory installed.
struct ActiveTrack {
    IPtr<MRoot> root = IPtr<MRoot>::adopt(new MRoot("Project"));
    IPtr<ActivationChannel> channel = IPtr<ActivationChannel>::adopt(new ActivationChannel);
    MTrackEvent* track = nullptr;

    explicit ActiveTrack(bool selected)
    {
        PConnDesc connection;
        connection.setKind(MTrack::kOwnedChannel);
        auto link = IPtr<MTrack>::adopt(new MTrack(root.get(), connection));
        (void)link->setChannel(channel.get());
        auto content = IPtr<MListNode>::adopt(new MPartNode("Vocals"));
        track = new MTrackEvent(content.get(), link.get());
        track->setSelected(selected);
        EXPECT_TRUE(root->getNode()->insert(track));
        MTrackEvent::setColorControllerFactory(&makeActivationColorController);
    }
    ~ActiveTrack() { MTrackEvent::setColorControllerFactory(nullptr); }
    // Before deactivation: disconnecting lets the owned channel go.
    void reconnect() { (void)track->getTrack()->setChannel(channel.get()); }
};

TEST(TrackBase, TotalDelayAddsTheDeviceLinks)
{
    IPtr<MTrackEvent> track = makeTrack("Delay");
    track->setDelay(0.25);
    track->getTrack()->setTimeOffset(0.5);
    EXPECT_DOUBLE_EQ(track->getTotalDelay(), 0.75);
    track->setTrack(nullptr);
    EXPECT_DOUBLE_EQ(track->getTotalDelay(), 0.25);
}

TEST(TrackActivation, TheChannelHoldsTrackLoopAndColourOnlyWhileActive)
{
    ActiveTrack active(false);
    ASSERT_TRUE(active.track->activate());
    EXPECT_TRUE(active.track->getTrack()->isConnected()) << "activation connects the device link";
    EXPECT_EQ(active.channel->owner, active.track);
    EXPECT_EQ(active.channel->loop, active.track->getLoopHandler());
    auto* color = static_cast<ActivationColorController*>(active.track->getColorController());
    ASSERT_NE(color, nullptr);
    EXPECT_EQ(active.channel->color, color);
    active.root->changed(1);
    EXPECT_EQ(color->rootChanges, 1) << "the colour controller hears its project";

    ASSERT_TRUE(active.track->deactivate());
    EXPECT_FALSE(active.track->getTrack()->isConnected());
    EXPECT_EQ(active.channel->owner, nullptr);
    EXPECT_EQ(active.channel->loop, nullptr);
    EXPECT_EQ(active.channel->color, nullptr);
    active.root->changed(1);
    EXPECT_EQ(color->rootChanges, 1) << "nor after deactivation";

    const int32_t made = s_colorControllersMade;
    active.reconnect();
    ASSERT_TRUE(active.track->activate());
    EXPECT_EQ(active.track->getColorController(), color) << "made once";
    EXPECT_EQ(s_colorControllersMade, made);
    ASSERT_TRUE(active.track->deactivate());
}

TEST(TrackActivation, TheChannelsSelectionValueTakesTheTracksSelection)
{
    for (const bool selected : {false, true}) {
        SCOPED_TRACE(selected);
        ActiveTrack active(selected);
        active.channel->selection.setValue(selected ? 0 : 1);
        ASSERT_TRUE(active.track->activate());
        EXPECT_EQ(active.channel->selection.getValue(), selected ? 1 : 0);
        EXPECT_EQ(active.track->attributes().getObject(MTrackEvent::kChannelSelectionKey), &active.channel->selection);
        auto copy = IPtr<MTrackEvent>::adopt(static_cast<MTrackEvent*>(active.track->clone()));
        EXPECT_FALSE(copy->attributes().hasKey(MTrackEvent::kChannelSelectionKey)) << "never copied";
        ASSERT_TRUE(active.track->deactivate());
        EXPECT_FALSE(active.track->attributes().hasKey(MTrackEvent::kChannelSelectionKey));
    }
    // A value that goes away while the track is active is forgotten.
    ActiveTrack active(false);
    ASSERT_TRUE(active.track->activate());
    active.track->update(&active.channel->selection, UValue::kMessageDestroyed);
    EXPECT_FALSE(active.track->attributes().hasKey(MTrackEvent::kChannelSelectionKey));
    ASSERT_TRUE(active.track->deactivate());
}

TEST(TrackActivation, RecordFollowsSelectionAsThePreferenceSays)
{
    struct Row {
        const char* name;
        bool preference;
        bool editable;
        int32_t afterActivation; // the record switch started at 0 on a selected track
        int32_t afterDeselect;
    };
    const Row rows[] = {
        {"follows", true, true, 1, 0},
        {"preference off", false, true, 0, 0},
        {"switch not editable", true, false, 0, 0},
    };
    for (const Row& row : rows) {
        ActiveTrack active(true);
        MTrackEvent::setRecordFollowsSelectionPreference(row.preference);
        active.channel->record.setEnabled(row.editable);
        ASSERT_TRUE(active.track->activate());
        EXPECT_EQ(active.channel->record.getValue(), row.afterActivation) << row.name;
        active.track->setSelected(false);
        EXPECT_EQ(active.channel->record.getValue(), row.afterDeselect) << row.name;
        ASSERT_TRUE(active.track->deactivate());
    }
    MTrackEvent::setRecordFollowsSelectionPreference(true);

    // An unchanged selection leaves the record switch alone.
    ActiveTrack active(false);
    ASSERT_TRUE(active.track->activate());
    active.channel->record.setValue(1);
    active.track->setSelected(false);
    EXPECT_EQ(active.channel->record.getValue(), 1);
    ASSERT_TRUE(active.track->deactivate());
}

TEST(TrackActivation, AFrozenChannelIsRememberedWhileTheTrackIsInactive)
{
    ActiveTrack active(false);
    active.channel->frozen = true;
    ASSERT_TRUE(active.track->activate());
    EXPECT_TRUE(active.track->isFrozen()) << "the channel tells";
    EXPECT_FALSE(active.track->acceptsEdits());
    ASSERT_TRUE(active.track->deactivate());
    EXPECT_EQ(active.track->getTrack()->getChannel(), nullptr);
    EXPECT_TRUE(active.track->isFrozen()) << "attribute \"frzn\" keeps it";
    EXPECT_TRUE(throughBinary(*active.track)->isFrozen()) << "and is stored";

    active.channel->frozen = false;
    active.reconnect();
    ASSERT_TRUE(active.track->activate());
    EXPECT_FALSE(active.track->isFrozen());
    EXPECT_FALSE(active.track->attributes().hasKey(MTrackEvent::kFrozenKey));
    ASSERT_TRUE(active.track->deactivate());
    EXPECT_FALSE(active.track->isFrozen());
}

TEST(TrackActivation, BothPreferencesAreOfferedUnderTheirKeys)
{
    FPreferenceRegistry::clearWaiting();
    MTrackEvent::offerPreferences();
    const std::vector<FPreferenceOffer>& offers = FPreferenceRegistry::waiting();
    if (FPreferenceRegistry::installedManager())
        GTEST_SKIP() << "a manager took the offers";
    ASSERT_EQ(offers.size(), 2u);
    EXPECT_EQ(offers[0].owner, "Record");
    EXPECT_EQ(offers[0].key, "Enable Record on Select Track");
    EXPECT_EQ(offers[1].owner, "Edit");
    EXPECT_EQ(offers[1].key, "Mixer Selection Follows Project");
    offers[0].write(false);
    EXPECT_FALSE(MTrackEvent::recordFollowsSelectionPreference());
    EXPECT_FALSE(offers[0].read());
    offers[0].write(true);
    EXPECT_TRUE(offers[1].read()) << "on at start";
    FPreferenceRegistry::clearWaiting();
}

// ---- the track list

TEST(TrackList, SkipsTracksWhoseClassIsMissingOrWhoseRecordFails)
{
    auto tracks = IPtr<MTrackList>::adopt(new MTrackList("Tracks"));
    ASSERT_TRUE(tracks->insert(makeTrack("A").take()));
    ASSERT_TRUE(tracks->insert(makeTrack("Gone", new trackstest::GoneTrack).take()));
    ASSERT_TRUE(tracks->insert(makeTrack("Refusing", new trackstest::RefusingTrack).take()));
    ASSERT_TRUE(tracks->insert(makeTrack("B").take()));
    std::vector<uint8_t> bytes = archiveBytes(tracks.get());
    replaceText(bytes, "GoneTrack", "XoneTrack");
    auto back = castTo<MTrackList>(readArchived(bytes, MTrackList::kClassName));
    ASSERT_TRUE(back);
    EXPECT_EQ(namesOf(*back), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(back->getAt(1)->getParentNode(), back.get());
}

TEST(TrackList, BadTrackCountsAreRefused)
{
    auto tracks = IPtr<MTrackList>::adopt(new MTrackList("Tracks"));
    for (const char* name : {"A", "B", "C"})
        ASSERT_TRUE(tracks->insert(makeTrack(name).take()));
    const std::vector<uint8_t> good = archiveBytes(tracks.get());
    const uint8_t stored[] = {0, 0, 3, 0, 0, 0}; // the 16-bit 0, then the count
    const auto at = std::search(good.begin(), good.end(), stored, stored + sizeof(stored));
    ASSERT_NE(at, good.end());
    const auto countAt = static_cast<size_t>(at - good.begin()) + 2;
    struct Case {
        int32_t count;
        int32_t tracks; // -1: refused
    };
    const Case cases[] = {{-1, -1}, {INT32_MIN, -1}, {0x7FFFFFFF, -1}, {100000, -1}, {0, 0}, {3, 3}};
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = good;
        std::memcpy(&bytes[countAt], &c.count, sizeof(c.count));
        auto back = castTo<MTrackList>(readArchived(bytes, MTrackList::kClassName));
        EXPECT_EQ(back ? back->getCount() : -1, c.tracks) << c.count;
    }
    for (size_t cut = 0; cut < good.size(); cut += 5) {
        const std::vector<uint8_t> shorter(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut));
        EXPECT_FALSE(readArchived(shorter, MTrackList::kClassName)) << "cut at " << cut;
    }
}

TEST(TrackList, AttributeFormKeepsOrderAndWritesNothingWithoutMedia)
{
    auto tracks = IPtr<MTrackList>::adopt(new MTrackList("Tracks"));
    for (const char* name : {"C", "A", "B"})
        ASSERT_TRUE(tracks->insert(makeTrack(name).take()));
    auto back = castTo<MTrackList>(throughXml(tracks.get()));
    ASSERT_TRUE(back);
    EXPECT_EQ(namesOf(*back), (std::vector<std::string>{"C", "A", "B"}));
    MArchiveFlagsScope withoutMedia(MArchiveModes::kWithoutMedia);
    auto attributes = IPtr<FAttributes>::adopt(new FAttributes);
    EXPECT_TRUE(tracks->storeAttributes(*attributes));
    EXPECT_EQ(attributes->countValues(), 0);
}

// ---- registries

class NamedConstructor : public MTrackEventConstructor {
public:
    explicit NamedConstructor(const char* name) : m_name(name) {}
    IPtr<MTrackEvent> create(CmObject* object, MRoot* root) override
    {
        (void)object;
        (void)root;
        return makeTrack(m_name);
    }
    bool accepts(CmObject* object, MRoot* root) override
    {
        (void)root;
        return object && object->isA(CoreEvent::kClassName);
    }

private:
    const char* m_name;
};

TEST(TrackRegistries, TheFirstAcceptingConstructorMakesTheTrack)
{
    MTrackEventConstructorArray constructors;
    constructors.registerTrackConstructor(std::make_unique<NamedConstructor>("First"));
    constructors.registerTrackConstructor(std::make_unique<NamedConstructor>("Second"));
    auto note = IPtr<CoreEvent>::adopt(new CoreEvent(0.0, 1.0));
    auto made = constructors.createTrackFor(note.get(), nullptr);
    ASSERT_TRUE(made);
    EXPECT_STREQ(made->getName(), "First");
    auto track = makeTrack("Other");
    EXPECT_FALSE(constructors.canCreateTrackFor(track.get(), nullptr));
    EXPECT_FALSE(constructors.createTrackFor(track.get(), nullptr));
}

TEST(TrackRegistries, RootsMakeTracksByTheirClassName)
{
    FComponentRegistry registry;
    registry.registerClass(
        MTrackClasses::kCategory, "TestTrack", 2147483647,
        [](CmObject* context, FComponentDescription*) -> CmObject* {
            return castTo<MRoot>(context) ? makeTrack("Test").take() : nullptr;
        },
        nullptr);
    auto root = IPtr<MRoot>::adopt(new MRoot);
    auto track = root->createTrack(registry, "TestTrack");
    ASSERT_TRUE(track);
    EXPECT_STREQ(track->getName(), "Test");
    EXPECT_FALSE(root->createTrack(registry, "Missing"));
    EXPECT_FALSE(MTrackClasses::createTrack(registry, "TestTrack", nullptr));
}

// ---- the plug-in face

TEST(TrackFace, BothTrackIdentifiersAnswerOneFace)
{
    IPtr<MTrackEvent> track = makeTrack("Keys");
    void* older = nullptr;
    void* newer = nullptr;
    void* object = nullptr;
    ASSERT_EQ(track->queryInterface(Orvantide::ITrack::iid, &older), Orvantide::kResultOk);
    ASSERT_EQ(track->queryInterface(Orvantide::ITrack2::iid, &newer), Orvantide::kResultOk);
    ASSERT_EQ(track->queryInterface(Orvantide::IProjectObject2::iid, &object), Orvantide::kResultOk);
    EXPECT_EQ(older, newer);
    EXPECT_EQ(newer, static_cast<Orvantide::ITrack2*>(track.get()));
    EXPECT_EQ(track->getRefCount(), 4);
    static_cast<Orvantide::ITrack2*>(older)->release();
    static_cast<Orvantide::ITrack2*>(newer)->release();
    static_cast<Orvantide::IProjectObject2*>(object)->release();
    EXPECT_EQ(track->getRefCount(), 1);
}

TEST(TrackFace, RangeIsTheContentsInSeconds)
{
    auto root = MRoot::createForProject(nullptr);
    IPtr<MTrackEvent> track = makeTrack("Keys");
    Orvantide::ITrack2* face = track.get();
    double start = -1.0;
    double end = -1.0;
    EXPECT_EQ(face->getRange(&start, &end), Orvantide::kResultFalse); // nothing changed yet
    track->getNode()->extendRange(1.0, 3.0, false);
    ASSERT_EQ(face->getRange(&start, &end), Orvantide::kResultOk);
    EXPECT_EQ(start, 1.0);
    EXPECT_EQ(end, 3.0);
    EXPECT_TRUE(face->isLinearTime());
    track->getNode()->setDomain(root->makeMusicalDomain()); // 120 BPM: 480 ticks a half second
    track->getNode()->resetRange();
    track->getNode()->extendRange(480.0, 1920.0, false);
    ASSERT_EQ(face->getRange(&start, &end), Orvantide::kResultOk);
    EXPECT_DOUBLE_EQ(start, 0.5);
    EXPECT_DOUBLE_EQ(end, 2.0);
    EXPECT_FALSE(face->isLinearTime());
    EXPECT_EQ(face->getRange(nullptr, &end), Orvantide::kResultFalse);
    auto bare = IPtr<MTrackEvent>::adopt(new MTrackEvent);
    EXPECT_EQ(static_cast<Orvantide::ITrack2*>(bare.get())->getRange(&start, &end), Orvantide::kResultFalse);
}

TEST(TrackFace, SwitchingToMusicalTimeIsOneUndoableStepOrRefused)
{
    auto root = MRoot::createForProject(nullptr);
    IPtr<MTrackEvent> filled = makeTrack("Filled");
    IPtr<MTrackEvent> empty = makeTrack("Empty");
    ASSERT_TRUE(root->getNode()->insert(filled.get()));
    filled->addReference();
    ASSERT_TRUE(root->getNode()->insert(empty.get()));
    empty->addReference();
    addCoreEvent(*filled->getNode(), 1.0);
    auto context = IPtr<MEditContext>::adopt(new MEditContext(root.get()));
    Orvantide::FUnknown* contextFace = context->projectContext();
    GActionProcessor& history = root->getActionProcessor();

    auto other = MRoot::createForProject(nullptr);
    auto foreign = IPtr<MEditContext>::adopt(new MEditContext(other.get()));
    Orvantide::ITrack2* face = filled.get();
    EXPECT_EQ(face->setTimeLinear(nullptr, false, nullptr), Orvantide::kInvalidArgument);
    EXPECT_EQ(face->setTimeLinear(foreign->projectContext(), false, nullptr), Orvantide::kInvalidArgument);
    EXPECT_TRUE(face->isLinearTime());
    EXPECT_EQ(history.countUndo(), 0);

    ASSERT_EQ(face->setTimeLinear(contextFace, false, nullptr), Orvantide::kResultOk);
    EXPECT_FALSE(face->isLinearTime());
    EXPECT_EQ(history.countUndo(), 1);
    history.undo();
    EXPECT_TRUE(face->isLinearTime());

    // Without content the domain changes at once and the history stays as it was.
    ASSERT_EQ(static_cast<Orvantide::ITrack2*>(empty.get())->setTimeLinear(contextFace, false, nullptr),
              Orvantide::kResultOk);
    EXPECT_FALSE(empty->isLinearTime());
    EXPECT_EQ(history.countUndo(), 0);
}

// ---- lanes

TEST(TrackLanes, NewRecordingsGoAboveWhatSoundsOrOverlaps)
{
    IPtr<MTrackEvent> track = makeTrack("Takes");
    MDataNode& node = *track->getNode();
    addCoreEvent(node, 0.0, 4.0)->setVerticalPosition(0);
    addCoreEvent(node, 2.0, 4.0)->setVerticalPosition(1);
    CoreEvent* recording = addCoreEvent(node, 10.0, 2.0);
    recording->setVerticalPosition(3);
    recording->setRecordEnabled(true);
    auto middle = IPtr<CoreEvent>::adopt(new CoreEvent(3.0, 2.0));  // within the first two
    auto late = IPtr<CoreEvent>::adopt(new CoreEvent(10.5, 0.5));   // only over the one being recorded
    auto before = IPtr<CoreEvent>::adopt(new CoreEvent(-1.0, 1.0)); // ends where the first starts
    struct Case {
        int16_t mode;
        const CoreEvent* event;
        int32_t lane;
    };
    const Case cases[] = {
        {1, middle.get(), 3}, {1, late.get(), 2}, {1, before.get(), 1},
        {2, middle.get(), 2}, {2, late.get(), 0}, {2, before.get(), 0},
        {0, middle.get(), 2}, {0, late.get(), 0},
        {3, middle.get(), 0},
    };
    for (const Case& c : cases) {
        track->setLaneMode(c.mode);
        EXPECT_EQ(track->laneForNewEvent(c.event), c.lane) << c.mode << " at " << c.event->getStart();
    }
    IPtr<MTrackEvent> bare = makeTrack("Bare");
    bare->setLaneMode(1);
    EXPECT_EQ(bare->laneForNewEvent(middle.get()), 1);
}

TEST(TrackLanes, LayoutPacksEventsIntoTheFirstFreeLane)
{
    struct Case {
        int16_t mode;
        std::vector<int32_t> vertical;
        std::vector<int32_t> lanes;
        int32_t trackLanes;
    };
    // Events [0,4) [2,6) [5,7) [10,12), placed beforehand on 0, 2, 1, 0.
    const Case cases[] = {
        {0, {0, 2, 1, 0}, {0, 0, 0, 0}, 0}, // no lanes: nothing changes
        {1, {0, 1, 0, 0}, {1, 1, 1, 0}, 1},
        {2, {0, 2, 1, 0}, {2, 2, 2, 2}, 2},
    };
    for (const Case& c : cases) {
        IPtr<MTrackEvent> track = makeTrack("Takes");
        std::vector<CoreEvent*> events;
        const double spans[][2] = {{0.0, 4.0}, {2.0, 4.0}, {5.0, 2.0}, {10.0, 2.0}};
        const int32_t placed[] = {0, 2, 1, 0};
        for (size_t i = 0; i < 4; ++i) {
            events.push_back(addCoreEvent(*track->getNode(), spans[i][0], spans[i][1]));
            events.back()->setVerticalPosition(placed[i]);
        }
        track->setLaneMode(c.mode);
        track->layoutLanes();
        for (size_t i = 0; i < events.size(); ++i) {
            EXPECT_EQ(events[i]->getVerticalPosition(), c.vertical[i]) << c.mode << " event " << i;
            EXPECT_EQ(events[i]->getLane(), c.lanes[i]) << c.mode << " event " << i;
        }
        EXPECT_EQ(track->getLaneCount(), c.trackLanes) << c.mode;
    }
}

TEST(TrackLanes, EditInPlaceIsAnAttributeThatComesAndGoes)
{
    IPtr<MTrackEvent> track = makeTrack("Keys");
    EXPECT_FALSE(track->isEditInPlace());
    track->setEditInPlace(true);
    EXPECT_TRUE(track->isEditInPlace());
    int64_t stored = 0;
    EXPECT_TRUE(track->getAttributes()->getInt64(MTrackEvent::kEditInPlaceKey, stored));
    track->setEditInPlace(false);
    EXPECT_FALSE(track->isEditInPlace());
    EXPECT_FALSE(track->getAttributes()->getInt64(MTrackEvent::kEditInPlaceKey, stored));
}

// ---- tree walks

class FolderTrack : public MTrackEvent {
public:
    bool isFolderTrack() const override { return true; }
};

// Root: Bass (a part of two notes), Folder (holding Inner), Keys (a part, and one automation track).
struct WalkTree {
    IPtr<MRoot> root = MRoot::createForProject(nullptr);
    std::map<MEvent*, std::string> names;

    WalkTree()
    {
        MTrackEvent* bass = addTrack(*root->getNode(), "Bass");
        MPartEvent* riff = addCorePart(*bass->getNode(), 0.0, 4.0);
        names[riff] = "riff";
        names[addCoreEvent(*riff->getNode(), 1.0)] = "n1";
        names[addCoreEvent(*riff->getNode(), 2.0)] = "n2";
        auto inside = IPtr<MTrackList>::adopt(new MTrackList("Folder"));
        auto* folder = new FolderTrack;
        folder->attach(inside.get());
        EXPECT_TRUE(root->getNode()->insert(folder));
        names[folder] = "Folder";
        addTrack(*inside, "Inner");
        MTrackEvent* keys = addTrack(*root->getNode(), "Keys");
        names[addCorePart(*keys->getNode(), 0.0, 2.0)] = "chords";
        auto automation = IPtr<trackstest::MAutomationNode>::adopt(new trackstest::MAutomationNode);
        EXPECT_TRUE(keys->setAutomationNode(automation.get()));
        addTrack(*automation, "Volume");
    }

    MTrackEvent* addTrack(MDataNode& into, const char* name)
    {
        IPtr<MTrackEvent> track = makeTrack(name);
        EXPECT_TRUE(into.insert(track.get()));
        names[track.get()] = name;
        return track.take();
    }

    std::vector<std::string> namesOf(const std::vector<MTrackEvent*>& tracks)
    {
        std::vector<std::string> list;
        for (MTrackEvent* track : tracks)
            list.push_back(names[track]);
        return list;
    }
};

// Answers per name, kDescend for the rest, and notes every visit.
class SteeringTask : public MTraversalTask {
public:
    SteeringTask(WalkTree& tree, std::map<std::string, int32_t> answers) : m_tree(tree), m_answers(std::move(answers)) {}
    int32_t visit(MEvent* event, MContext& context) override
    {
        (void)context;
        const std::string& name = m_tree.names[event];
        visited.push_back(name);
        const auto found = m_answers.find(name);
        return found == m_answers.end() ? kDescend : found->second;
    }
    std::vector<std::string> visited;

private:
    WalkTree& m_tree;
    std::map<std::string, int32_t> m_answers;
};

TEST(TrackWalks, TasksSteerTheDepthFirstWalk)
{
    WalkTree tree;
    struct Case {
        std::map<std::string, int32_t> answers;
        bool completes;
        std::vector<std::string> visited;
    };
    const std::vector<Case> cases = {
        {{}, true, {"Bass", "riff", "n1", "n2", "Folder", "Inner", "Keys", "chords", "Volume"}},
        {{{"Folder", MTraversalTask::kStop}}, false, {"Bass", "riff", "n1", "n2", "Folder"}},
        {{{"Bass", MTraversalTask::kSkip}, {"Keys", MTraversalTask::kSkip}}, true, {"Bass", "Folder", "Inner", "Keys"}},
        {{{"Keys", MTraversalTask::kAutomationOnly}}, true,
         {"Bass", "riff", "n1", "n2", "Folder", "Inner", "Keys", "Volume"}},
    };
    for (const Case& c : cases) {
        SteeringTask task(tree, c.answers);
        EXPECT_EQ(traverseNodeWithoutContext(task, tree.root->getNode()), c.completes);
        EXPECT_EQ(task.visited, c.visited);
        SteeringTask withContext(tree, c.answers);
        MContext context(tree.root.get());
        EXPECT_EQ(traverseNode(tree.root->getNode(), &context, withContext), c.completes);
        EXPECT_EQ(withContext.visited, c.visited);
    }
}

TEST(TrackWalks, CollectorsFindTracksAndFoldersAtAnyDepth)
{
    WalkTree tree;
    MTrackEventCollector tracks;
    EXPECT_TRUE(traverseNodeWithoutContext(tracks, tree.root->getNode()));
    EXPECT_EQ(tree.namesOf(tracks.tracks), (std::vector<std::string>{"Bass", "Folder", "Inner", "Keys", "Volume"}));
    MFolderTrackCollector folders;
    EXPECT_TRUE(traverseNodeWithoutContext(folders, tree.root->getNode()));
    EXPECT_EQ(tree.namesOf(folders.folders), (std::vector<std::string>{"Folder"}));
    MTrackEventCollector none;
    EXPECT_TRUE(traverseNodeWithoutContext(none, nullptr));
    EXPECT_TRUE(none.tracks.empty());
}

// A track whose device link has a channel.
class ChannelTrack : public MTrackEvent {
public:
    explicit ChannelTrack(Orvantide::FUnknown* channel) : m_channel(channel) {}
    Orvantide::FUnknown* getChannel() override { return m_channel; }

private:
    Orvantide::FUnknown* m_channel;
};

TEST(TrackWalks, TheTrackOfAChannelIsFoundAtAnyDepth)
{
    WalkTree tree;
    auto channel = IPtr<MTrack>::adopt(new MTrack);
    auto other = IPtr<MTrack>::adopt(new MTrack);
    auto inner = tree.root->getNode()->getAt(1)->getNode();
    auto* wanted = new ChannelTrack(channel.get());
    ASSERT_TRUE(inner->insert(wanted));
    ASSERT_TRUE(tree.root->getNode()->insert(new ChannelTrack(channel.get()))); // a later one with it
    struct Case {
        Orvantide::FUnknown* channel;
        MTrackEvent* found;
    };
    for (const Case c : {Case{channel.get(), wanted}, Case{other.get(), nullptr}, Case{nullptr, nullptr}}) {
        MTrackEventFromDevice task(c.channel);
        EXPECT_EQ(traverseNodeWithoutContext(task, tree.root->getNode()), c.found == nullptr);
        EXPECT_EQ(task.found(), c.found);
    }
}

TEST(TrackListAccessor, EditsKeepProjectOrderAndMarkTheMembership)
{
    auto root = IPtr<MRoot>::adopt(new MRoot("Project"));
    auto* list = static_cast<MTrackList*>(root->getNode());
    auto order = [list]() {
        std::vector<MEvent*> tracks;
        for (int32_t i = 0; i < list->getCount(); ++i)
            tracks.push_back(list->getAt(i));
        return tracks;
    };
    IPtr<MAccessor> accessor = list->newAccessor(MLockMode::kWrite);
    auto* tracks = castTo<MTrackListAccessor>(accessor.get());
    ASSERT_NE(tracks, nullptr);
    MEvent* drums = makeTrack("drums").take();
    drums->setStart(50.0); // a track list is not ordered by start
    MEvent* bass = makeTrack("bass").take();
    MEvent* keys = makeTrack("keys").take();
    MEvent* pads = makeTrack("pads").take();
    ASSERT_TRUE(tracks->append(drums));
    ASSERT_TRUE(tracks->append(bass));
    ASSERT_TRUE(tracks->insertBefore(drums, keys));
    ASSERT_TRUE(tracks->insertAfter(drums, pads));
    EXPECT_EQ(order(), (std::vector<MEvent*>{keys, drums, pads, bass}));
    EXPECT_EQ(keys->getParentNode(), list);
    EXPECT_EQ(keys->getProjectRoot(), root.get());
    EXPECT_TRUE(list->getChangeFlags() & MDataNode::kChangeMembership);

    auto stranger = IPtr<MTrackEvent>::adopt(new MTrackEvent);
    auto loose = IPtr<MTrackEvent>::adopt(new MTrackEvent);
    EXPECT_FALSE(tracks->insertBefore(stranger.get(), loose.get())) << "beside a track of another list";
    EXPECT_FALSE(tracks->insertAfter(stranger.get(), loose.get()));
    EXPECT_FALSE(tracks->append(keys)) << "already in the list";
    EXPECT_EQ(order(), (std::vector<MEvent*>{keys, drums, pads, bass}));
    EXPECT_EQ(loose->getParentNode(), nullptr);
    accessor = {};
}

TEST(TrackDomains, NewTracksTakeTheDefaultTimeType)
{
    auto root = IPtr<MRoot>::adopt(new MRoot("Project"));
    auto transport = IPtr<TGTransport>::adopt(new TGTransport);
    struct Case {
        int32_t type;
        TTimeDomain::Format display;
        bool musical;
    };
    const Case cases[] = {
        {MTrackEvent::kTimeMusical, TTimeDomain::kSeconds, true},
        {MTrackEvent::kTimeLinear, TTimeDomain::kMusical, false},
        {MTrackEvent::kTimeFollowTransport, TTimeDomain::kMusical, true},
        {MTrackEvent::kTimeFollowTransport, TTimeDomain::kSeconds, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        transport->setDisplayFormat(c.display);
        MTrackEvent::setDefaultTimeType(c.type);
        IPtr<MTrackEvent> track = makeTrack("New");
        track->getNode()->setDomain(c.musical ? gSecondsDomain : root->makeMusicalDomain());
        MTrackEvent::applyDefaultTimeDomain(track.get(), root.get());
        EXPECT_EQ(track->getNode()->getDomain().isMusical(), c.musical);
        EXPECT_EQ(track->isLinearTime(), !c.musical);
    }
    MTrackEvent::setDefaultTimeType(7);
    EXPECT_EQ(MTrackEvent::getDefaultTimeType(), MTrackEvent::kTimeFollowTransport) << "unknown types refused";
    MTrackEvent::setDefaultTimeType(MTrackEvent::kTimeMusical);
}

TEST(TrackCycle, RecordingsAlignToTheLocatorsOnlyWhileTheCycleIsOn)
{
    auto transport = IPtr<TGTransport>::adopt(new TGTransport);
    ASSERT_TRUE(transport->cycleRangeChanged(TTime(gSecondsDomain, 4.0), TTime(gSecondsDomain, 12.0)));
    auto root = IPtr<MRoot>::adopt(new MRoot("Project"));
    IPtr<MTrackEvent> track = makeTrack("Take");
    ASSERT_TRUE(root->getNode()->insert(track.get()));
    MTrackEvent* take = track.take();
    MContext context(root.get(), take->getNode());
    struct Case {
        bool cycle;
        double start;
        double length;
        double alignedStart; // after extendStartToCycle
        double fittedEnd;    // after fitEndToCycle
    };
    const Case cases[] = {
        {true, 6.0, 10.0, 4.0, 12.0},             // starts late, ends late
        {true, 2.0, 6.0, 2.0, 12.0},              // starts early: kept; ends early: reaches the locator
        {true, 4.0, 8.000001, 4.0, 12.000001},    // within 1e-5 of the locator: left alone
        {true, 2.0, 1.0, 2.0, 12.0},              // far before the locator
        {false, 6.0, 10.0, 6.0, 16.0},            // no cycle, no change
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        transport->setCycle(c.cycle);
        CoreEvent* event = addCoreEvent(*take->getNode(), c.start, c.length);
        ASSERT_NE(event, nullptr);
        const double end = c.start + c.length;
        EXPECT_TRUE(take->extendStartToCycle(context, event));
        EXPECT_DOUBLE_EQ(event->getStart(), c.alignedStart);
        EXPECT_DOUBLE_EQ(event->getStart() + event->getLength(), end) << "the end stays";
        EXPECT_TRUE(take->fitEndToCycle(context, event));
        EXPECT_NEAR(event->getStart() + event->getLength(), c.fittedEnd, 1e-9);
    }
    transport->setCycle(false);
}

} // namespace

} // namespace tracks_test
