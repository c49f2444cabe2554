// A track's device link: the attribute and stream forms of its connection and channel state,
// damaged records, copied channel states, connecting by kind, the channel a device makes for the
// track and what it is given, the saved state on disconnection and
// while the project closes, and the queue read by an engine thread that never waits for the lock.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchive.h"
#include "foundation/object/cmstring.h"
#include "foundation/stream/fmemorystream.h"
#include "project/mmixerinterfaces.h"
#include "project/mroot.h"
#include "project/mtrack.h"
#include "foundation/component/fcomponentdescription.h"
#include "foundation/component/fcomponentregistry.h"
#include "studio/devices/pchannel.h"
#include "studio/devices/pdevice.h"
#include "studio/devices/pevent.h"
#include "studio/studio/pstudio.h"

namespace devicelink_test {
namespace {

using Orvantide::IPtr;

// A mixer channel as the link sees it: settings it stores, and its place in the mixer.
class DeviceLinkChannel : public PChannel, public IMixerChannelIndex {
public:
    DeviceLinkChannel() : PChannel("Ch1", "Audio 1", nullptr) {}
    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override
    {
        if (Orvantide::offerInterface(iid, obj, this, {{IMixerChannelIndex::iid, static_cast<IMixerChannelIndex*>(this)}}))
            return Orvantide::kResultOk;
        return PChannel::queryInterface(iid, obj);
    }
    uint32_t addRef() override { return CmObject::addRef(); }
    uint32_t release() override { return CmObject::release(); }
    bool applyMute(bool on) override { return on; }
    bool storeAttributes(FAttributes& attributes) override
    {
        attributes.setInt64("Gain", 5);
        return !refuses;
    }
    int32_t getMixerIndex() override { return mixerIndex; }
    void setMixerIndex(int32_t index) override { mixerIndex = index; }

    int32_t mixerIndex = 9;
    bool refuses = false;
};

IPtr<MTrack> makeLink(uint16_t kind, const char* name = "", int32_t number = 0)
{
    PConnDesc connection;
    connection.setKind(kind);
    connection.setFirstName(name);
    connection.setNumber(number);
    return IPtr<MTrack>::adopt(new MTrack(nullptr, connection));
}

IPtr<FAttributes> stateWith(const char* key, int64_t value)
{
    auto state = IPtr<FAttributes>::adopt(new FAttributes);
    state->setInt64(key, value);
    return state;
}

TEST(DeviceLinkAttributes, KeysByKind)
{
    struct Row {
        uint16_t kind;
        const char* name;
        int32_t number;
        std::vector<const char*> present;
        std::vector<const char*> absent;
    };
    const Row rows[] = {
        {MTrack::kDeviceByName, "Stereo Out", 0, {"Connection Type", "Device Name"}, {"Channel ID", "Port Name"}},
        {MTrack::kNoConnection, "", 0, {"Connection Type"}, {"Device Name", "Channel ID"}},
        {MTrack::kOwnedChannel, "Mixer", 7, {"Device Name", "Channel ID"}, {"DeviceAttributes", "AllocData"}},
        {MTrack::kPort, "MIDI", 0, {"Device Name", "Port Name"}, {"Channel ID"}},
    };
    for (const Row& row : rows) {
        auto link = makeLink(row.kind, row.name, row.number);
        FAttributes stored;
        ASSERT_TRUE(link->storeAttributes(stored));
        EXPECT_EQ(stored.getInt64Value("Connection Type"), row.kind);
        for (const char* key : row.present)
            EXPECT_TRUE(stored.contains(key)) << row.kind << " " << key;
        for (const char* key : row.absent)
            EXPECT_FALSE(stored.contains(key)) << row.kind << " " << key;
        auto back = IPtr<MTrack>::adopt(new MTrack);
        ASSERT_TRUE(back->restoreAttributes(stored));
        EXPECT_TRUE(back->getConnection().isEqual(link->getConnection()) || row.kind == MTrack::kNoConnection);
        EXPECT_EQ(back->getConnection().getNumber(), row.number);
    }
}

TEST(DeviceLinkAttributes, MissingTypeFailsAndOlderKindsConvert)
{
    FAttributes noType;
    noType.setText("Device Name", "Out");
    auto link = IPtr<MTrack>::adopt(new MTrack);
    EXPECT_FALSE(link->restoreAttributes(noType));

    struct Row {
        int64_t stored;
        uint16_t expected;
    };
    for (const Row row : {Row{5, MTrack::kDeviceByName}, Row{6, MTrack::kFromOlderFile}}) {
        FAttributes older;
        older.setInt64("Connection Type", row.stored);
        older.setText("DeviceID", "Synth 1");
        ASSERT_TRUE(link->restoreAttributes(older));
        EXPECT_EQ(link->getConnection().getKind(), row.expected);
        EXPECT_STREQ(link->getConnection().getFirstName().getText(), "Synth 1");
    }
    EXPECT_TRUE(link->connect()) << "kind 7 connects to nothing";
    EXPECT_EQ(link->getChannel(), nullptr);
    EXPECT_TRUE(link->disconnect());
}

TEST(DeviceLinkAttributes, OwnedChannelStateWhileDisconnected)
{
    auto link = makeLink(MTrack::kOwnedChannel, "Mixer", 3);
    link->setSavedChannelState(stateWith("Volume", 90));
    FAttributes stored;
    ASSERT_TRUE(link->storeAttributes(stored));
    auto state = castTo<FAttributes>(stored.getObject("DeviceAttributes"));
    ASSERT_TRUE(state);
    EXPECT_EQ(state->getInt64Value("Volume"), 90);

    auto back = IPtr<MTrack>::adopt(new MTrack);
    ASSERT_TRUE(back->restoreAttributes(stored));
    ASSERT_NE(back->getSavedChannelState(), nullptr);
    EXPECT_EQ(back->getSavedChannelState()->getInt64Value("Volume"), 90);

    // Without a state, the attached allocation data with its byte order.
    auto bare = makeLink(MTrack::kOwnedChannel, "Mixer", 3);
    auto data = IPtr<FMemoryStream>::adopt(new FMemoryStream);
    data->setSwap(1);
    bare->setAttachedObject(IPtr<CmObject>(data));
    FAttributes alloc;
    ASSERT_TRUE(bare->storeAttributes(alloc));
    EXPECT_TRUE(alloc.contains("AllocData"));
    EXPECT_EQ(alloc.getInt64Value("AllocDataByteOrder"), 1);
}

TEST(DeviceLinkState, CopiedStateIsMarkedAsADuplicate)
{
    auto link = makeLink(MTrack::kOwnedChannel, "Mixer", 1);
    EXPECT_FALSE(link->copyChannelState()) << "neither a channel nor a saved state";
    link->setSavedChannelState(stateWith("Pan", -3));
    IPtr<FAttributes> copy = link->copyChannelState();
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->getInt64Value(MTrack::kDuplicateKey), 1);
    EXPECT_EQ(copy->getInt64Value("Pan"), -3);
    EXPECT_FALSE(link->getSavedChannelState()->contains(MTrack::kDuplicateKey)) << "the original is unmarked";
}

// ---- stream form ----

std::string archived(CmObject* object)
{
    FMemoryStream stream;
    {
        FObjectArchive writer(&stream, true);
        EXPECT_TRUE(writer.writeObject(object));
    }
    return std::string(reinterpret_cast<const char*>(stream.getData()), static_cast<size_t>(stream.getSize()));
}

IPtr<MTrack> unarchived(const std::string& bytes)
{
    FMemoryStream stream;
    (void)stream.write(bytes.data(), static_cast<int64_t>(bytes.size()));
    stream.rewind();
    FObjectArchive reader(&stream, false);
    auto object = reader.readObject(MTrack::kClassName);
    return reader.getError() == FObjectArchiveBase::kNoError ? castTo<MTrack>(std::move(object)) : IPtr<MTrack>();
}

TEST(DeviceLinkArchive, StreamFormRoundTripsAndRefusesDamage)
{
    auto owned = makeLink(MTrack::kOwnedChannel, "Mixer", 12);
    owned->setSavedChannelState(stateWith("Volume", 64));
    auto port = makeLink(MTrack::kPort, "MIDI In", 0);
    PConnDesc withPort = port->getConnection();
    withPort.setSecondName("Port 2");
    port->setConnection(withPort);
    auto attached = makeLink(MTrack::kOwnedChannel, "Mixer", 2);
    auto data = IPtr<FMemoryStream>::adopt(new FMemoryStream);
    data->setSwap(1);
    attached->setAttachedObject(IPtr<CmObject>(data));

    for (const auto& link : {owned, port, attached, makeLink(MTrack::kDeviceByName, "Out")}) {
        const std::string bytes = archived(link.get());
        auto back = unarchived(bytes);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->getConnection().getKind(), link->getConnection().getKind());
        EXPECT_STREQ(back->getConnection().getFirstName().getText(), link->getConnection().getFirstName().getText());
        EXPECT_STREQ(back->getConnection().getSecondName().getText(),
                     link->getConnection().getSecondName().getText());
        EXPECT_EQ(back->getConnection().getNumber(), link->getConnection().getNumber());
        EXPECT_EQ(archived(back.get()), bytes);
        for (size_t cut = 0; cut < bytes.size(); ++cut)
            EXPECT_FALSE(unarchived(bytes.substr(0, cut))) << "cut at " << cut;
    }
    auto back = unarchived(archived(owned.get()));
    ASSERT_TRUE(back && back->getSavedChannelState());
    EXPECT_EQ(back->getSavedChannelState()->getInt64Value("Volume"), 64);
    auto withData = unarchived(archived(attached.get()));
    ASSERT_TRUE(withData);
    auto* stream = castTo<FMemoryStream>(withData->getAttachedObject());
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->getSwap(), 1);
}

TEST(DeviceLinkArchive, LengthsPastTheStreamAreRefused)
{
    // A kind-1 payload (as an archive of class version 0 reads it) whose embedded channel state
    // claims more bytes than follow.
    for (const int32_t length : {0x7FFFFF70, 64}) {
        FMemoryStream payload;
        ASSERT_TRUE(payload.writeInt16(MTrack::kOwnedChannel));
        ASSERT_TRUE(payload.writeInt32(6) && payload.write("Mixer", 6) == 6);
        ASSERT_TRUE(payload.writeInt16(1));
        ASSERT_TRUE(payload.writeInt32(length));
        ASSERT_TRUE(payload.writeInt32(0));
        payload.rewind();
        auto link = makeLink(MTrack::kNoConnection);
        FObjectArchive reader(&payload, false);
        EXPECT_FALSE(link->readObject(reader)) << length;
        EXPECT_NE(reader.getError(), FObjectArchiveBase::kNoError) << length;
        EXPECT_EQ(link->getConnection().getKind(), MTrack::kNoConnection) << "nothing taken from a refused record";
    }
}

// ---- connecting ----

TEST(DeviceLinkConnection, ConnectByKind)
{
    struct Row {
        uint16_t kind;
        bool result;
    };
    const Row rows[] = {
        {MTrack::kNoConnection, true},   {MTrack::kFromOlderFile, true}, {MTrack::kMixerChannelId, false},
        {MTrack::kOldDeviceId, false},   {MTrack::kOwnedChannel, true},  {MTrack::kPort, true},
        {MTrack::kDeviceByName, false}, // no studio device of that name
    };
    const int32_t before = MTrack::countConnectedLinks();
    for (const Row& row : rows) {
        auto link = makeLink(row.kind, "No Such Device", 1);
        EXPECT_EQ(link->connect(), row.result) << row.kind;
        EXPECT_TRUE(link->isConnected()) << "marked connected all the same: " << row.kind;
        EXPECT_EQ(MTrack::countConnectedLinks(), before + 1);
        EXPECT_FALSE(link->connect()) << "already connected";
        EXPECT_TRUE(link->disconnect());
        EXPECT_FALSE(link->disconnect());
        EXPECT_EQ(MTrack::countConnectedLinks(), before);
    }
    {
        auto dropped = makeLink(MTrack::kNoConnection);
        ASSERT_TRUE(dropped->connect());
    }
    EXPECT_EQ(MTrack::countConnectedLinks(), before) << "a destroyed link leaves the list";
}

TEST(DeviceLinkConnection, DisconnectKeepsTheChannelStateUnlessClosing)
{
    struct Row {
        bool closing;
        bool refuses;
        bool expectMarker;
        bool expectGain;
    };
    const Row rows[] = {{false, false, false, true}, {true, false, true, false}, {false, true, false, false}};
    for (const Row& row : rows) {
        auto channel = IPtr<DeviceLinkChannel>::adopt(new DeviceLinkChannel);
        channel->refuses = row.refuses;
        auto root = IPtr<MRoot>::adopt(new MRoot("Project"));
        auto link = IPtr<MTrack>::adopt(new MTrack(root.get(), PConnDesc("Mixer", 4)));
        link->setSavedChannelState(stateWith("Marker", 1));
        ASSERT_TRUE(link->connect());
        ASSERT_TRUE(link->setChannel(channel.get()));
        EXPECT_EQ(link->getMixerIndex(), 9) << "the mixer channel's own index";
        root->setClosing(row.closing);
        ASSERT_TRUE(link->disconnect());
        EXPECT_EQ(link->getChannel(), nullptr);
        FAttributes* state = link->getSavedChannelState();
        EXPECT_EQ(state && state->contains("Marker"), row.expectMarker) << row.closing << row.refuses;
        EXPECT_EQ(state && state->contains("Gain"), row.expectGain) << row.closing << row.refuses;
        if (row.refuses) {
            EXPECT_EQ(state, nullptr) << "a refusing channel leaves no state behind";
        }
    }
}

TEST(DeviceLinkConnection, MixerIndexWithoutAMixerChannel)
{
    auto link = makeLink(MTrack::kOwnedChannel, "Mixer", 1);
    link->setMixerIndex(17);
    EXPECT_EQ(link->getMixerIndex(), 17);
    EXPECT_EQ(link->getSecondNumber(), 17);
    auto channel = IPtr<DeviceLinkChannel>::adopt(new DeviceLinkChannel);
    ASSERT_TRUE(link->setChannel(channel.get()));
    link->setMixerIndex(4);
    EXPECT_EQ(channel->mixerIndex, 4);
    EXPECT_EQ(link->getSecondNumber(), 17);
    IPtr<FAttributes> copy = link->copyChannelState();
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->getInt64Value("Gain"), 5) << "the channel's current settings";
    EXPECT_EQ(copy->getInt64Value(MTrack::kDuplicateKey), 1);
}

// ---- channels the track owns on a device ----

// A channel that tells what the link did to it, in order, into its device's log.
class OwnedChannel : public PChannel, public IMixerChannelSettings {
public:
    explicit OwnedChannel(std::vector<std::string>& log) : PChannel("Track 1", "Audio 1", nullptr), m_log(log) {}
    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override
    {
        if (Orvantide::offerInterface(iid, obj, this,
                                      {{IMixerChannelSettings::iid, static_cast<IMixerChannelSettings*>(this)}}))
            return Orvantide::kResultOk;
        return PChannel::queryInterface(iid, obj);
    }
    uint32_t addRef() override { return CmObject::addRef(); }
    uint32_t release() override { return CmObject::release(); }
    bool applyMute(bool on) override { return on; }

    bool readSettings(FAttributes& attributes, int32_t mode) override
    {
        m_log.push_back("settings " + std::to_string(mode) + " " + std::to_string(attributes.getInt64Value("Volume")));
        return true;
    }
    bool readSettingsStream(FStream& stream, int32_t mode) override
    {
        int32_t value = 0;
        EXPECT_TRUE(stream.readInt32(value));
        m_log.push_back("stream " + std::to_string(mode) + " " + std::to_string(value));
        return true;
    }
    void resetToDefaults() override { m_log.push_back("defaults"); }
    bool restoreAttributes(FAttributes& attributes) override
    {
        m_log.push_back("restore " + std::to_string(attributes.getInt64Value("Volume")));
        return true;
    }
    bool storeAttributes(FAttributes& attributes) override
    {
        attributes.setInt64("Volume", 77);
        return true;
    }
    bool readObject(FObjectArchiveBase& archive) override
    {
        int32_t value = 0;
        EXPECT_TRUE(archive.getStream() && archive.getStream()->readInt32(value));
        m_log.push_back("object " + std::to_string(value));
        return true;
    }
    void restoreArrangement(CmObject* source, FAttributes& attributes) override
    {
        m_log.push_back(std::string("arrangement ") + (source ? "data" : "none") + " " +
                        (attributes.contains("Volume") ? "state" : "bare"));
    }
    void readArrangement(CmObject* source, FObjectArchiveBase& archive) override
    {
        (void)archive;
        m_log.push_back(std::string("arrangement ") + (source ? "data" : "none") + " stream");
    }

private:
    std::vector<std::string>& m_log;
};

class OwningDevice : public PDevice {
public:
    OwningDevice() : PDevice("Mixer", "Mixer") {}
    PDeviceNode* createChannel(int32_t type, int32_t arg) override
    {
        log.push_back("create " + std::to_string(type) + " " + std::to_string(arg));
        auto* channel = new OwnedChannel(log);
        if (!addChannel(channel)) {
            channel->release();
            return nullptr;
        }
        return channel;
    }
    bool deleteChannel(PDeviceNode* channel) override
    {
        log.push_back("delete");
        return removeChannel(channel);
    }
    void channelsChanged() override { log.push_back("changed"); }
    void channelsUpdated() override { log.push_back("updated"); }

    std::vector<std::string> log;
};

struct OwnedChannelStudio {
    FComponentRegistry registry;
    PStudio studio{&registry};
    OwningDevice* device = new OwningDevice;

    OwnedChannelStudio() { EXPECT_TRUE(studio.addDevice(device, 0)); }
};

IPtr<FMemoryStream> setupStream(std::initializer_list<uint32_t> words)
{
    auto stream = IPtr<FMemoryStream>::adopt(new FMemoryStream);
    stream->setSwap(1);
    for (const uint32_t word : words)
        EXPECT_TRUE(stream->writeInt32(static_cast<int32_t>(word)));
    return stream;
}

TEST(DeviceLinkOwnedChannel, TheDeviceMakesTheChannelAndItTakesWhatTheLinkKept)
{
    using Log = std::vector<std::string>;
    auto original = makeLink(MTrack::kOwnedChannel, "Mixer", 3);
    original->setSavedChannelState(stateWith("Volume", 60));
    struct Row {
        const char* what;
        IPtr<FAttributes> state;
        IPtr<FMemoryStream> setup;
        Log expected;
    };
    const Row rows[] = {
        {"a copy's state is pasted", original->copyChannelState(), {}, {"arrangement data bare", "settings 2 60"}},
        {"a saved state is restored", stateWith("Volume", 60), {}, {"arrangement data state", "restore 60"}},
        {"a settings stream", {}, setupStream({0x88664422u, 42}), {"arrangement data bare", "stream 2 42"}},
        {"an object record", {}, setupStream({7}), {"arrangement data stream", "object 7"}},
        {"nothing kept", {}, {}, {"defaults", "arrangement data bare"}},
    };
    for (const Row& row : rows) {
        OwnedChannelStudio rig;
        auto link = makeLink(MTrack::kOwnedChannel, "Mixer", 3);
        link->setSecondNumber(12);
        link->setAttachedObject(IPtr<CmObject>::adopt(new FMemoryStream));
        if (row.state)
            link->setSavedChannelState(row.state);
        if (row.setup) {
            FAttributes stored;
            stored.setInt64("Connection Type", MTrack::kOwnedChannel);
            stored.setText("Device Name", "Mixer");
            stored.setInt64("Channel ID", 3);
            stored.setObject("ChannelSetup", IPtr<CmObject>(row.setup));
            ASSERT_TRUE(link->restoreAttributes(stored));
            ASSERT_NE(link->getChannelSetupStream(), nullptr);
        }
        ASSERT_TRUE(link->connect()) << row.what;
        Log expected{"changed", "create 3 12"};
        expected.insert(expected.end(), row.expected.begin(), row.expected.end());
        expected.push_back("updated");
        EXPECT_EQ(rig.device->log, expected) << row.what;
        ASSERT_NE(link->getChannel(), nullptr) << row.what;
        EXPECT_EQ(rig.device->findChannel(link->getChannel()), 0);
        EXPECT_EQ(link->getSavedChannelState(), nullptr) << "the channel holds the state now: " << row.what;
        EXPECT_EQ(link->getChannelSetupStream(), nullptr) << row.what;
        EXPECT_EQ(link->getAttachedObject(), nullptr) << row.what;

        // Settings read while connected go straight to the channel.
        FAttributes applied;
        applied.setInt64("Connection Type", MTrack::kOwnedChannel);
        applied.setText("Device Name", "Mixer");
        applied.setObject("DeviceAttributes", IPtr<CmObject>::adopt(stateWith("Volume", 5).take()));
        rig.device->log.clear();
        ASSERT_TRUE(link->restoreAttributes(applied));
        EXPECT_EQ(rig.device->log, (Log{"settings 3 5"})) << row.what;

        // Disconnecting keeps the channel's settings and has the device delete the channel.
        rig.device->log.clear();
        ASSERT_TRUE(link->disconnect());
        EXPECT_EQ(rig.device->log, (Log{"delete"})) << row.what;
        EXPECT_EQ(link->getChannel(), nullptr);
        EXPECT_EQ(rig.device->getChannelCount(), 0);
        ASSERT_NE(link->getSavedChannelState(), nullptr) << row.what;
        EXPECT_EQ(link->getSavedChannelState()->getInt64Value("Volume"), 77);
    }
}

TEST(DeviceLinkOwnedChannel, NoDeviceOrNoChannelLeavesTheKeptStateAlone)
{
    OwnedChannelStudio rig;
    auto elsewhere = makeLink(MTrack::kOwnedChannel, "Other Mixer", 1);
    elsewhere->setSavedChannelState(stateWith("Volume", 60));
    ASSERT_TRUE(elsewhere->connect());
    EXPECT_EQ(elsewhere->getChannel(), nullptr);
    ASSERT_NE(elsewhere->getSavedChannelState(), nullptr) << "kept for a device that comes later";
    EXPECT_TRUE(rig.device->log.empty());

    struct Refusing : OwningDevice {
        PDeviceNode* createChannel(int32_t, int32_t) override { return nullptr; }
    };
    auto link = makeLink(MTrack::kOwnedChannel, "Mixer", 1);
    link->setSavedChannelState(stateWith("Volume", 60));
    ASSERT_TRUE(rig.studio.removeDevice(rig.device));
    auto* refusing = new Refusing;
    ASSERT_TRUE(rig.studio.addDevice(refusing, 0));
    ASSERT_TRUE(link->connect());
    EXPECT_EQ(link->getChannel(), nullptr);
    EXPECT_EQ(refusing->log, (std::vector<std::string>{"changed", "updated"})) << "the bracket closes all the same";
    ASSERT_NE(link->getSavedChannelState(), nullptr);
    EXPECT_EQ(link->getSavedChannelState()->getInt64Value("Volume"), 60);
    EXPECT_TRUE(link->disconnect());
}

// ---- a device found or made by name ----

CmObject* makeNamedLinkDevice(CmObject*, FComponentDescription* entry)
{
    (void)entry;
    return new PDevice("Sampler", "Sampler");
}

TEST(DeviceLinkByName, AMissingDeviceIsMadeByItsClassNameAndThenFound)
{
    FComponentRegistry registry;
    registry.registerClass("Device Class", "Sampler", FComponentDescription::kManyInstances, makeNamedLinkDevice,
                           nullptr);
    PStudio studio{&registry};
    ASSERT_EQ(studio.findDeviceByName("Sampler"), nullptr);
    auto first = makeLink(MTrack::kDeviceByName, "Sampler");
    ASSERT_TRUE(first->connect());
    PDevice* made = studio.findDeviceByName("Sampler");
    ASSERT_NE(made, nullptr) << "made and added to the studio";
    EXPECT_EQ(first->getChannel(), made);
    EXPECT_EQ(studio.countDevices(), 1);
    auto second = makeLink(MTrack::kDeviceByName, "Sampler");
    ASSERT_TRUE(second->connect());
    EXPECT_EQ(second->getChannel(), made) << "found, not made again";
    EXPECT_EQ(studio.countDevices(), 1);

    auto unknown = makeLink(MTrack::kDeviceByName, "Nothing Of That Name");
    EXPECT_FALSE(unknown->connect()) << "neither found nor made";
    EXPECT_EQ(unknown->getChannel(), nullptr);
    EXPECT_EQ(studio.countDevices(), 1);
    EXPECT_EQ(studio.makeDeviceByName(""), nullptr);
    EXPECT_EQ(studio.makeDeviceByName(nullptr), nullptr);
    for (MTrack* link : {first.get(), second.get(), unknown.get()})
        EXPECT_TRUE(link->disconnect());
    EXPECT_EQ(first->getChannel(), nullptr);
}

// ---- the queue ----

IPtr<PEvent> eventAt(double time)
{
    auto event = IPtr<PEvent>::adopt(new PEvent);
    event->setTime(time);
    return event;
}

std::vector<double> timesOf(MEventQueueAccessor accessor)
{
    std::vector<double> times;
    while (PEvent* event = accessor.next())
        times.push_back(event->getTime());
    return times;
}

TEST(DeviceLinkQueue, EventsInTimeOrder)
{
    auto link = makeLink(MTrack::kNoConnection);
    for (const double time : {3.0, 1.0, 2.0, 1.0})
        ASSERT_TRUE(link->queueEvent(eventAt(time).get()));
    EXPECT_FALSE(link->queueEvent(nullptr));
    EXPECT_EQ(timesOf(link->accessQueue()), (std::vector<double>{1, 1, 2, 3}));
    auto accessor = link->accessQueue();
    (void)accessor.next();
    MEventQueueAccessor copy(accessor);
    ASSERT_NE(copy.next(), nullptr);
    EXPECT_EQ(copy.next()->getTime(), 2.0) << "a copy reads on from the same place";
    accessor.first();
    EXPECT_EQ(accessor.next()->getTime(), 1.0);
    link->resetQueue();
    EXPECT_EQ(link->countQueued(), 0);
}

TEST(DeviceLinkQueue, EngineThreadNeverWaitsForTheUserInterfacesLock)
{
    auto link = makeLink(MTrack::kNoConnection);
    ASSERT_TRUE(link->queueEvent(eventAt(1.0).get()));
    std::atomic<int32_t> locked{-1};
    std::atomic<int32_t> seen{-1};
    auto engineBlock = [&] {
        MEventQueueAccessor accessor = link->tryAccessQueue();
        locked = accessor.isLocked() ? 1 : 0;
        int32_t count = 0;
        while (accessor.next())
            ++count;
        seen = count;
    };
    {
        // The user-interface thread holds the lock while it fills the queue.
        MEventQueueAccessor filling = link->accessQueue();
        std::thread engine(engineBlock);
        engine.join(); // returns although the lock stays held: the engine only tried
        EXPECT_EQ(locked.load(), 0);
        EXPECT_EQ(seen.load(), 0) << "nothing read without the lock";
    }
    std::thread engine(engineBlock);
    engine.join();
    EXPECT_EQ(locked.load(), 1);
    EXPECT_EQ(seen.load(), 1);
}

} // namespace
} // namespace devicelink_test
