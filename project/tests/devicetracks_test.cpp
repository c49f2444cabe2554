#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "foundation/message/fdependencies.h"
#include "foundation/object/cminterfaces.h"
#include "foundation/value/uintvalue.h"
#include "project/mcontext.h"
#include "project/mdevicetrackevent.h"
#include "project/meditsolotasks.h"
#include "project/mmixerinterfaces.h"
#include "project/mtrack.h"
#include "project/tests/listsfixture.h"
#include "studio/devices/pchannel.h"
#include "studio/studio/psolomanager.h"

namespace devicetracks_test {

namespace {

// A mixer channel as the project sees it: a type, a frozen state and, for synth channels, an
// instrument slot; its name parameter and "mixerIndex" as the mixer's channels offer them.
class DeviceTracksChannel : public PChannel, public IMixerChannelInfo {
public:
    DeviceTracksChannel(const char* name, int32_t type) : PChannel(name, name, nullptr), m_type(type)
    {
        setDeviceName(name);
        m_mixerIndex.setValue(3);
    }
    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override
    {
        if (Orvantide::offerInterface(iid, obj, this, {{IMixerChannelInfo::iid, static_cast<IMixerChannelInfo*>(this)}}))
            return Orvantide::kResultOk;
        return PChannel::queryInterface(iid, obj);
    }
    uint32_t addRef() override { return CmObject::addRef(); }
    uint32_t release() override { return CmObject::release(); }

    bool applyMute(bool on) override { return on; }
    UValue* getParameter(int32_t tag) override
    {
        if (tag != kTagName)
            return PChannel::getParameter(tag);
        getDeviceNameValue().setTarget(this, tag, false);
        return &getDeviceNameValue();
    }
    UValue* findValue(const char* name) override
    {
        return std::string(name) == "mixerIndex" ? &m_mixerIndex : PChannel::findValue(name);
    }

    int32_t getChannelType() override { return m_type; }
    bool isChannelFrozen() override { return frozen; }
    bool getInstrumentSlotFrozen(bool& isFrozen) override
    {
        isFrozen = slotFrozen;
        return hasSlot;
    }

    bool frozen = false;
    bool hasSlot = false;
    bool slotFrozen = false;
    UIntValue m_mixerIndex;

private:
    int32_t m_type;
};

class DeviceTracksEffect : public PDeviceNode, public IEffectControllerInfo {
public:
    explicit DeviceTracksEffect(int32_t type) : m_type(type) {}
    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override
    {
        if (Orvantide::offerInterface(iid, obj, this,
                                      {{IEffectControllerInfo::iid, static_cast<IEffectControllerInfo*>(this)}}))
            return Orvantide::kResultOk;
        return PDeviceNode::queryInterface(iid, obj);
    }
    uint32_t addRef() override { return CmObject::addRef(); }
    uint32_t release() override { return CmObject::release(); }
    int32_t getEffectType() override { return m_type; }

private:
    int32_t m_type;
};

class DeviceTracksMidiDevice : public PDeviceNode, public IMidiDeviceManagerInfo {
public:
    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override
    {
        if (Orvantide::offerInterface(iid, obj, this,
                                      {{IMidiDeviceManagerInfo::iid, static_cast<IMidiDeviceManagerInfo*>(this)}}))
            return Orvantide::kResultOk;
        return PDeviceNode::queryInterface(iid, obj);
    }
    uint32_t addRef() override { return CmObject::addRef(); }
    uint32_t release() override { return CmObject::release(); }
};

template <class T> using DeviceTracksPtr = Orvantide::IPtr<T>;

// A device track for the device, appended to the node.
MDeviceTrackEvent* addDeviceTrack(MDataNode* into, MRoot* root, PDeviceNode* device, int32_t kind = 0)
{
    auto* track = new MDeviceTrackEvent(root, device, kind);
    EXPECT_TRUE(into->insert(track));
    return track;
}

std::string ownNameOf(MTrackEvent* track)
{
    const char* name = track->MTrackEvent::getName();
    return name ? name : "";
}

void deliverDeviceTrackNotices()
{
    if (FDependencies* dependencies = FDependencies::instance())
        dependencies->deliverDeferredChanges();
}

} // namespace

TEST(DeviceTracks, KindTableClassifiesDevices)
{
    struct Case {
        int32_t channelType;
        int32_t kind;
    };
    const Case channels[] = {{2, 1}, {3, 4}, {5, 6}, {6, 7}, {7, 3}, {8, 3}, {1, 0}, {4, 0}};
    for (const auto& c : channels) {
        auto channel = DeviceTracksPtr<DeviceTracksChannel>::adopt(new DeviceTracksChannel("Ch", c.channelType));
        EXPECT_EQ(MDeviceTrackEvent::kindOf(channel.get()), c.kind) << c.channelType;
    }
    const Case effects[] = {{2, 2}, {8, 5}, {3, 0}};
    for (const auto& c : effects) {
        auto effect = DeviceTracksPtr<DeviceTracksEffect>::adopt(new DeviceTracksEffect(c.channelType));
        EXPECT_EQ(MDeviceTrackEvent::kindOf(effect.get()), c.kind) << c.channelType;
    }
    auto midi = DeviceTracksPtr<DeviceTracksMidiDevice>::adopt(new DeviceTracksMidiDevice);
    EXPECT_EQ(MDeviceTrackEvent::kindOf(midi.get()), 8);
    auto plain = DeviceTracksPtr<PDeviceNode>::adopt(new PDeviceNode);
    EXPECT_EQ(MDeviceTrackEvent::kindOf(plain.get()), 0);
    EXPECT_EQ(MDeviceTrackEvent::kindOf(nullptr), 0);
}

TEST(DeviceTracks, ActivationDerivesTheKindAndEditLocksFollowIt)
{
    auto root = makeListsRoot();
    auto group = DeviceTracksPtr<DeviceTracksChannel>::adopt(new DeviceTracksChannel("Group 1", 3));
    auto audio = DeviceTracksPtr<DeviceTracksChannel>::adopt(new DeviceTracksChannel("Audio 1", 2));
    MDeviceTrackEvent* unlocked = addDeviceTrack(root->getNode(), root.get(), group.get());
    MDeviceTrackEvent* locked = addDeviceTrack(root->getNode(), root.get(), audio.get());
    EXPECT_EQ(unlocked->getKind(), 0);
    int64_t row = 0;
    ASSERT_TRUE(unlocked->getAttributes()->getInt64(MDeviceTrackEvent::kRowSettingKey, row));
    EXPECT_EQ(row, 1);
    EXPECT_TRUE(unlocked->getNode()->getState() & MDataNode::kStateListOption);
    EXPECT_NE(unlocked->getAutomationNode(), nullptr);

    for (MDeviceTrackEvent* track : {unlocked, locked}) {
        EXPECT_TRUE(track->activate());
        track->addFlags(MEvent::kPositionLocked);
    }
    EXPECT_EQ(unlocked->getKind(), 4);
    EXPECT_FALSE(unlocked->isEditLocked());
    EXPECT_EQ(locked->getKind(), 1);
    EXPECT_TRUE(locked->isEditLocked());
    EXPECT_EQ(unlocked->getSoloHandler(), static_cast<PSoloHandler*>(group.get()));

    auto given = DeviceTracksPtr<MDeviceTrackEvent>::adopt(new MDeviceTrackEvent(root.get(), group.get(), 5));
    EXPECT_TRUE(given->activate());
    EXPECT_EQ(given->getKind(), 5); // a known kind is kept
    EXPECT_TRUE(given->deactivate());
    for (MDeviceTrackEvent* track : {unlocked, locked})
        EXPECT_TRUE(track->deactivate());
}

TEST(DeviceTracks, NamesFollowEachOtherWhileActive)
{
    auto root = makeListsRoot();
    auto channel = DeviceTracksPtr<DeviceTracksChannel>::adopt(new DeviceTracksChannel("Audio 1", 2));
    MDeviceTrackEvent* track = addDeviceTrack(root->getNode(), root.get(), channel.get());
    EXPECT_TRUE(track->activate());
    EXPECT_EQ(std::string(track->getName()), "Audio 1");
    EXPECT_EQ(ownNameOf(track), "Audio 1");

    channel->getParameter(PDeviceNode::kTagName)->setString("Bass");
    deliverDeviceTrackNotices();
    EXPECT_EQ(ownNameOf(track), "Bass");

    track->setName("Lead");
    deliverDeviceTrackNotices();
    EXPECT_EQ(std::string(channel->getDeviceName().getText()), "Lead");
    EXPECT_EQ(ownNameOf(track), "Lead");

    ASSERT_NE(channel->m_mixerIndex.getValue(), 0);
    EXPECT_TRUE(track->deactivate());
    EXPECT_EQ(channel->m_mixerIndex.getValue(), 0);
    channel->getParameter(PDeviceNode::kTagName)->setString("Keys");
    deliverDeviceTrackNotices();
    EXPECT_EQ(ownNameOf(track), "Lead"); // no longer listening

    auto bare = DeviceTracksPtr<MDeviceTrackEvent>::adopt(new MDeviceTrackEvent);
    EXPECT_EQ(std::string(bare->getName()), "");
    EXPECT_EQ(bare->getDevice(), nullptr);
    EXPECT_EQ(bare->getSoloHandler(), nullptr);
}

TEST(DeviceTracks, DeviceLeavingTakesTheTrackAndAnEmptiedFolder)
{
    auto root = makeListsRoot();
    MTrackEvent* folder = addListsTrack(root->getNode(), root.get());
    MTrackEvent* neighbour = addListsTrack(root->getNode(), root.get());
    auto channel = DeviceTracksPtr<DeviceTracksChannel>::adopt(new DeviceTracksChannel("FX 1", 6));
    MDeviceTrackEvent* track = addDeviceTrack(folder->getNode(), root.get(), channel.get());
    EXPECT_TRUE(track->activate());
    auto automation = new MTrackEvent;
    ASSERT_TRUE(track->getAutomationNode()->insert(automation));
    const int32_t channelHeld = channel->getRefCount();
    const int32_t mixerIndex = channel->m_mixerIndex.getValue();
    ASSERT_NE(mixerIndex, 0);

    track->update(channel.get(), 2);
    ASSERT_EQ(root->getNode()->getCount(), 1);
    EXPECT_EQ(root->getNode()->getAt(0), neighbour);
    EXPECT_EQ(channel->getRefCount(), channelHeld);
    EXPECT_EQ(channel->m_mixerIndex.getValue(), mixerIndex); // the departing device was not called into

    // A folder that keeps other tracks stays.
    MTrackEvent* keeper = addListsTrack(root->getNode(), root.get());
    MDeviceTrackEvent* first = addDeviceTrack(keeper->getNode(), root.get(), channel.get());
    (void)addListsTrack(keeper->getNode(), root.get());
    first->update(channel.get(), 3);
    EXPECT_EQ(root->getNode()->getCount(), 2);
    EXPECT_EQ(keeper->getNode()->getCount(), 1);
}

TEST(DeviceTracks, EditSoloSolosFrozenChannelsAndTakesItBack)
{
    struct Case {
        bool frozen;
        bool hasSlot;
        bool slotFrozen;
        bool soloed;
    };
    const Case cases[] = {
        {true, false, false, true},
        {false, false, false, false},
        {false, true, true, true},  // an instrument whose slot is frozen
        {false, true, false, false},
    };
    for (const auto& c : cases) {
        PSoloManager manager;
        auto root = makeListsRoot();
        auto channel = DeviceTracksPtr<DeviceTracksChannel>::adopt(new DeviceTracksChannel("Audio 1", 2));
        channel->frozen = c.frozen;
        channel->hasSlot = c.hasSlot;
        channel->slotFrozen = c.slotFrozen;
        manager.registerChannel(channel.get());
        MDeviceTrackEvent* track = addDeviceTrack(root->getNode(), root.get(), channel.get());
        MContext context(root.get());

        MSetEditSoloForAudio set(manager);
        EXPECT_EQ(set.visit(track, context), MTraversalTask::kDescend);
        EXPECT_EQ(channel->isSoloed(), c.soloed) << c.frozen << c.hasSlot << c.slotFrozen;
        EXPECT_EQ(track->getAttributes()->hasKey(editSoloKey()), c.soloed);

        MResetEditSoloForAudio reset(manager);
        EXPECT_EQ(reset.visit(track, context), MTraversalTask::kDescend);
        EXPECT_FALSE(channel->isSoloed());
        EXPECT_FALSE(track->getAttributes()->hasKey(editSoloKey()));
        manager.unregisterChannel(channel.get());
    }
}

TEST(DeviceTracks, EditSoloLeavesOtherSolosAndOtherEventsAlone)
{
    PSoloManager manager;
    auto root = makeListsRoot();
    auto channel = DeviceTracksPtr<DeviceTracksChannel>::adopt(new DeviceTracksChannel("Audio 1", 2));
    channel->frozen = true;
    manager.registerChannel(channel.get());
    MDeviceTrackEvent* track = addDeviceTrack(root->getNode(), root.get(), channel.get());
    MContext context(root.get());

    // Soloed by the user: edit solo does not mark it, so its reset leaves the solo.
    ASSERT_TRUE(manager.setSolo(channel.get(), true));
    MSetEditSoloForAudio set(manager);
    (void)set.visit(track, context);
    EXPECT_FALSE(track->getAttributes()->hasKey(editSoloKey()));
    track->attributes().setInt64(editSoloKey(), 0);
    MResetEditSoloForAudio reset(manager);
    (void)reset.visit(track, context);
    EXPECT_TRUE(channel->isSoloed());
    EXPECT_FALSE(track->getAttributes()->hasKey(editSoloKey()));

    // Plain tracks and events without content are passed over; the latter are not entered.
    MTrackEvent* plain = addListsTrack(root->getNode(), root.get());
    EXPECT_EQ(set.visit(plain, context), MTraversalTask::kDescend);
    auto note = Orvantide::IPtr<ListsNote>::adopt(new ListsNote(0, 1));
    EXPECT_EQ(set.visit(note.get(), context), MTraversalTask::kSkip);
    EXPECT_EQ(reset.visit(note.get(), context), MTraversalTask::kSkip);
    manager.unregisterChannel(channel.get());
}

}  // namespace devicetracks_test
