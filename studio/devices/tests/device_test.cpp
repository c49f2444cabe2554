#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/message/fmessage.h"
#include "foundation/object/cmlinkedlist.h"
#include "studio/devices/pdevice.h"
#include "studio/devices/pdevicenode.h"
#include "studio/ports/aspeakerarrangement.h"
#include "studio/ports/pconndesc.h"
#include "studio/ports/pport.h"
#include "studio/ports/pportregistry.h"

namespace device_test {

namespace {

std::vector<std::string>* s_log = nullptr;

// A port of a given media type that records opening, closing and the messages handed to it.
class LoggingPort : public PPort {
public:
    LoggingPort(PDeviceNode* owner, const char* name, bool deviceInput, const char* media)
        : PPort(owner, name), m_media(media)
    {
        setFlag(kDeviceInput, deviceInput);
    }
    const char* getMediaType() const override { return m_media; }
    bool addConnection(PPort* other) override { return !m_refuses && PPort::addConnection(other); }
    bool open() override { return log("open "); }
    bool close() override { return log("close "); }
    int32_t notify(FMessage& message) override
    {
        m_messages.push_back(std::string(message.getName().getText()) + " " +
                             std::to_string(message.getInt64Arg("State")) + " " +
                             (message.getObjectArg("Device") ? message.getObjectArg("Device")->getClassName() : "-"));
        return 1;
    }
    std::vector<std::string> m_messages;
    bool m_refuses = false;

private:
    bool log(const char* what)
    {
        if (s_log)
            s_log->push_back(what + std::string(getName().getText()));
        return true;
    }
    const char* m_media;
};

using DevicePtr = Orvantide::IPtr<PDevice>;

DevicePtr makeDevice(const char* name) { return DevicePtr::adopt(new PDevice(name, nullptr)); }

LoggingPort* addPort(PDevice& device, const char* name, bool deviceInput, const char* media, bool reg = false)
{
    auto* port = new LoggingPort(&device, name, deviceInput, media);
    EXPECT_TRUE(deviceInput ? device.addInput(port, reg) : device.addOutput(port, reg));
    return port;
}

} // namespace

// ---------------------------------------------------------------------------------------------------

TEST(DevicePorts, LookUpByMediaTypeAndName)
{
    DevicePtr device = makeDevice("Box");
    addPort(*device, "Audio In", true, "audio");
    LoggingPort* midi1 = addPort(*device, "Midi A", true, "midi");
    addPort(*device, "Audio In 2", true, "audio");
    LoggingPort* midi2 = addPort(*device, "Midi B", true, "MIDI");
    LoggingPort* out = addPort(*device, "Out", false, "midi");

    EXPECT_EQ(device->getInputCount(), 4);
    EXPECT_EQ(device->getInputCount("MIDI"), 2);
    EXPECT_EQ(device->getInputPort(0, "midi"), midi1);
    EXPECT_EQ(device->getInputPort(1, "MIDI"), midi2);
    EXPECT_EQ(device->getInputPort(2, "midi"), nullptr);
    EXPECT_EQ(device->getInputPort(-1), nullptr);
    EXPECT_EQ(device->getOutputCount("audio"), 0);
    EXPECT_EQ(device->findInputByName("Midi B"), midi2);
    EXPECT_EQ(device->findInputByName("Out"), nullptr);
    EXPECT_EQ(device->findPort("Box", "Out", false), out);
    EXPECT_EQ(device->findPort(nullptr, "Out", false), out);
    EXPECT_EQ(device->findPort("Other", "Out", false), nullptr);
    EXPECT_EQ(device->findPort("Box", "Midi A", true), midi1);
}

TEST(DevicePorts, CollectsTheConnectionsOfAnOutput)
{
    DevicePtr device = makeDevice("Box");
    DevicePtr other = makeDevice("Other");
    LoggingPort* out = addPort(*device, "Out", false, "midi");
    out->setFlag(PPort::kMulti, true);
    LoggingPort* a = addPort(*other, "A", true, "midi");
    LoggingPort* b = addPort(*other, "B", true, "midi");
    ASSERT_TRUE(out->connect(a));
    ASSERT_TRUE(out->connect(b));
    CmLinkedList list;
    EXPECT_TRUE(device->collectOutputConnections(0, list));
    EXPECT_EQ(list.count(), 2);
    EXPECT_TRUE(list.contains(a) && list.contains(b));
    EXPECT_FALSE(device->collectOutputConnections(1, list));
    EXPECT_TRUE(device->disconnectAllPorts());
    EXPECT_EQ(a->getConnectionCount() + b->getConnectionCount(), 0);
}

TEST(DevicePorts, RegisteredPortsLeaveTheRegistryWithTheirDevice)
{
    PPortRegistry* registry = PPortRegistry::instance();
    const int32_t before = registry->getPortCount();
    DevicePtr keeper = makeDevice("Keeper");
    LoggingPort* partner = addPort(*keeper, "In", true, "midi");
    {
        DevicePtr device = makeDevice("Gone");
        LoggingPort* out = addPort(*device, "Out", false, "midi", true);
        LoggingPort* spare = addPort(*device, "Spare", false, "midi", true);
        EXPECT_TRUE(out->hasFlag(PPort::kRegistered));
        EXPECT_EQ(registry->getPortCount(), before + 2);
        ASSERT_TRUE(out->connect(partner));

        EXPECT_TRUE(device->removeOutput(spare));
        EXPECT_EQ(registry->getPortCount(), before + 1);
        EXPECT_FALSE(device->removeOutput(spare));
    }
    EXPECT_EQ(registry->getPortCount(), before);
    EXPECT_EQ(partner->getConnectionCount(), 0);
}

TEST(DevicePorts, ActivationOrderIsOutputsThenInputs)
{
    std::vector<std::string> log;
    s_log = &log;
    DevicePtr device = makeDevice("Box");
    addPort(*device, "in", true, "midi");
    addPort(*device, "out", false, "midi");
    EXPECT_TRUE(device->restart());
    s_log = nullptr;
    EXPECT_EQ(log, (std::vector<std::string>{"close out", "close in", "open out", "open in"}));
}

TEST(DevicePorts, ActiveStateReachesThePartnersOfMidiInputs)
{
    DevicePtr device = makeDevice("Box");
    DevicePtr other = makeDevice("Other");
    LoggingPort* midiIn = addPort(*device, "Midi", true, "midi");
    LoggingPort* audioIn = addPort(*device, "Audio", true, "audio");
    LoggingPort* midiPartner = addPort(*other, "A", false, "midi");
    LoggingPort* audioPartner = addPort(*other, "B", false, "audio");
    ASSERT_TRUE(midiIn->connect(midiPartner));
    ASSERT_TRUE(audioIn->connect(audioPartner));
    device->setActive(true);
    device->setActive(false);
    EXPECT_EQ(midiPartner->m_messages, (std::vector<std::string>{"SetFreezeLock 1 PDevice", "SetFreezeLock 0 PDevice"}));
    EXPECT_TRUE(audioPartner->m_messages.empty());
}

// ---------------------------------------------------------------------------------------------------

TEST(DeviceConnector, ConnectsTheFirstMatchingPort)
{
    struct Case {
        const char* what;
        const char* ownInputMedia;   // null: no input
        const char* ownOutputMedia;  // null: no output
        bool otherIsDeviceInput;
        const char* otherMedia;
        bool otherRefuses;
        Orvantide::tresult result;
        bool connected;
        int32_t ownCount; // afterwards; -1 without an own port
    };
    const Case cases[] = {
        {"no ports", nullptr, nullptr, false, "midi", false, Orvantide::kResultFailed, false, -1},
        {"output feeds our input", "midi", nullptr, false, "midi", false, Orvantide::kResultOk, true, 1},
        {"input takes our output", nullptr, "midi", true, "midi", false, Orvantide::kResultOk, true, 1},
        {"no output for an input", "midi", nullptr, true, "midi", false, Orvantide::kResultFailed, false, 1},
        {"media differ", "audio", nullptr, false, "midi", false, Orvantide::kInvalidArgument, false, 1},
        {"media case ignored", "MIDI", nullptr, false, "midi", false, Orvantide::kResultOk, true, 1},
        // The old partner is gone by then; the refusal must not be reported as a connection.
        {"partner refuses", "midi", nullptr, false, "midi", true, Orvantide::kResultFailed, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DevicePtr device = makeDevice("Box");
        DevicePtr other = makeDevice("Other");
        LoggingPort* old = addPort(*other, "Old", !c.otherIsDeviceInput, "midi");
        LoggingPort* own = nullptr;
        if (c.ownInputMedia)
            own = addPort(*device, "in", true, c.ownInputMedia);
        if (c.ownOutputMedia)
            own = addPort(*device, "out", false, c.ownOutputMedia);
        if (own) {
            ASSERT_TRUE(own->connect(old));
        }
        LoggingPort* target = addPort(*other, "Target", c.otherIsDeviceInput, c.otherMedia);
        target->m_refuses = c.otherRefuses;

        Orvantide::IConnector* connector = device.get();
        EXPECT_EQ(connector->connect(target->getIPort()), c.result);
        EXPECT_EQ(connector->isConnected(target->getIPort()), c.connected);
        EXPECT_EQ(own ? own->getConnectionCount() : -1, c.ownCount);
        EXPECT_EQ(target->getConnectionCount(), c.connected ? 1 : 0);
    }
}

TEST(DeviceConnector, NullDisconnectsAndForeignObjectsAreRefused)
{
    DevicePtr device = makeDevice("Box");
    Orvantide::IConnector* connector = device.get();
    CmObject foreign;
    EXPECT_EQ(connector->connect(nullptr), Orvantide::kResultOk);
    EXPECT_EQ(connector->connect(&foreign), Orvantide::kInvalidArgument);
    EXPECT_FALSE(connector->isConnected(nullptr));
    EXPECT_FALSE(connector->isConnected(&foreign));

    DevicePtr other = makeDevice("Other");
    LoggingPort* in = addPort(*device, "in", true, "midi");
    LoggingPort* out = addPort(*other, "out", false, "midi");
    ASSERT_EQ(connector->connect(out->getIPort()), Orvantide::kResultOk);
    EXPECT_EQ(connector->connect(nullptr), Orvantide::kResultOk);
    EXPECT_EQ(in->getConnectionCount(), 0);
    EXPECT_EQ(out->getConnectionCount(), 0);

    void* obj = nullptr;
    ASSERT_EQ(device->queryInterface(Orvantide::IConnector::iid, &obj), Orvantide::kResultOk);
    EXPECT_EQ(obj, static_cast<void*>(connector));
    connector->release();
}

// ---------------------------------------------------------------------------------------------------

TEST(DeviceChannels, LiveInAChannelsFolderMadeOnDemand)
{
    DevicePtr device = makeDevice("Mixer");
    EXPECT_EQ(device->getChannelCount(), 0);
    EXPECT_EQ(device->getChannel(0), nullptr);
    EXPECT_EQ(device->findChannel(nullptr), -1);
    EXPECT_FALSE(device->removeChannelAt(0));
    EXPECT_EQ(device->countChildren(), 0);

    auto* one = new PDeviceNode("One", nullptr, nullptr);
    ASSERT_TRUE(device->addChannel(one));
    auto* two = new PDeviceNode("Two", nullptr, nullptr);
    ASSERT_TRUE(device->insertChannel(two, 0));
    ASSERT_EQ(device->countChildren(), 1);
    FNode* folder = device->getChild(0);
    EXPECT_EQ(std::string(folder->getName().getText()), "Channels");
    EXPECT_EQ(device->getChannelCount(), 2);
    EXPECT_EQ(device->getChannel(0), two);
    EXPECT_EQ(device->findChannel(one), 1);
    EXPECT_TRUE(device->removeChannelAt(0));
    EXPECT_EQ(device->getChannelCount(), 1);

    // Taking the folder away forgets it; the next channel gets a new one.
    ASSERT_TRUE(device->removeChild(folder));
    folder->releaseReference();
    EXPECT_EQ(device->getChannelCount(), 0);
    ASSERT_TRUE(device->addChannel(new PDeviceNode("Three", nullptr, nullptr)));
    EXPECT_EQ(device->getChannelCount(), 1);
    EXPECT_EQ(device->countChildren(), 1);
}

TEST(DeviceCategory, DefaultCategoryIsStoredEmpty)
{
    struct Case {
        const char* before;
        const char* set;
        const char* answer;
    };
    const Case cases[] = {
        {"", "Remote", "Remote"},
        {"Remote", "Device Class", "Device Class"},
        {"", "Device Class", "Device Class"},
        {"Remote", "", "Device Class"},
    };
    for (const Case& c : cases) {
        DevicePtr device = makeDevice("Box");
        device->setCategory(c.before);
        device->setCategory(c.set);
        EXPECT_STREQ(device->getCategory(), c.answer) << c.before << " then " << c.set;
    }
}

TEST(DeviceCopy, HoldsClonesOfThePorts)
{
    DevicePtr device = makeDevice("Box");
    auto* in = new PInput(device.get(), "In");
    ASSERT_TRUE(device->addInput(in, false));
    device->setCategory("Remote");
    auto copy = Orvantide::IPtr<CmObject>::adopt(device->clone());
    PDevice* twin = castTo<PDevice>(copy.get());
    ASSERT_NE(twin, nullptr);
    ASSERT_EQ(twin->getInputCount(), 1);
    EXPECT_NE(twin->getInputPort(0), in);
    EXPECT_EQ(twin->getInputPort(0)->getName(), in->getName());
    EXPECT_STREQ(twin->getCategory(), "Remote");
}

// Under the address sanitizer: neither the copy's ports nor its channels may reach into the original
// or into partners that end before the copy.
TEST(DeviceCopy, OutlivesTheOriginalAndItsPartners)
{
    DevicePtr device = makeDevice("Box");
    DevicePtr other = makeDevice("Other");
    auto* in = new PInput(device.get(), "In"); // a class the copy can clone
    ASSERT_TRUE(device->addInput(in, false));
    LoggingPort* out = addPort(*other, "Out", false, "midi");
    ASSERT_TRUE(in->connect(out));
    in->setFlag(PPort::kRegistered, true); // as if registered; no registry in this test
    ASSERT_TRUE(device->addChannel(new PDeviceNode("One", nullptr, nullptr)));

    auto copy = Orvantide::IPtr<CmObject>::adopt(device->clone());
    PDevice* twin = castTo<PDevice>(copy.get());
    ASSERT_NE(twin, nullptr);
    PPort* twinIn = twin->getInputPort(0);
    ASSERT_NE(twinIn, nullptr);
    EXPECT_EQ(twinIn->getOwner(), twin);
    EXPECT_EQ(twinIn->getConnectionCount(), 0);
    EXPECT_FALSE(twinIn->hasFlag(PPort::kRegistered));
    EXPECT_EQ(out->getConnectionCount(), 1); // the original's partner is untouched

    ASSERT_EQ(twin->getChannelCount(), 1);
    EXPECT_NE(twin->getChannel(0), device->getChannel(0));
    ASSERT_TRUE(twin->addChannel(new PDeviceNode("Two", nullptr, nullptr)));
    EXPECT_EQ(device->getChannelCount(), 1);

    in->setFlag(PPort::kRegistered, false);
    other = DevicePtr();
    device = DevicePtr();
    FString deviceName;
    EXPECT_TRUE(twinIn->getDeviceName(deviceName));
    EXPECT_EQ(twin->getChannelCount(), 2);
}

// ---------------------------------------------------------------------------------------------------

TEST(ConnectionDescription, EqualityComparesKindsAndNamesOnly)
{
    struct Case {
        PConnDesc a;
        PConnDesc b;
        bool equal;
    };
    const Case cases[] = {
        {PConnDesc("Bus", 1), PConnDesc("Bus", 2), true},
        {PConnDesc(), PConnDesc(), false},
        {PConnDesc("Bus"), PConnDesc("Bus", 0), false},
        {PConnDesc("Dev", "Port"), PConnDesc("Dev", "Port"), true},
        {PConnDesc("Dev", "Port"), PConnDesc("Dev", "Other"), false},
        {PConnDesc("Bus"), PConnDesc("Bux"), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a.isEqual(c.b), c.equal) << c.a.getFirstName().getText() << " kind " << c.a.getKind();
        EXPECT_EQ(c.b.isEqual(c.a), c.equal);
    }
}

TEST(ConnectionDescription, CopiesHoldTheirOwnArrangementReference)
{
    auto arrangement = Orvantide::IPtr<ASpeakerArrangement>::adopt(new ASpeakerArrangement);
    {
        PConnDesc desc("Dev", "Port");
        desc.setArrangement(arrangement.get());
        EXPECT_EQ(arrangement->getRefCount(), 2);
        PConnDesc copy(desc);
        PConnDesc assigned;
        assigned = copy;
        assigned = assigned;
        EXPECT_EQ(arrangement->getRefCount(), 4);
        EXPECT_EQ(assigned.getArrangement(), arrangement.get());
        EXPECT_EQ(assigned.getKind(), PConnDesc::kTwoNames);
        copy.setArrangement(nullptr);
        EXPECT_EQ(arrangement->getRefCount(), 3);
    }
    EXPECT_EQ(arrangement->getRefCount(), 1);
}

}  // namespace device_test
