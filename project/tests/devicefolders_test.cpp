#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "foundation/archive/fintidattributelist.h"
#include "files/path/fnpath.h"
#include "foundation/dialog/ialerthandler.h"
#include "foundation/message/fmessage.h"
#include "project/mmarkerevent.h"
#include "project/tests/coretestkit.h"
#include "project/gactionprocessor.h"
#include "project/iprojectsetuphost.h"
#include "project/mdatanode.h"
#include "project/mdevicetrackevent.h"
#include "project/mmixerinterfaces.h"
#include "studio/devices/pchannel.h"
#include "project/mdevicepath.h"
#include "project/mfoldertrack.h"
#include "project/mlistnode.h"
#include "project/mmacrocommand.h"
#include "project/mprojectlist.h"
#include "project/mroot.h"
#include "project/mtrack.h"
#include "project/mtrackevent.h"
#include "project/parrangement.h"
#include "studio/ports/pconndesc.h"

namespace devicefolders_test {

using Orvantide::IPtr;

constexpr uint32_t kDevF = MEvent::fourCC('D', 'e', 'v', 'F');
constexpr uint32_t kEfAF = MEvent::fourCC('E', 'f', 'A', 'F');
constexpr uint32_t kInAF = MEvent::fourCC('I', 'n', 'A', 'F');

struct Question {
    static bool answer;
    static std::vector<std::string> asked;
    static bool ask(const std::vector<std::string>& names)
    {
        asked = names;
        return answer;
    }
};
bool Question::answer = false;
std::vector<std::string> Question::asked;

class DeviceFolders : public ::testing::Test {
protected:
    struct InstalledList : MProject {
        InstalledList() { setInstance(this); }
        ~InstalledList() override { setInstance(nullptr); }
    };

    void SetUp() override
    {
        ASSERT_TRUE(list.setActiveProject(document.getRoot()));
        Question::asked.clear();
        PArrangement::setPendingTracksQuestion(&Question::ask);
    }
    void TearDown() override { PArrangement::setPendingTracksQuestion(nullptr); }

    MRoot& root() { return *document.getRoot(); }

    // A track whose link names a device by the connection given; no device is connected.
    MTrackEvent* addLinkedTrack(const PConnDesc& connection, const char* name, MDataNode* into = nullptr)
    {
        auto* content = new MListNode("Track");
        auto* track = new MTrackEvent(content);
        content->releaseReference();
        content->setRoot(&root());
        auto link = IPtr<MTrack>::adopt(new MTrack(&root(), connection));
        track->setTrack(link.get());
        track->setName(name);
        EXPECT_TRUE((into ? into : root().getNode())->insert(track));
        return track;
    }

    int32_t trackCount() { return root().getNode()->getCount(); }

    // Devices outlive the document: tracks do not hold them.
    std::vector<IPtr<CmObject>> devices;
    InstalledList list;
    PArrangement document{nullptr};
};

TEST(DeviceFolderInfo, KindsAndCodes)
{
    struct Case {
        int32_t kind;
        bool has;
        uint32_t code;
        const char* name;
    };
    const Case cases[] = {
        {0, false, 0, nullptr},
        {1, true, MEvent::fourCC('G', 'r', 'A', 'F'), "Group Tracks"},
        {2, true, kEfAF, "Effect Automation"},
        {3, true, MEvent::fourCC('M', 's', 'A', 'F'), "Input/Output Channels"},
        {4, true, kInAF, "ZYK Instruments"},
        {5, true, kInAF, "ZYK Instruments"},
        {6, true, MEvent::fourCC('R', 'w', 'A', 'F'), "ReWire Channels"},
        {7, true, MEvent::fourCC('F', 'x', 'A', 'F'), "FX Channels"},
        {8, true, MEvent::fourCC('M', 'D', 'A', 'F'), "MIDI Device Automation"},
        {9, false, 0, nullptr},
    };
    for (const Case& c : cases) {
        uint32_t code = 0;
        const char* name = nullptr;
        ASSERT_EQ(PArrangement::deviceFolderInfo(c.kind, code, name), c.has) << c.kind;
        if (c.has) {
            EXPECT_EQ(code, c.code) << c.kind;
            EXPECT_STREQ(name, c.name);
        }
    }
}

TEST_F(DeviceFolders, AFolderIsCreatedOnceAndFoundAgain)
{
    EXPECT_EQ(document.findDeviceFolder(4), nullptr);
    EXPECT_EQ(document.findDeviceFolder(9), nullptr);
    const int32_t before = trackCount();
    MEvent* folder = document.createDeviceFolder(4, nullptr);
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(trackCount(), before + 1);
    EXPECT_TRUE(PArrangement::isDeviceFolder(folder));
    EXPECT_EQ(document.findDeviceFolder(5), folder) << "kinds 4 and 5 share the instruments folder";
    EXPECT_STREQ(folder->getName(), "ZYK Instruments");
    int64_t height = 0;
    ASSERT_TRUE(folder->getAttributes()->getInt64(MEvent::fourCC('F', 'i', 'x', 'H'), height));
    EXPECT_EQ(height, 20);

    // Through a macro the insert waits for the macro.
    auto macro = IPtr<MMacroCommand>::adopt(new MMacroCommand);
    MEvent* effects = document.createDeviceFolder(7, macro.get());
    ASSERT_NE(effects, nullptr);
    EXPECT_EQ(trackCount(), before + 1);
    EXPECT_EQ(document.findDeviceFolder(7), nullptr);

    EXPECT_EQ(document.getDeviceFolderList(9, nullptr), root().getNode()) << "no folder for the kind";
    EXPECT_EQ(document.getDeviceFolderList(4, nullptr), folder->getNode());
    MDataNode* groups = document.getDeviceFolderList(1, nullptr);
    ASSERT_NE(groups, nullptr);
    EXPECT_EQ(document.findDeviceFolder(1)->getNode(), groups) << "made on demand";
}

TEST_F(DeviceFolders, TheOlderMarkIsFoundAndReplaced)
{
    auto* folder = new MFolderTrack(&root(), "Effects");
    (void)folder->attributes().setInt64(kEfAF, 1);
    ASSERT_TRUE(root().getNode()->insert(folder));
    EXPECT_EQ(document.findDeviceFolder(2), folder);
    int64_t code = 0;
    ASSERT_TRUE(folder->getAttributes()->getInt64(kDevF, code));
    EXPECT_EQ(code, static_cast<int64_t>(kEfAF));
    EXPECT_FALSE(folder->getAttributes()->hasKey(kEfAF));
    EXPECT_STREQ(folder->getName(), "Effect Automation");
    EXPECT_FALSE(PArrangement::isDeviceFolder(nullptr));
}

TEST_F(DeviceFolders, TheUpgradeRenamesMixerAndSynthLinks)
{
    MTrackEvent* mixer = addLinkedTrack(PConnDesc("ZYK Mixer\\Channels\\Audio 1"), "Mixer");
    MTrackEvent* synth = addLinkedTrack(PConnDesc("ZYKSynthDevice", "Synth One"), "Synth");
    MTrackEvent* other = addLinkedTrack(PConnDesc("Outboard", 3), "Other");
    document.upgradeOldProject();
    EXPECT_NE(document.getStateFlags() & PArrangement::kConversionPending, 0);
    EXPECT_EQ(mixer->getChannelLink()->getConnection().getKind(), 2);
    EXPECT_STREQ(mixer->getChannelLink()->getConnection().getFirstName().getText(), "ZYK Mixer");
    EXPECT_STREQ(synth->getChannelLink()->getConnection().getFirstName().getText(), "Synth One");
    EXPECT_STREQ(other->getChannelLink()->getConnection().getFirstName().getText(), "Outboard");
}

TEST_F(DeviceFolders, PendingTracksAreRemovedOnlyWhenTheUserAgrees)
{
    Question::answer = true;
    EXPECT_FALSE(document.removePendingTracks());
    EXPECT_TRUE(Question::asked.empty()) << "nothing unconnected: nothing shown";

    addLinkedTrack(PConnDesc("Lost Synth"), "Lost");
    addLinkedTrack(PConnDesc("Outboard", 3), "Kept");
    const int32_t before = trackCount();
    Question::answer = false;
    EXPECT_FALSE(document.removePendingTracks());
    EXPECT_EQ(Question::asked, std::vector<std::string>{"Lost"});
    EXPECT_EQ(trackCount(), before);
    Question::answer = true;
    EXPECT_TRUE(document.removePendingTracks());
    EXPECT_EQ(trackCount(), before - 1);
}

TEST_F(DeviceFolders, ConversionAsksBeforeRemovingUnboundDeviceTracks)
{
    PConnDesc byId;
    byId.setKind(MDevicePath::kLinkMixerChannel);
    byId.setNumber(0x6000003);
    addLinkedTrack(byId, "Channel 3");
    addLinkedTrack(PConnDesc("ZYK Effects"), "Effects");
    const int32_t before = trackCount();
    Question::answer = false;
    EXPECT_FALSE(document.convertDeviceTracks());
    EXPECT_EQ(Question::asked, std::vector<std::string>{"Channel 3"}) << "the old effects track is no candidate";
    EXPECT_EQ(trackCount(), before) << "declined: kept, automation and all";
    Question::answer = true;
    EXPECT_TRUE(document.convertDeviceTracks());
    EXPECT_EQ(trackCount(), before - 1);
}

// A track that plays through one device.
class OutputTrack : public MTrackEvent {
public:
    OutputTrack(MDataNode* node, CmObject* device) : MTrackEvent(node), m_device(device) {}
    int32_t notify(FMessage& message) override
    {
        if (message.hasName("HasOutput"))
            return message.getObjectArg("Device") == m_device ? 1 : 0;
        return MTrackEvent::notify(message);
    }

private:
    CmObject* m_device;
};

TEST_F(DeviceFolders, FreezeRangesFollowTheDevicesTracksAndEndAtAMarker)
{
    auto synth = IPtr<CmObject>::adopt(new CmObject);
    auto other = IPtr<CmObject>::adopt(new CmObject);
    FMessage ask("GetFreezeParams");
    ask.setObjectArg("Device", synth.get());
    EXPECT_EQ(document.notify(ask), -1) << "no working directory";
    auto folder = IPtr<FNPath>::adopt(new FNPath("/tmp/freeze/", FNPath::kFolder));
    root().setWorkingDirectory(folder.get());

    auto addOutputTrack = [&](CmObject* device) {
        auto* content = new MListNode("Track");
        content->setDomain(gSecondsDomain);
        auto* track = new OutputTrack(content, device);
        content->releaseReference();
        content->setRoot(&root());
        EXPECT_TRUE(root().getNode()->insert(track));
        return track;
    };
    OutputTrack* empty = addOutputTrack(synth.get());
    (void)empty;
    EXPECT_EQ(document.notify(ask), -1) << "the device's tracks hold nothing";

    OutputTrack* track = addOutputTrack(synth.get());
    ASSERT_TRUE(track->getNode()->insert(new CoreEvent(4.0, 2.0)));
    ASSERT_TRUE(track->getNode()->insert(new MMarkerEvent(9.0, 1)));
    OutputTrack* elsewhere = addOutputTrack(other.get());
    ASSERT_TRUE(elsewhere->getNode()->insert(new CoreEvent(1.0, 30.0)));
    root().setLength(120.0);

    ASSERT_EQ(document.notify(ask), 1);
    EXPECT_DOUBLE_EQ(ask.getFloatArg("Start"), 4.0);
    EXPECT_DOUBLE_EQ(ask.getFloatArg("End"), 9.0) << "a closing marker ends the range at its start";
    EXPECT_EQ(ask.getObjectArg("Path"), folder.get());
    EXPECT_DOUBLE_EQ(ask.getFloatArg("MaxEnd"), 120.0);

    FMessage whole("GetFreezeParams");
    ASSERT_EQ(document.notify(whole), 1);
    EXPECT_DOUBLE_EQ(whole.getFloatArg("End"), 31.0);
    FMessage otherMessage("Something");
    EXPECT_EQ(document.notify(otherMessage), 0);
}

// A group channel of the mixer at an index.
class GroupChannel : public PChannel, public IMixerChannelInfo, public IMixerChannelIndex {
public:
    GroupChannel(const char* name, int32_t index) : PChannel(name, name, nullptr), m_index(index) {}
    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override
    {
        if (Orvantide::offerInterface(iid, obj, this,
                                      {{IMixerChannelInfo::iid, static_cast<IMixerChannelInfo*>(this)},
                                       {IMixerChannelIndex::iid, static_cast<IMixerChannelIndex*>(this)}}))
            return Orvantide::kResultOk;
        return PChannel::queryInterface(iid, obj);
    }
    uint32_t addRef() override { return CmObject::addRef(); }
    uint32_t release() override { return CmObject::release(); }
    bool isA(const char* name) const override { return std::string(name) == "PMixerChannel" || PChannel::isA(name); }
    bool applyMute(bool on) override { return on; }
    int32_t getChannelType() override { return 2; } // a group: kind 1
    bool isChannelFrozen() override { return false; }
    bool getInstrumentSlotFrozen(bool&) override { return false; }
    int32_t getMixerIndex() override { return m_index; }
    void setMixerIndex(int32_t index) override { m_index = index; }

private:
    int32_t m_index;
};

TEST_F(DeviceFolders, AutomationTracksGoToTheirFolderInChannelOrder)
{
    auto four = IPtr<GroupChannel>::adopt(new GroupChannel("Group 4", 4));
    auto three = IPtr<GroupChannel>::adopt(new GroupChannel("Group 3", 3));
    devices = {four, three};
    auto create = [&](CmObject* node) {
        FMessage message("CreateAutomation");
        message.setObjectArg("DeviceNode", node);
        return document.notify(message);
    };
    ASSERT_EQ(create(four.get()), 1);
    ASSERT_EQ(create(three.get()), 1);
    MEvent* folder = document.findDeviceFolder(1);
    ASSERT_NE(folder, nullptr);
    ASSERT_EQ(folder->getNode()->getCount(), 2);
    EXPECT_STREQ(folder->getNode()->getAt(0)->getName(), "Group 3") << "index 3 before index 4";
    EXPECT_STREQ(folder->getNode()->getAt(1)->getName(), "Group 4");

    auto plain = IPtr<CmObject>::adopt(new CmObject);
    EXPECT_EQ(create(plain.get()), -1);
    EXPECT_EQ(create(nullptr), -1);

    // Each request is one undo step.
    root().getActionProcessor().undo();
    EXPECT_EQ(folder->getNode()->getCount(), 1);
}

TEST(DevicePath, SegmentsAndFolderNames)
{
    EXPECT_EQ(MDevicePath::split("ZYK Effects\\Send Effects\\Reverb A 1"),
              (std::vector<std::string>{"ZYK Effects", "Send Effects", "Reverb A 1"}));
    EXPECT_EQ(MDevicePath::split("Single"), std::vector<std::string>{"Single"});
    EXPECT_EQ(MDevicePath::split("a\\\\b").size(), 3u);

    const char* sends[] = {"Sends", "send effects", "Effets Send", "Send-Effekte", "Env\xEDos", "Mandate",
                           "Efectos de Env\xEDo", "Effetti Mandata", "\xBE\xDD\xC4\xDE",
                           "\x83\x5A\x83\x93\x83\x68\x83\x47\x83\x74\x83\x46\x83\x4E\x83\x67"};
    for (const char* name : sends)
        EXPECT_TRUE(MDevicePath::isSendFolder(name)) << name;
    EXPECT_FALSE(MDevicePath::isSendFolder("\xEF\xBD\xBE\xEF\xBE\x9D\xEF\xBE\x84\xEF\xBE\x9E")) << "UTF-8 is not what files hold";
    EXPECT_FALSE(MDevicePath::isSendFolder("Inserts"));

    const char* synths[] = {"ZYK Synths", "Synths ZYK", "ZYK-Synths", "ZYK\x93\xAF\x8A\xFA", "Sintetizzatori ZYK"};
    for (const char* name : synths)
        EXPECT_TRUE(MDevicePath::isSynthFolder(name)) << name;
    EXPECT_TRUE(MDevicePath::isMasterInsertFolder("Master Inserts"));
    EXPECT_FALSE(MDevicePath::isSynthFolder("Synths"));
}

TEST(DevicePath, MixerChannelIdentifiersAndInstrumentMatches)
{
    EXPECT_TRUE(MDevicePath::isMixerChannelId(0x6000003));
    EXPECT_EQ(MDevicePath::mixerChannelIndex(0x6000003), 3);
    EXPECT_TRUE(MDevicePath::isMixerChannelId(0x6FFFFFF));
    EXPECT_FALSE(MDevicePath::isMixerChannelId(0x7000003));
    EXPECT_FALSE(MDevicePath::isMixerChannelId(0x5FFFFFF));

    EXPECT_TRUE(MDevicePath::beginsWith("Reverb A 1", "reverb a"));
    EXPECT_FALSE(MDevicePath::beginsWith("Reverb", "Reverb A"));

    const std::vector<std::string> slots = {"Synth", "Synth", "Piano"};
    EXPECT_EQ(MDevicePath::matchInstrument(slots, "Synth"), 0);
    EXPECT_EQ(MDevicePath::matchInstrument(slots, "Synth 2"), 1);
    EXPECT_EQ(MDevicePath::matchInstrument(slots, "Synth 1"), 0);
    EXPECT_EQ(MDevicePath::matchInstrument(slots, "Piano"), 2);
    EXPECT_EQ(MDevicePath::matchInstrument(slots, "Synth 3"), -1);
    EXPECT_EQ(MDevicePath::matchInstrument(slots, "Organ"), -1);
    EXPECT_EQ(MDevicePath::matchInstrument({}, "Synth"), -1);
}

// A node of the fake mixer: a channel (channelType), an instrument (effectType 8) or both kinds of
// instrument node (instrument set), named as the class names the document looks for.
class FakeMixerNode : public PChannel, public IMixerChannelInfo, public IEffectControllerInfo, public IInstrumentSlotInfo {
public:
    FakeMixerNode(const char* name, const char* alias) : PChannel(name, name, nullptr), m_alias(alias) {}
    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override
    {
        if (channelType > 0 && Orvantide::offerInterface(iid, obj, this, {{IMixerChannelInfo::iid, static_cast<IMixerChannelInfo*>(this)}}))
            return Orvantide::kResultOk;
        if (effectType > 0 &&
            Orvantide::offerInterface(iid, obj, this, {{IEffectControllerInfo::iid, static_cast<IEffectControllerInfo*>(this)}}))
            return Orvantide::kResultOk;
        if (instrument && Orvantide::offerInterface(iid, obj, this, {{IInstrumentSlotInfo::iid, static_cast<IInstrumentSlotInfo*>(this)}}))
            return Orvantide::kResultOk;
        return PChannel::queryInterface(iid, obj);
    }
    uint32_t addRef() override { return CmObject::addRef(); }
    uint32_t release() override { return CmObject::release(); }
    bool isA(const char* name) const override { return m_alias == name || PChannel::isA(name); }
    bool applyMute(bool on) override { return on; }
    int32_t getChannelType() override { return channelType; }
    bool isChannelFrozen() override { return false; }
    bool getInstrumentSlotFrozen(bool&) override { return false; }
    int32_t getEffectType() override { return effectType; }
    std::string getInstrumentName() override { return getName().getText(); }
    int32_t getInstrumentSlotIndex() override { return slot; }

    int32_t channelType = 0;
    int32_t effectType = 0;
    bool instrument = false;
    int32_t slot = -1;

private:
    std::string m_alias;
};

class FakeMixer : public CmObject, public IMixerDeviceTracks {
public:
    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override
    {
        if (Orvantide::offerInterface(iid, obj, this, {{IMixerDeviceTracks::iid, static_cast<IMixerDeviceTracks*>(this)}}))
            return Orvantide::kResultOk;
        return CmObject::queryInterface(iid, obj);
    }
    uint32_t addRef() override { return CmObject::addRef(); }
    uint32_t release() override { return CmObject::release(); }
    int32_t countMixerChannels() override { return static_cast<int32_t>(channels.size()); }
    PDeviceNode* mixerChannelAt(int32_t index) override { return index >= 0 && index < countMixerChannels() ? channels[index] : nullptr; }
    PDeviceNode* getMainOutput() override { return output; }
    int32_t getPendingFxChannelCount() override { return static_cast<int32_t>(pendingFx.size()); }
    PDeviceNode* getPendingFxChannel(int32_t index) override { return pendingFx[index]; }
    void removePendingFxChannel(PDeviceNode* channel) override
    {
        pendingFx.erase(std::remove(pendingFx.begin(), pendingFx.end(), channel), pendingFx.end());
    }
    void refreshPendingFxChannels() override { ++refreshes; }
    std::string getFirstInsertName(PDeviceNode* channel) override { return firstInserts[channel]; }
    int32_t getInstrumentCount() override { return static_cast<int32_t>(instruments.size()); }
    PDeviceNode* getInstrument(int32_t index) override { return instruments[index]; }
    PDeviceNode* getParameterDevice(MTrackEvent* lane) override { return parameterOwners[lane]; }

    std::vector<PDeviceNode*> channels;
    PDeviceNode* output = nullptr;
    std::vector<PDeviceNode*> pendingFx;
    std::map<PDeviceNode*, std::string> firstInserts;
    std::vector<PDeviceNode*> instruments;
    std::map<MTrackEvent*, PDeviceNode*> parameterOwners;
    int32_t refreshes = 0;
};

// Only the mixer is asked for.
class MixerHost : public IProjectSetupHost {
public:
    explicit MixerHost(CmObject* mixer) : m_mixer(mixer) { install(this); }
    ~MixerHost() { install(nullptr); }
    bool isTransportRunning() override { return false; }
    void stopTransport() override {}
    void startTransport() override {}
    double getTransportPosition() override { return 0.0; }
    void locateTransport(double, int32_t) override {}
    double getTransportStart() override { return 0.0; }
    double getTransportDisplayOffset() override { return 0.0; }
    int32_t getTransportBarOffset() override { return 0; }
    void setTransportOffsets(double, double) override {}
    void setTransportBarOffset(int32_t) override {}
    int32_t getTransportFrameType() override { return 0; }
    void setTransportFrameType(int32_t) override {}
    int32_t getTransportTimeType() override { return 0; }
    void setTransportTimeType(int32_t) override {}
    IAudioDeviceSetup* getAudioDevice() override { return nullptr; }
    CmObject* getMixerDevice() override { return m_mixer; }
    void getPoolClips(MRoot&, std::vector<PoolClip>&) override {}
    void convertClips(MRoot&, const std::vector<CmObject*>&) override {}
    void refreshAudioViews(MRoot&) override {}

private:
    CmObject* m_mixer;
};

class DeviceConversion : public DeviceFolders {
protected:
    FakeMixerNode* node(const char* name, const char* alias)
    {
        auto made = IPtr<FakeMixerNode>::adopt(new FakeMixerNode(name, alias));
        devices.push_back(made);
        return made.get();
    }
    FakeMixerNode* channel(const char* name, int32_t type, const char* alias = "PMixerChannel")
    {
        FakeMixerNode* made = node(name, alias);
        made->channelType = type;
        return made;
    }
    FakeMixerNode* instrument(const char* name, int32_t slot)
    {
        FakeMixerNode* made = node(name, "ZykCtrlEffect");
        made->effectType = 8;
        made->instrument = true;
        made->slot = slot;
        mixer->instruments.push_back(made);
        return made;
    }
    // An old device track that found no device: its link holds the old identifier or path.
    MDeviceTrackEvent* oldTrack(const PConnDesc& connection, MDataNode* into = nullptr)
    {
        auto track = IPtr<MDeviceTrackEvent>::adopt(new MDeviceTrackEvent(&root(), nullptr, 0));
        track->getChannelLink()->setConnection(connection);
        track->addReference();
        EXPECT_TRUE((into ? into : root().getNode())->insert(track.get()));
        return track.get();
    }
    static PConnDesc channelId(int32_t id)
    {
        PConnDesc connection;
        connection.setKind(MDevicePath::kLinkMixerChannel);
        connection.setNumber(id);
        return connection;
    }
    // An automation track under a track.
    MTrackEvent* lane(MTrackEvent* owner, PDeviceNode* device)
    {
        auto* content = new MListNode("Lane");
        auto* made = new MTrackEvent(content);
        content->releaseReference();
        content->setRoot(&root());
        EXPECT_TRUE(owner->getAutomationNode()->insert(made));
        mixer->parameterOwners[made] = device;
        return made;
    }
    // The tracks bound to the device anywhere in the project.
    std::vector<MTrackEvent*> tracksOf(PDeviceNode* device)
    {
        std::vector<MTrackEvent*> found;
        std::vector<MDataNode*> lists = {root().getNode()};
        for (size_t i = 0; i < lists.size(); ++i)
            for (int32_t j = 0; j < lists[i]->getCount(); ++j) {
                auto* track = castTo<MTrackEvent>(lists[i]->getAt(j));
                if (!track)
                    continue;
                if (track->isFolderTrack() && track->getNode())
                    lists.push_back(track->getNode());
                if (track->getChannelLink() && track->getChannelLink()->getDevice() == device)
                    found.push_back(track);
            }
        return found;
    }

    IPtr<FakeMixer> mixer = IPtr<FakeMixer>::adopt(new FakeMixer);
    MixerHost host{mixer.get()};
};

TEST_F(DeviceConversion, OldIdentifiersAndPathsBindToTheMixer)
{
    std::vector<FakeMixerNode*> groups;
    for (const char* name : {"Group 0", "Audio 1", "Group 2", "Group 3"})
        groups.push_back(channel(name, 2));
    mixer->channels.assign(groups.begin(), groups.end());
    FakeMixerNode* reverb = channel("FX 1", 6, "ZYKFxChannel");
    FakeMixerNode* delay = channel("FX 2", 6, "ZYKFxChannel");
    mixer->pendingFx = {reverb, delay};
    mixer->firstInserts = {{reverb, "Reverb A"}, {delay, "Delay"}};
    FakeMixerNode* synth0 = instrument("Synth", 0);
    FakeMixerNode* synth1 = instrument("Synth", 1);

    MDeviceTrackEvent* byId = oldTrack(channelId(0x6000003));
    MDeviceTrackEvent* notAChannel = oldTrack(channelId(0x7000003));
    MDeviceTrackEvent* byName = oldTrack(PConnDesc("ZYK Mixer\\Channels\\audio 1"));
    MDeviceTrackEvent* send = oldTrack(PConnDesc("ZYK Effects\\Send Effects\\Reverb A 1"));
    MDeviceTrackEvent* first = oldTrack(PConnDesc("ZYK Effects\\ZYK Synths\\Synth"));
    MDeviceTrackEvent* second = oldTrack(PConnDesc("ZYK Effects\\ZYK Synths\\Synth 2"));
    MDeviceTrackEvent* unknown = oldTrack(PConnDesc("ZYK Effects\\Nowhere\\Thing"));
    MDeviceTrackEvent* short1 = oldTrack(PConnDesc("Single"));

    Question::answer = false;
    EXPECT_FALSE(document.convertDeviceTracks());
    EXPECT_EQ(Question::asked.size(), 3u) << "the 0x7000003 track, the unknown path and the one-segment path";
    EXPECT_EQ(byId->getDevice(), groups[3]);
    EXPECT_EQ(byName->getDevice(), groups[1]);
    EXPECT_EQ(send->getDevice(), reverb);
    EXPECT_STREQ(send->getChannelLink()->getConnection().getFirstName().getText(), "ZYK Multitrack");
    EXPECT_EQ(send->getChannelLink()->getConnection().getNumber(), 5);
    EXPECT_EQ(first->getDevice(), synth0);
    EXPECT_EQ(second->getDevice(), synth1);
    for (MDeviceTrackEvent* kept : {notAChannel, unknown, short1})
        EXPECT_EQ(kept->getParentNode(), root().getNode()) << "declined: kept";

    // Every channel, FX channel and instrument has exactly one track now, filed in its folder.
    for (FakeMixerNode* device : {groups[0], groups[1], groups[2], groups[3], reverb, delay, synth0, synth1})
        EXPECT_EQ(tracksOf(device).size(), 1u) << device->getName().getText();
    EXPECT_EQ(byId->getParentNode(), document.findDeviceFolder(1)->getNode());
    MTrackEvent* delayTrack = tracksOf(delay).at(0);
    EXPECT_EQ(delayTrack->getParentNode(), document.findDeviceFolder(7)->getNode());
    EXPECT_EQ(delayTrack->getChannelLink()->getConnection().getKind(), PConnDesc::kNameAndNumber);
    EXPECT_EQ(delayTrack->getChannelLink()->getConnection().getNumber(), 5);
    EXPECT_EQ(mixer->refreshes, 1);
    EXPECT_TRUE(mixer->pendingFx.size() == 1 && mixer->pendingFx[0] == delay) << "the bound FX channel left the list";
}

TEST_F(DeviceConversion, AutomationOfTheOldEffectsAndMasterTracksFindsItsDevices)
{
    FakeMixerNode* output = channel("Stereo Out", 8);
    FakeMixerNode* group = channel("Group 1", 2);
    FakeMixerNode* fx = channel("FX 1", 6, "ZYKFxChannel");
    FakeMixerNode* outside = channel("Outboard", 2);
    mixer->output = output;
    mixer->channels = {output, group};
    mixer->pendingFx = {fx};

    MDeviceTrackEvent* effects = oldTrack(PConnDesc("ZYK Effects"));
    MTrackEvent* groupLane = lane(effects, group);
    MTrackEvent* fxLane = lane(effects, fx);
    MTrackEvent* outsideLane = lane(effects, outside);
    MTrackEvent* orphanLane = lane(effects, nullptr);
    const auto master = IPtr<MDeviceTrackEvent>::share(oldTrack(PConnDesc("ZYK Effects\\Master Inserts\\Limiter")));
    MTrackEvent* insertLane = lane(master.get(), nullptr);
    insertLane->addFlags(0x400);

    Question::answer = true;
    EXPECT_FALSE(document.convertDeviceTracks()) << "nothing was left unbound";
    MTrackEvent* fxTrack = tracksOf(fx).at(0);
    EXPECT_EQ(fxLane->getParentNode(), fxTrack->getAutomationNode()) << "an FX channel's new track takes its lanes";
    EXPECT_EQ(groupLane->getParentNode(), tracksOf(group).at(0)->getAutomationNode());
    ASSERT_EQ(tracksOf(outside).size(), 1u) << "a device without a track gets one";
    EXPECT_EQ(outsideLane->getParentNode(), tracksOf(outside).at(0)->getAutomationNode());

    // The master inserts' lanes went to a new mixer track, which now stands for the main output,
    // first in the output's folder.
    ASSERT_EQ(tracksOf(output).size(), 1u);
    MTrackEvent* mixerTrack = tracksOf(output).at(0);
    EXPECT_EQ(insertLane->getParentNode(), mixerTrack->getAutomationNode());
    EXPECT_FALSE(insertLane->hasFlag(0x400));
    EXPECT_EQ(mixerTrack->getParentNode()->getAt(0), mixerTrack);
    EXPECT_EQ(master->getParentNode(), nullptr) << "the old master track went";

    // A lane no device claims keeps the old effects track alive.
    EXPECT_EQ(orphanLane->getParentNode(), effects->getAutomationNode());
    EXPECT_EQ(effects->getParentNode(), root().getNode());
}

TEST_F(DeviceConversion, WithoutAMixerOnlyFilingAndTheQuestionRemain)
{
    host.install(nullptr);
    MDeviceTrackEvent* lost = oldTrack(channelId(0x6000001));
    Question::answer = false;
    EXPECT_FALSE(document.convertDeviceTracks());
    EXPECT_EQ(lost->getParentNode(), root().getNode());
    EXPECT_EQ(document.getStateFlags() & PArrangement::kConversionPending, 0);
    host.install(&host);
}

TEST_F(DeviceConversion, InstrumentsGetOneSubFolderPerSlot)
{
    FakeMixerNode* slot0 = node("Piano", "ZYKSynthChannel");
    slot0->channelType = 3;
    slot0->instrument = true;
    slot0->slot = 0;
    FakeMixerNode* slot2 = instrument("Strings", 2);
    FakeMixerNode* again = node("Piano Out 2", "ZYKSynthChannel");
    again->channelType = 3;
    again->instrument = true;
    again->slot = 0;
    auto create = [&](CmObject* device) {
        FMessage message("CreateAutomation");
        message.setObjectArg("DeviceNode", device);
        return document.notify(message);
    };
    ASSERT_EQ(create(slot0), 1);
    ASSERT_EQ(create(slot2), 1);
    ASSERT_EQ(create(again), 1);
    MEvent* folder = document.findDeviceFolder(4);
    ASSERT_NE(folder, nullptr);
    ASSERT_EQ(folder->getNode()->getCount(), 2) << "one sub-folder per slot";
    int64_t mark = 0;
    MEvent* first = folder->getNode()->getAt(0);
    ASSERT_TRUE(first->getAttributes()->getInt64(kDevF, mark));
    EXPECT_EQ(mark, 1);
    EXPECT_STREQ(first->getName(), "Piano Out 2") << "the found folder takes the instrument's name";
    EXPECT_EQ(first->getNode()->getCount(), 2);
    MEvent* second = folder->getNode()->getAt(1);
    ASSERT_TRUE(second->getAttributes()->getInt64(kDevF, mark));
    EXPECT_EQ(mark, 3);
    EXPECT_EQ(second->getNode()->getCount(), 1);
    EXPECT_EQ(document.findOrCreateInstrumentFolder(channel("Group", 2), folder, nullptr), nullptr);
}

} // namespace devicefolders_test
