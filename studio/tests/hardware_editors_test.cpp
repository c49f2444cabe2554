// Editor devices and mirrored hardware ports with the fake host: the ports the host is shown, the
// connection requests of its editor, MIDI through the editor devices in both directions, and which
// hardware ports the link device mirrors.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/component/fcomponentregistry.h"
#include "foundation/message/fmessenger.h"
#include "foundation/settings/fdefaultpool.h"
#include "midi/events/imidieventreceiver.h"
#include "midi/events/pmidievent.h"
#include "midi/pmidiinterface.h"
#include "midi/ports/pmidiinput.h"
#include "platform/tests/tempfolder.h"
#include "plugins/hm2fakehost/hm2fakeprobe.h"
#include "studio/hardware/clientiunknown.h"
#include "studio/hardware/phm2device.h"
#include "studio/hardware/pqltdevice.h"
#include "studio/ports/pportregistry.h"
#include "studio/studio/pstudio.h"

namespace hardware_editors_test {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using Orvantide::IMPClientServices2;

namespace {

const FUID kPortAId(0x11111111u, 0x22222222u, 0x33333333u, 0x44444444u);
const FUID kPortBId(0x55555555u, 0x66666666u, 0x77777777u, 0x88888888u);

// What leaves for the hardware.
struct Wire : IMidiEventReceiver {
    void receive(int32_t, const PMidiEvent& event) override { sent.push_back(event.toBytes()); }
    std::vector<Bytes> sent;
};

struct Listed {
    uint32_t handle;
    FUID id;
    std::u16string name;
};

// A studio with one MIDI interface: "Port A" sends to the hardware, "Port B" brings its MIDI in;
// and the link device with the fake host.
class EditorsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FDefaultPool::global().removeDefaults(PHM2Device::kDeviceName, 0);
        const std::string folder = m_temp.file("modules");
        fs::create_directory(folder);
        fs::permissions(folder, fs::perms::owner_all);
        const std::string target = folder + "/hm2fakehost.so";
        fs::copy_file(std::string(WS_HM2_MODULES) + "/hm2fakehost.so", target);
        fs::permissions(target, fs::perms::owner_all);
        m_registry = std::make_unique<FComponentRegistry>(&m_pool);
        (void)m_registry->scanFolder(folder);

        m_box = Orvantide::IPtr<PMidiInterface>::adopt(new PMidiInterface("USB MIDI"));
        m_box->setWire(&m_wire);
        portA = m_box->addHardwareOutput("Port A", kPortAId);
        portB = m_box->addHardwareInput("Port B", kPortBId);
        ASSERT_TRUE(portA && portB);
        device = Orvantide::IPtr<PHM2Device>::adopt(new PHM2Device(m_registry.get()));
        ASSERT_TRUE(device->hasHost()) << device->getLoadMessage();
        void* answer = nullptr;
        ASSERT_EQ(device->hostInterface()->queryInterface(IHM2FakeProbe::iid, &answer), Orvantide::kResultOk);
        probe = Orvantide::IPtr<IHM2FakeProbe>::adopt(static_cast<IHM2FakeProbe*>(answer));
    }
    void TearDown() override
    {
        probe = nullptr;
        device = nullptr;
        m_box = nullptr;
        FMessenger::instance()->dispatchPosted();
        FDefaultPool::global().removeDefaults(PHM2Device::kDeviceName, 0);
    }

    std::vector<Listed> listPorts(int32_t direction)
    {
        Orvantide::MPPortList list;
        list.count = 99;
        EXPECT_EQ(probe->listPorts(direction, &list), Orvantide::kResultOk);
        std::vector<Listed> out;
        const auto* entries = reinterpret_cast<const Orvantide::MPPortEntry*>(static_cast<uintptr_t>(list.entries));
        for (uint32_t i = 0; i < list.count; ++i) {
            const auto* name = reinterpret_cast<const char16_t*>(static_cast<uintptr_t>(entries[i].name));
            out.push_back({entries[i].handle, FUID(entries[i].id), name ? std::u16string(name) : u"?"});
        }
        ClientIMPClientServices::freePortList(list);
        return out;
    }
    Orvantide::tresult request(int32_t operation, const FUID& port, const char16_t* name, uintptr_t extra = 0)
    {
        return probe->connectEditor(operation, port.data(), name, reinterpret_cast<void*>(extra));
    }
    PQLTDevice* editor(uintptr_t extra = 0)
    {
        return device->findEditorDevice(FUID(kHM2FakeEditorClass), probe->editorComponent(),
                                        reinterpret_cast<void*>(extra));
    }
    static std::vector<std::string> inputNames(const PDevice& owner)
    {
        std::vector<std::string> names;
        for (int32_t i = 0; i < owner.getInputCount(); ++i)
            names.emplace_back(owner.getInputPort(i)->getName().getText());
        return names;
    }
    static Orvantide::IPtr<PMidiEvent> note(int32_t key)
    {
        return Orvantide::IPtr<PMidiEvent>::adopt(new PMidiEvent(0x91, key, 100));
    }
    int32_t indexOf(PPort* port)
    {
        std::vector<PPort*> ports;
        PHM2Device::collectSystemMidiPorts(ports);
        for (size_t i = 0; i < ports.size(); ++i)
            if (ports[i] == port)
                return static_cast<int32_t>(i);
        return -1;
    }

    TempFolder m_temp;
    FDefaultPool m_pool;
    std::unique_ptr<FComponentRegistry> m_registry;
    FComponentRegistry m_components;
    PStudio m_studio{&m_components};
    Wire m_wire;
    Orvantide::IPtr<PMidiInterface> m_box;
    PMidiInput* portA = nullptr;
    PMidiOutput* portB = nullptr;
    Orvantide::IPtr<PHM2Device> device;
    Orvantide::IPtr<IHM2FakeProbe> probe;
};

} // namespace

TEST_F(EditorsTest, TheHostIsShownTheSystemPortsOfEachDirection)
{
    // Names cross in UTF-16 converted from the code page: byte 0x80 is the euro sign.
    portB->setName("Port B \x80");
    auto toHardware = listPorts(1);
    ASSERT_EQ(toHardware.size(), 1u);
    EXPECT_EQ(toHardware[0].handle, static_cast<uint32_t>(portA->getSerial()));
    EXPECT_EQ(toHardware[0].id, kPortAId);
    EXPECT_EQ(toHardware[0].name, u"Port A");
    auto fromHardware = listPorts(0);
    ASSERT_EQ(fromHardware.size(), 1u);
    EXPECT_EQ(fromHardware[0].id, kPortBId);
    EXPECT_EQ(fromHardware[0].name, u"Port B \u20AC");

    // A port of another device is no system port.
    Wire other;
    auto plain = Orvantide::IPtr<PMidiInput>::adopt(new PMidiInput(nullptr, "Plain", &other, 0));
    ASSERT_TRUE(PPortRegistry::instance()->registerPort(plain.get()));
    EXPECT_EQ(listPorts(1).size(), 1u);
    PPortRegistry::instance()->unregisterPort(plain.get());

    // A client no device is attached to lists nothing.
    auto lone = Orvantide::IPtr<ClientIUnknown>::adopt(new ClientIUnknown);
    Orvantide::MPPortList list;
    list.count = 5;
    EXPECT_EQ(lone->getServices().getPorts(1, &list), Orvantide::kResultOk);
    EXPECT_EQ(list.count, 0u);
    EXPECT_EQ(list.entries, 0u);
}

TEST_F(EditorsTest, ConnectionRequestsMakeRenameAndRemoveEditorDevices)
{
    EXPECT_EQ(request(IMPClientServices2::kConnect, kPortAId, u"Synth"), Orvantide::kResultOk);
    PQLTDevice* synth = editor();
    ASSERT_NE(synth, nullptr);
    EXPECT_EQ(synth->getParent(), device.get());
    EXPECT_EQ(inputNames(*synth), (std::vector<std::string>{"Synth (Port A)"}));
    PPort* proxy = synth->getInputPort(0);
    EXPECT_STREQ(proxy->getSubType(), "proxy");
    EXPECT_TRUE(proxy->hasFlag(PPort::kRegistered)) << "tracks can send to it";
    ASSERT_EQ(synth->getOutputCount(), 1);
    EXPECT_STREQ(synth->getOutputPort(0)->getName().getText(), "Synth");
    EXPECT_FALSE(synth->getOutputPort(0)->hasFlag(PPort::kRegistered));
    EXPECT_TRUE(synth->getOutputPort(0)->isConnectedTo(portA));
    EXPECT_EQ(synth->createNodeView(0), nullptr);
    EXPECT_EQ(probe->calls()->shownEditors, 1) << "the host shows the component's editor";

    EXPECT_EQ(request(IMPClientServices2::kConnect, kPortAId, u"Synth"), Orvantide::kResultOk);
    EXPECT_EQ(synth->getInputCount(), 1) << "the same port again changes nothing";

    EXPECT_EQ(request(IMPClientServices2::kConnect, kPortBId, u"Synth"), Orvantide::kResultOk);
    EXPECT_EQ(inputNames(*synth), (std::vector<std::string>{"Synth (Port A)", "Synth (Port B)***Output***"}));
    EXPECT_TRUE(portB->isConnectedTo(synth->getInputPort(1)));
    EXPECT_FALSE(synth->getInputPort(1)->hasFlag(PPort::kRegistered));

    EXPECT_EQ(request(IMPClientServices2::kRename, kPortAId, u"Lead"), Orvantide::kResultOk);
    EXPECT_STREQ(synth->getDeviceName().getText(), "Lead");
    EXPECT_EQ(inputNames(*synth), (std::vector<std::string>{"Lead (Port A)", "Lead (Port B)***Output***"}));
    EXPECT_STREQ(synth->getOutputPort(0)->getName().getText(), "Lead");

    EXPECT_EQ(request(IMPClientServices2::kReconnect, kPortAId, u"Lead"), Orvantide::kNotImplemented);

    struct Refusal {
        int32_t operation;
        FUID port;
        const char16_t* name;
    };
    const FUID unknown(1, 2, 3, 4);
    for (const Refusal& row : {Refusal{IMPClientServices2::kConnect, kPortAId, nullptr},
                               Refusal{IMPClientServices2::kRename, kPortAId, nullptr},
                               Refusal{IMPClientServices2::kConnect, unknown, u"X"}, Refusal{4, kPortAId, u"X"},
                               Refusal{-1, kPortAId, u"X"}})
        EXPECT_EQ(request(row.operation, row.port, row.name), Orvantide::kNotImplemented) << row.operation;
    EXPECT_EQ(probe->connectEditor(IMPClientServices2::kConnect, nullptr, u"X", nullptr), Orvantide::kNotImplemented);
    EXPECT_EQ(device->countEditorDevices(), 1);

    EXPECT_EQ(request(IMPClientServices2::kDisconnect, kPortAId, nullptr), Orvantide::kResultOk);
    EXPECT_EQ(inputNames(*synth), (std::vector<std::string>{"Lead (Port B)***Output***"}));
    EXPECT_EQ(synth->getOutputCount(), 0);
    EXPECT_EQ(portA->getConnectionCount(), 0);
    EXPECT_EQ(request(IMPClientServices2::kDisconnect, kPortBId, nullptr), Orvantide::kResultOk);
    EXPECT_EQ(device->countEditorDevices(), 0) << "the last pair took the device with it";
    EXPECT_EQ(portB->getConnectionCount(), 0);
}

TEST_F(EditorsTest, UnloadingTheHostRemovesEveryEditorDevice)
{
    ASSERT_EQ(request(IMPClientServices2::kConnect, kPortAId, u"One \u20AC", 1), Orvantide::kResultOk);
    ASSERT_EQ(request(IMPClientServices2::kConnect, kPortBId, u"Two", 2), Orvantide::kResultOk);
    EXPECT_EQ(device->countEditorDevices(), 2);
    ASSERT_NE(editor(1), nullptr);
    EXPECT_STREQ(editor(1)->getDeviceName().getText(), "One \x80") << "names arrive in the program's code page";
    probe = nullptr;
    device->linkStop();
    EXPECT_EQ(device->countEditorDevices(), 0);
    EXPECT_EQ(portA->getConnectionCount(), 0);
    EXPECT_EQ(portB->getConnectionCount(), 0);
    EXPECT_EQ(device->getClient(), nullptr);
}

TEST_F(EditorsTest, TracksSendToTheHardwareThroughTheEditorDevice)
{
    ASSERT_EQ(request(IMPClientServices2::kConnect, kPortAId, u"Synth"), Orvantide::kResultOk);
    PPort* proxy = editor()->getInputPort(0);
    EXPECT_TRUE(proxy->sendDirect(note(64).get()));
    EXPECT_EQ(m_wire.sent, (std::vector<Bytes>{{0x91, 64, 100}}));

    // Timed events lose the device's time offset; events for "now" keep their time.
    struct Times : IMidiEventReceiver {
        void receive(int32_t, const PMidiEvent& event) override { times.push_back(event.getTime()); }
        std::vector<double> times;
    } times;
    m_box->setWire(&times);
    editor()->setTimeOffset(0.25);
    auto timed = note(65);
    timed->setTime(2.0);
    proxy->sendDirect(timed.get());
    proxy->sendDirect(note(66).get());
    ASSERT_EQ(times.times.size(), 2u);
    EXPECT_DOUBLE_EQ(times.times[0], 1.75);
    EXPECT_LE(times.times[1], -1.0);
    EXPECT_DOUBLE_EQ(timed->getTime(), 2.0) << "the sender's event is left alone";
    m_box->setWire(&m_wire);
}

TEST_F(EditorsTest, HardwareMidiReachesTheHostThroughTheFirstConnectedListenerOnly)
{
    ASSERT_EQ(request(IMPClientServices2::kConnect, kPortBId, u"First", 1), Orvantide::kResultOk);
    ASSERT_EQ(request(IMPClientServices2::kConnect, kPortBId, u"Second", 2), Orvantide::kResultOk);
    auto incoming = note(70);
    ASSERT_TRUE(m_box->receiveFromHardware(0, *incoming));
    EXPECT_EQ(probe->countEvents(), 0) << "delivered on the user-interface thread";
    FMessenger::instance()->dispatchPosted();
    ASSERT_EQ(probe->countEvents(), 1);
    EXPECT_EQ(probe->eventAt(0)->portHandle, static_cast<uint32_t>(portB->getSerial()));
    EXPECT_EQ(probe->eventAt(0)->data[0], 70);

    // The first editor gone, the second one passes it on.
    ASSERT_EQ(request(IMPClientServices2::kDisconnect, kPortBId, nullptr, 1), Orvantide::kResultOk);
    ASSERT_TRUE(m_box->receiveFromHardware(0, *incoming));
    FMessenger::instance()->dispatchPosted();
    EXPECT_EQ(probe->countEvents(), 2);
}

TEST_F(EditorsTest, WithoutSettingsHardwareInputsAreMirroredAndOutputsAreNot)
{
    ASSERT_TRUE(device->activate());
    EXPECT_FALSE(device->isConnected(indexOf(portA)));
    EXPECT_TRUE(device->isConnected(indexOf(portB)));
    ASSERT_EQ(device->getInputCount(), 1);
    EXPECT_STREQ(device->getInputPort(0)->getName().getText(), "Port B");

    // The mirror is the first listener: an editor listening too adds no second record.
    ASSERT_EQ(request(IMPClientServices2::kConnect, kPortBId, u"Synth"), Orvantide::kResultOk);
    auto incoming = note(71);
    ASSERT_TRUE(m_box->receiveFromHardware(0, *incoming));
    FMessenger::instance()->dispatchPosted();
    ASSERT_EQ(probe->countEvents(), 1);
    EXPECT_EQ(probe->eventAt(0)->portHandle, static_cast<uint32_t>(portB->getSerial()));
}

TEST_F(EditorsTest, TheChosenPortsFollowTheFlagsSettings)
{
    FDefaultPool& settings = FDefaultPool::global();
    EXPECT_STREQ(PHM2Device::settingsKey(*portA).getText(), "In Flags Port A");
    EXPECT_STREQ(PHM2Device::settingsKey(*portB).getText(), "Out Flags Port B");
    ASSERT_TRUE(device->activate());

    // Toggled; a restart stores the choice first and keeps it.
    device->setConnected(indexOf(portA), true);
    device->setConnected(indexOf(portB), false);
    ASSERT_TRUE(device->restart());
    EXPECT_TRUE(device->isConnected(indexOf(portA)));
    EXPECT_FALSE(device->isConnected(indexOf(portB)));
    ASSERT_EQ(device->getOutputCount(), 1);
    EXPECT_TRUE(device->getOutputPort(0)->isConnectedTo(portA));
    EXPECT_EQ(device->getInputCount(), 0);
    int32_t value = -1;
    ASSERT_TRUE(settings.tryGetInt(PHM2Device::kDeviceName, "In Flags Port A", value));
    EXPECT_EQ(value, 1);
    ASSERT_TRUE(settings.tryGetInt(PHM2Device::kDeviceName, "Out Flags Port B", value));
    EXPECT_EQ(value, 0);

    // Stored values decide at the next activation, which leaves one mirror per port.
    ASSERT_TRUE(settings.setInt(PHM2Device::kDeviceName, "In Flags Port A", 0));
    ASSERT_TRUE(settings.setInt(PHM2Device::kDeviceName, "Out Flags Port B", 1));
    ASSERT_TRUE(device->deactivate());
    EXPECT_EQ(device->getInputCount() + device->getOutputCount(), 0);
    ASSERT_TRUE(device->activate());
    EXPECT_FALSE(device->isConnected(indexOf(portA)));
    EXPECT_TRUE(device->isConnected(indexOf(portB)));
    EXPECT_EQ(device->getInputCount(), 1);
    EXPECT_EQ(device->getOutputCount(), 0);
}

TEST_F(EditorsTest, ARemovedMirrorRenumbersTheOthers)
{
    FUID id(9, 9, 9, 9);
    PMidiOutput* portC = m_box->addHardwareInput("Port C", id);
    ASSERT_TRUE(device->activate());
    ASSERT_EQ(device->getInputCount(), 2);
    device->setConnected(indexOf(portB), false);
    ASSERT_EQ(device->getInputCount(), 1);
    EXPECT_EQ(castTo<PMidiInput>(device->getInputPort(0))->getSourceKind(), 0);
    auto incoming = note(72);
    ASSERT_TRUE(m_box->receiveFromHardware(1, *incoming));
    FMessenger::instance()->dispatchPosted();
    ASSERT_EQ(probe->countEvents(), 1);
    EXPECT_EQ(probe->eventAt(0)->portHandle, static_cast<uint32_t>(portC->getSerial()));
}

} // namespace hardware_editors_test
