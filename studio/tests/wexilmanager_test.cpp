#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "foundation/settings/fdefaultpool.h"
#include "foundation/settings/fdefaults.h"
#include "studio/engine/wexil/pwexildevice.h"
#include "studio/engine/wexil/pwexildevicevalue.h"
#include "studio/engine/wexil/pwexilmanager.h"
#include "studio/engine/wexil/wexildriver.h"
#include "studio/engine/wexil/wexildriverhost.h"
#include "foundation/archive/fobjectarchive.h"
#include "foundation/component/fcomponentregistry.h"
#include "foundation/message/fmessage.h"
#include "foundation/object/fstring.h"
#include "foundation/stream/fmemorystream.h"
#include "studio/ports/aspeakerarrangement.h"
#include "studio/ports/pportregistry.h"
#include "studio/studio/istudiohost.h"

namespace wexilmanager_test {

using namespace Orvantide;
using namespace Orvantide::Wexil;

class FakePort : public IDriverPort {
public:
    explicit FakePort(std::string name) : m_name(std::move(name)) {}
    tresult queryInterface(const TUID, void** obj) override { if (obj) *obj = nullptr; return kNoInterface; }
    uint32_t addRef() override { return ++m_refs; }
    uint32_t release() override { return --m_refs; }
    tresult addFilter(IPortFilter*, int32_t) override { return kResultFalse; }
    tresult removeFilter(IPortFilter*) override { return kResultFalse; }
    void setActive(bool on) override { active = on; }
    bool supportsDirectMonitor() override { return false; }
    float* getSampleBuffer() override { return buffer; }
    const char* getName() override { return m_name.c_str(); }
    const char* getDisplayName() override { return display.empty() ? m_name.c_str() : display.c_str(); }
    std::string display;
    bool active = false;
    float buffer[4] = {};
    uint32_t m_refs = 1;
    std::string m_name;
};

class FakeDevice : public IDriverDevice {
public:
    FakeDevice(std::string name, int32_t outs, int32_t ins) : m_name(std::move(name))
    {
        for (int32_t i = 0; i < outs; ++i)
            m_ports[0].push_back(std::make_unique<FakePort>("Out " + std::to_string(i + 1)));
        for (int32_t i = 0; i < ins; ++i)
            m_ports[1].push_back(std::make_unique<FakePort>("In " + std::to_string(i + 1)));
    }
    tresult queryInterface(const TUID iid, void** obj) override
    {
        if (sameIid(iid, IDeviceChannels::iid)) { *obj = static_cast<IDeviceChannels*>(this); return kResultOk; }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32_t addRef() override { return 2; }
    uint32_t release() override { return 1; }
    int32_t getChannelCount(int32_t d) override { return static_cast<int32_t>(m_ports[d & 1].size()); }
    IChannelPort* getChannel(int32_t d, int32_t i) override { return getPort(d, i); }
    tresult getChannelInfo(int32_t, int32_t, ChannelInfo*) override { return kInvalidArgument; }
    const char* getDeviceName() override { return m_name.c_str(); }
    IDriverPort* getPort(int32_t d, int32_t i) override
    {
        auto& list = m_ports[d & 1];
        return i >= 0 && i < static_cast<int32_t>(list.size()) ? list[static_cast<size_t>(i)].get() : nullptr;
    }
    tresult getLatencies(int64_t* in, int64_t* out) override { *in = 11; *out = 22; return kResultOk; }
    ITimeCodeDriver* getTimeCodeSource() override { return nullptr; }
    int32_t getClockSourceCount() override { return 1; }
    int32_t getClockSourceIndex() override { return 0; }
    tresult setClockSourceIndex(int32_t) override { return kResultOk; }
    bool hasDirectMonitor() override { return false; }
    bool isDirectMonitorOn() override { return false; }
    tresult setDirectMonitor(bool) override { return kResultOk; }
    std::string m_name;
    std::vector<std::unique_ptr<FakePort>> m_ports[2];
};

class FakeManager : public IDriverManager {
public:
    tresult queryInterface(const TUID, void** obj) override { *obj = nullptr; return kNoInterface; }
    uint32_t addRef() override { return 2; }
    uint32_t release() override { return 1; }
    tresult initialize(FUnknown*) override { return kResultOk; }
    tresult terminate() override { return kResultOk; }
    tresult start() override { running = true; return kResultOk; }
    tresult stop(int32_t) override { running = false; return kResultOk; }
    bool isRunning() override { return running; }
    void releaseHardware(bool) override {}
    int32_t getDriverCount() override { return static_cast<int32_t>(names.size()); }
    const char* getDriverName(int32_t i) override
    {
        return i >= 0 && i < getDriverCount() ? names[static_cast<size_t>(i)].c_str() : nullptr;
    }
    IDriverDevice* openDevice(const char* name, std::string* error) override
    {
        if (failOpen == name) { if (error) *error = "cannot open"; return nullptr; }
        open.push_back(std::make_unique<FakeDevice>(name, channels, channels));
        if (rateOnOpen > 0.0)
            rate = rateOnOpen;
        if (!mainDisplay.empty() && mainDisplay == name)
            open.back()->m_ports[0].back()->display = "Main";
        ++opens;
        return open.back().get();
    }
    tresult resetDevice(IDriverDevice*) override { return kResultOk; }
    tresult closeDevice(IDriverDevice* device) override
    {
        if (refuseClose) return kResultFalse;
        for (auto it = open.begin(); it != open.end(); ++it)
            if (it->get() == device) { open.erase(it); return kResultOk; }
        return kResultFalse;
    }
    int32_t getOpenDeviceCount() override { return static_cast<int32_t>(open.size()); }
    IDriverDevice* getOpenDevice(int32_t i) override { return open[static_cast<size_t>(i)].get(); }
    tresult applyConfiguration() override { return kResultOk; }
    bool canMonitor(IDriverPort*, IDriverPort*) override { return false; }
    tresult setMonitorGain(IDriverPort*, IDriverPort*, float) override { return kResultOk; }
    tresult getTime(int64_t* ns) override { *ns = 0; return kResultOk; }
    tresult setProcessor(IProcessor*) override { return kResultOk; }
    tresult setProcessLevel(int32_t) override { return kResultOk; }
    int32_t getProcessLevel() override { return 0; }
    tresult setCallbackProcessor(int32_t) override { return kResultOk; }
    tresult setMessageReceiver(IMessageReceiver*) override { return kResultOk; }
    int32_t getBlockSize() override { return 256; }
    bool isSampleRateSupported(double) override { return true; }
    double getSampleRate() override { return rate; }
    tresult setSampleRate(double r) override { requestedRates.push_back(r); rate = r; return kResultOk; }

    std::vector<std::string> names{"Alpha", "Beta"};
    std::vector<std::unique_ptr<FakeDevice>> open;
    std::string failOpen;
    std::string mainDisplay; // the driver whose last output shows as "Main"
    std::vector<double> requestedRates;
    double rate = 48000.0;
    double rateOnOpen = 0.0; // a driver that comes up at its own rate
    int32_t channels = 2;
    int32_t opens = 0;
    bool refuseClose = false;
    bool running = false;
};

class WexilManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FDefaultPool::global().removeDefaults("WEXIL", 0);
        FDefaultPool::global().removeDefaults("ZYK Multitrack", 0);
    }
    void TearDown() override
    {
        FDefaultPool::global().removeDefaults("WEXIL", 0);
        FDefaultPool::global().removeDefaults("ZYK Multitrack", 0);
    }
    FakeManager host;
};

TEST_F(WexilManagerTest, WithoutComponentAnswersNeutralValues)
{
    auto* manager = new PWexilManager(nullptr);
    EXPECT_EQ(manager->getDriverCount(), 0);
    EXPECT_DOUBLE_EQ(manager->getSampleRate(), 44100.0);
    EXPECT_EQ(manager->getBlockSize(), 64);
    EXPECT_FALSE(manager->activate());
    EXPECT_EQ(manager->selectDevice("Alpha", true, nullptr), nullptr);
    manager->release();
}

TEST_F(WexilManagerTest, RestoreFollowsStoredNameWithFallbacks)
{
    struct Row { const char* set; const char* key; const char* stored; const char* expected; };
    const std::string longName(10000, 'x');
    const Row rows[] = {
        {"WEXIL", "DeviceName", "Beta", "Beta"},
        {"WEXIL", "DeviceName", "Gone", "Alpha"},
        {"WEXIL", "DeviceName", "null", nullptr},
        {"ZYK Multitrack", "HovaDriver", "Beta", "Beta"},
        {"WEXIL", "DeviceName", longName.c_str(), "Alpha"},
    };
    for (const Row& row : rows) {
        SetUp();
        FDefaultPool::global().getDefaults(row.set, 0, true)->setString(row.key, row.stored);
        FakeManager fake;
        auto* manager = new PWexilManager(&fake);
        manager->restoreSelectedDevice();
        PDevice* device = manager->getDevice(0);
        if (row.expected) {
            ASSERT_NE(device, nullptr) << row.stored;
            EXPECT_STREQ(device->getName().getText(), row.expected);
        } else {
            EXPECT_EQ(device, nullptr);
            EXPECT_EQ(fake.opens, 0);
        }
        manager->release();
    }
    FDefaults* older = FDefaultPool::global().getDefaults("ZYK Multitrack", 0, false);
    EXPECT_TRUE(!older || older->getString("HovaDriver") == nullptr);
}

TEST_F(WexilManagerTest, SwitchKeepsOpenDriverRestoresOnFailureAndAsksOldRate)
{
    auto* manager = new PWexilManager(&host);
    PWexilDevice* alpha = manager->selectDevice("Alpha", true, nullptr);
    ASSERT_NE(alpha, nullptr);
    EXPECT_EQ(manager->selectDevice("Alpha", true, nullptr), alpha);
    EXPECT_EQ(host.opens, 1);

    host.failOpen = "Beta";
    std::string error;
    EXPECT_EQ(manager->selectDevice("Beta", true, &error), nullptr);
    EXPECT_EQ(error, "cannot open");
    ASSERT_NE(manager->getDevice(0), nullptr);
    EXPECT_STREQ(manager->getDevice(0)->getName().getText(), "Alpha");
    EXPECT_NE(alpha->getDriverDevice(), nullptr);

    host.failOpen.clear();
    host.rateOnOpen = 96000.0;
    host.requestedRates.clear();
    auto* beta = manager->selectDevice("Beta", true, nullptr);
    ASSERT_NE(beta, nullptr);
    ASSERT_EQ(host.requestedRates.size(), 1u); // the new driver is asked for the old rate
    EXPECT_DOUBLE_EQ(host.requestedRates[0], 48000.0);
    manager->release();
}

TEST_F(WexilManagerTest, RefusingDriverDoesNotHangRemoval)
{
    auto* manager = new PWexilManager(&host);
    ASSERT_NE(manager->selectDevice("Alpha", true, nullptr), nullptr);
    host.refuseClose = true;
    manager->removeAllDevices();
    EXPECT_EQ(manager->countChildren(), 0);
    ASSERT_NE(manager->selectDevice("Beta", true, nullptr), nullptr);
    manager->release(); // must come to an end too
}

TEST_F(WexilManagerTest, PortsFollowChannelsAndAnswerLatencyPerDirection)
{
    auto* manager = new PWexilManager(&host);
    PWexilDevice* device = manager->selectDevice("Alpha", true, nullptr);
    ASSERT_NE(device, nullptr);
    ASSERT_EQ(device->getOutputCount(), 2);
    ASSERT_EQ(device->getInputCount(), 2);
    auto* out = dynamic_cast<PWexilDevicePort*>(device->getOutputPort(0));
    auto* in = dynamic_cast<PWexilDevicePort*>(device->getInputPort(0));
    ASSERT_TRUE(out && in);
    EXPECT_STREQ(out->getName().getText(), "Out 1");
    EXPECT_EQ(out->getLatency(), 22);
    EXPECT_EQ(in->getLatency(), 11);
    EXPECT_NE(out->getBuffer(), nullptr);
    device->syncPorts();
    EXPECT_EQ(device->getOutputPort(0), out); // same channels: same port objects
    device->detachPorts();
    EXPECT_EQ(out->getBuffer(), nullptr);
    EXPECT_EQ(out->getRole(), IAudioPort::kUndefinedRole);
    manager->release();
}


class NoticeLog : public CmObject {
public:
    int32_t notify(FMessage& message) override
    {
        names.emplace_back(message.getName().getText());
        return 1;
    }
    std::vector<std::string> names;
};

// A bus pin stand-in: active unless its inactive flag is set.
class PinPort : public PPort {
public:
    PinPort() : PPort(nullptr, "pin") { setFlag(kMulti, true); }
    ~PinPort() override { (void)disconnectAll(); }
};

TEST_F(WexilManagerTest, NoticesAreForwardedOrHandled)
{
    NoticeLog log;
    auto* manager = new PWexilManager(&host);
    manager->setListener(&log);
    ASSERT_NE(manager->selectDevice("Alpha", true, nullptr), nullptr);
    log.names.clear();

    FMessage reset("deviceWasReset");
    reset.setInt64Arg("deviceIndex", 7); // names no device
    EXPECT_EQ(manager->receiveMessage(reset.getAccess()), 1);
    ASSERT_EQ(log.names.size(), 1u);
    EXPECT_EQ(log.names[0], "deviceWasReset");

    // A device that is not ours changes nothing and is not forwarded.
    FakeDevice stranger("Stranger", 1, 1);
    auto* strangerObject = new NoticeLog();
    FMessage removed("deviceWasRemoved");
    removed.setObjectArg("devicePointer", strangerObject);
    EXPECT_EQ(manager->receiveMessage(removed.getAccess()), 1);
    strangerObject->release();
    EXPECT_NE(static_cast<PWexilDevice*>(manager->getDevice(0))->getDriverDevice(), nullptr);
    EXPECT_EQ(log.names.size(), 1u);

    FMessage overload("overloadDetected");
    (void)manager->receiveMessage(overload.getAccess());
    EXPECT_EQ(log.names.back(), "overloadDetected");
    manager->setListener(nullptr);
    manager->release();
}

class ScriptedDialog : public IWexilUnpluggedDialog {
public:
    bool run(PWexilDevice& device, int32_t, std::string& chosen) override
    {
        ++shown;
        if (shown > static_cast<int32_t>(answers.size()))
            return false;
        chosen = answers[static_cast<size_t>(shown - 1)];
        if (arrive && shown == 1) {
            FMessage arrived("registeredDeviceArrived");
            (void)manager->receiveMessage(arrived.getAccess());
        }
        (void)device;
        return true;
    }
    std::vector<std::string> answers;
    PWexilManager* manager = nullptr;
    bool arrive = false;
    int32_t shown = 0;
};

TEST_F(WexilManagerTest, RemovedDeviceIsScripted)
{
    struct Row { std::vector<std::string> answers; bool failFirstRetry; bool arrive; const char* expected; int32_t dialogs; };
    const Row rows[] = {
        {{"Beta"}, false, false, "Beta", 1},          // another driver
        {{"Alpha"}, false, false, "Alpha", 1},        // a retry that succeeds
        {{"Alpha", "Alpha"}, true, false, "Alpha", 2}, // a failed retry shows the dialog again
        {{"Alpha"}, false, true, "Alpha", 1},         // the device returns while the dialog is open
        {{}, false, false, nullptr, 1},               // cancelled: stays detached
    };
    for (const Row& row : rows) {
        FakeManager fake;
        auto* manager = new PWexilManager(&fake);
        auto* device = manager->selectDevice("Alpha", true, nullptr);
        ASSERT_NE(device, nullptr);
        ScriptedDialog dialog;
        dialog.answers = row.answers;
        dialog.manager = manager;
        dialog.arrive = row.arrive;
        PWexilManager::setUnpluggedDialog(&dialog);
        // The hardware vanished: the host dropped the device.
        device->detachPorts();
        auto* lost = device->getDriverDevice();
        (void)fake.closeDevice(lost);
        if (row.failFirstRetry)
            fake.failOpen = "Alpha";
        FakeDevice* failingOnce = nullptr;
        (void)failingOnce;
        device->setDriverDevice(nullptr);
        if (row.failFirstRetry) {
            // the second attempt works
            struct Unfail : IWexilUnpluggedDialog {
                ScriptedDialog& inner; FakeManager& fake;
                Unfail(ScriptedDialog& d, FakeManager& f) : inner(d), fake(f) {}
                bool run(PWexilDevice& dev, int32_t i, std::string& c) override
                {
                    if (inner.shown == 1)
                        fake.failOpen.clear();
                    return inner.run(dev, i, c);
                }
            } unfail(dialog, fake);
            PWexilManager::setUnpluggedDialog(&unfail);
            manager->handleDeviceRemoved(device);
        } else {
            manager->handleDeviceRemoved(device);
        }
        PWexilManager::setUnpluggedDialog(nullptr);
        auto* now = dynamic_cast<PWexilDevice*>(manager->getDevice(0));
        ASSERT_NE(now, nullptr);
        if (row.expected) {
            EXPECT_STREQ(now->getName().getText(), row.expected);
            EXPECT_NE(now->getDriverDevice(), nullptr);
        } else {
            EXPECT_EQ(now->getDriverDevice(), nullptr);
            EXPECT_EQ(now->getOutputCount(), 2); // ports stay, detached
        }
        EXPECT_EQ(dialog.shown, row.dialogs);
        manager->release();
    }
}

TEST_F(WexilManagerTest, ChannelIsActiveOnlyWithActivePinConnected)
{
    auto* manager = new PWexilManager(&host);
    PWexilDevice* device = manager->selectDevice("Alpha", true, nullptr);
    ASSERT_NE(device, nullptr);
    auto* port = dynamic_cast<PWexilDevicePort*>(device->getOutputPort(0));
    auto* channel = static_cast<FakePort*>(port->getDriverPort());
    PinPort pin;
    EXPECT_FALSE(channel->active);
    pin.setFlag(PPort::kInactive, true);
    ASSERT_TRUE(port->connect(&pin));
    EXPECT_FALSE(channel->active);
    pin.setFlag(PPort::kInactive, false);
    port->driverChanged(&pin);
    EXPECT_TRUE(channel->active);
    EXPECT_FALSE(port->hasFlag(PPort::kInactive));
    ASSERT_TRUE(port->disconnect(&pin));
    EXPECT_FALSE(channel->active);
    manager->release();
}

TEST_F(WexilManagerTest, SwitchPairsPortsByUserNameThenRoleThenOrder)
{
    auto* manager = new PWexilManager(&host);
    PWexilDevice* alpha = manager->selectDevice("Alpha", true, nullptr);
    ASSERT_NE(alpha, nullptr);
    PinPort a, b;
    alpha->getOutputPort(1)->setUserName("Main");
    ASSERT_TRUE(alpha->getOutputPort(0)->connect(&a));
    ASSERT_TRUE(alpha->getOutputPort(1)->connect(&b));
    host.channels = 3;
    host.mainDisplay = "Beta";
    PWexilDevice* beta = manager->selectDevice("Beta", true, nullptr);
    ASSERT_NE(beta, nullptr);
    EXPECT_TRUE(beta->getOutputPort(2)->isConnectedTo(&b)); // by user name
    EXPECT_TRUE(beta->getOutputPort(0)->isConnectedTo(&a)); // then by order
    EXPECT_EQ(beta->getOutputPort(1)->getConnectionCount(), 0);
    manager->release();

    // By role, before order.
    FakeDevice first("First", 2, 0);
    FakeDevice second("Second", 2, 0);
    auto* older = new PWexilDevice("First", &first);
    auto* newer = new PWexilDevice("Second", &second);
    PinPort c;
    dynamic_cast<PWexilDevicePort*>(older->getOutputPort(1))->setRole(5);
    dynamic_cast<PWexilDevicePort*>(newer->getOutputPort(0))->setRole(5);
    ASSERT_TRUE(older->getOutputPort(1)->connect(&c));
    newer->takeOverConnections(*older);
    EXPECT_TRUE(newer->getOutputPort(0)->isConnectedTo(&c));
    older->release();
    newer->release();
}

TEST_F(WexilManagerTest, FewerChannelsParkConnectionsOnAliases)
{
    auto* manager = new PWexilManager(&host);
    PWexilDevice* device = manager->selectDevice("Alpha", true, nullptr);
    ASSERT_NE(device, nullptr);
    PinPort pin;
    ASSERT_TRUE(device->getOutputPort(1)->connect(&pin));
    auto* driver = static_cast<FakeDevice*>(device->getDriverDevice());
    auto* registry = PPortRegistry::instance();
    ASSERT_NE(registry, nullptr);
    const int32_t aliasesBefore = registry->getAliasCount();
    std::unique_ptr<FakePort> gone = std::move(driver->m_ports[0].back());
    driver->m_ports[0].pop_back();
    device->syncPortsOfDirection(0);
    EXPECT_EQ(device->getOutputCount(), 1);
    EXPECT_EQ(registry->getAliasCount(), aliasesBefore + 1);
    ASSERT_EQ(pin.getConnectionCount(), 1);
    EXPECT_FALSE(pin.getConnection(0)->isShown()); // the hidden alias holds it
    driver->m_ports[0].push_back(std::move(gone));
    device->syncPortsOfDirection(0);
    EXPECT_EQ(device->getOutputCount(), 2);
    (void)pin.disconnectAll();
    manager->release();
}

namespace {
std::vector<uint8_t> wexilOlderDeviceRecord()
{
    FMemoryStream stream;
    FObjectArchive archive(&stream, true);
    EXPECT_TRUE(stream.writeInt32(0x20000));
    EXPECT_TRUE(stream.writeInt32(0)); // patched below
    const uint8_t zeros[300] = {};
    stream.write(zeros, 300);
    EXPECT_TRUE(stream.writeInt32(1));
    EXPECT_TRUE(stream.writeInt32(0));
    ASpeakerArrangement arrangement;
    EXPECT_TRUE(arrangement.writeObject(archive));
    EXPECT_TRUE(stream.writeInt32(2));
    EXPECT_TRUE(stream.writeInt32(0));
    EXPECT_TRUE(FString("Main Out").writeToStream(stream));
    EXPECT_TRUE(stream.writeInt32(1));
    EXPECT_TRUE(stream.writeInt32(0));
    std::vector<uint8_t> bytes(stream.getData(), stream.getData() + stream.getSize());
    const int32_t size = static_cast<int32_t>(bytes.size() - 4);
    std::memcpy(bytes.data() + 4, &size, 4); // little-endian host, as the stream writes
    return bytes;
}
} // namespace

TEST_F(WexilManagerTest, OlderDeviceRecordReadsAndRefusesCutRecords)
{
    const std::vector<uint8_t> bytes = wexilOlderDeviceRecord();
    for (size_t cut = 0; cut <= bytes.size(); ++cut) {
        FakeManager fake;
        auto* manager = new PWexilManager(&fake);
        PWexilDevice* device = manager->selectDevice("Alpha", true, nullptr);
        ASSERT_NE(device, nullptr);
        std::vector<uint8_t> part(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
        FMemoryStream stream;
        if (!part.empty())
            stream.constructOnMemory(part.data(), static_cast<int32_t>(part.size()));
        FObjectArchive archive(&stream, false);
        const bool read = device->readObject(archive);
        auto* port = dynamic_cast<PWexilDevicePort*>(device->getOutputPort(0));
        if (cut == bytes.size()) {
            EXPECT_TRUE(read);
            EXPECT_STREQ(port->getUserName().getText(), "Main Out");
            EXPECT_EQ(port->getRole(), 2);
        } else {
            EXPECT_FALSE(read) << cut;
            EXPECT_TRUE(port->getUserName().isEmpty()) << cut;
        }
        manager->release();
    }
}

TEST_F(WexilManagerTest, DriverHostComponentRunsTheNullHost)
{
    WexilDriverHost::registerComponent(FComponentRegistry::global());
    Orvantide::IPtr<CmObject> component =
        FComponentRegistry::global().createInstance(nullptr, "Wexil", "Device Manager");
    ASSERT_TRUE(component);
    IDriverManager* driverManager = nullptr;
    ASSERT_EQ(component->queryInterface(IDriverManager::iid, reinterpret_cast<void**>(&driverManager)), kResultOk);
    auto* manager = new PWexilManager(driverManager);
    driverManager->release();
    ASSERT_GE(manager->getDriverCount(), 1);
    EXPECT_TRUE(manager->isDriverName(WexilDriverHost::kNullDriverName));
    PWexilDevice* device = manager->selectDevice(WexilDriverHost::kNullDriverName, true, nullptr);
    ASSERT_NE(device, nullptr);
    EXPECT_GT(device->getOutputCount(), 0);
    EXPECT_NE(dynamic_cast<PWexilDevicePort*>(device->getOutputPort(0))->getBuffer(), nullptr);
    std::string error;
    EXPECT_EQ(manager->selectDevice("No Such Driver", true, &error), nullptr);
    EXPECT_FALSE(error.empty());
    ASSERT_NE(manager->getDevice(0), nullptr); // the old driver came back
    EXPECT_NE(static_cast<PWexilDevice*>(manager->getDevice(0))->getDriverDevice(), nullptr);
    manager->release();
}

TEST_F(WexilManagerTest, DriverMenuRebuildsOnlyWhenDriverCountChanges)
{
    auto* manager = new PWexilManager(&host);
    auto* value = new PWexilDeviceValue(0, manager);
    FMenuModel* model = value->getModel();
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->count(), 4);
    EXPECT_EQ(model->at(0)->getTitle(), "No Driver");
    EXPECT_EQ(model->at(0)->getTag(), -1);
    EXPECT_TRUE(model->at(1)->isSeparatorEntry());
    EXPECT_EQ(model->at(1)->getTag(), -1000);
    EXPECT_EQ(model->at(3)->getTitle(), "Beta");
    EXPECT_EQ(value->getValue(), -1); // no device yet

    ASSERT_NE(manager->selectDevice("Beta", true, nullptr), nullptr);
    value->update();
    EXPECT_EQ(value->getValue(), 1);
    EXPECT_EQ(value->getRebuildCount(), 1);
    host.names[1] = "Renamed"; // same count: no rebuild
    value->update();
    EXPECT_EQ(value->getRebuildCount(), 1);
    host.names.push_back("Gamma");
    value->update();
    EXPECT_EQ(value->getRebuildCount(), 2);
    EXPECT_EQ(model->count(), 5);
    value->release();
    manager->release();
}

class StatusHost : public IStudioHost {
public:
    void showStartupStatus(const char* text) override { status.emplace_back(text ? text : ""); }
    std::vector<std::string> status;
};

TEST_F(WexilManagerTest, StartUpShowsStatusAndFindsTheComponent)
{
    StatusHost studio;
    IStudioHost* previous = setStudioHost(&studio);
    PWexilManager::destroyInstance();
    ASSERT_TRUE(PWexilManager::createInstance());
    setStudioHost(previous);
    ASSERT_EQ(studio.status.size(), 1u);
    EXPECT_EQ(studio.status[0], "WEXIL");
    PWexilManager* manager = PWexilManager::instance();
    ASSERT_NE(manager, nullptr);
    EXPECT_TRUE(manager->isDriverName(WexilDriverHost::kNullDriverName));
    EXPECT_TRUE(manager->activate()); // driver 0 opens
    ASSERT_NE(manager->getDevice(0), nullptr);
    EXPECT_TRUE(manager->deactivate());
    EXPECT_EQ(manager->getDevice(0), nullptr);
    PWexilManager::destroyInstance();
    EXPECT_EQ(PWexilManager::instance(), nullptr);
}

TEST_F(WexilManagerTest, OlderManagerRecordIsSkippedOrRefused)
{
    FMemoryStream stream;
    EXPECT_TRUE(stream.writeInt32(2));
    EXPECT_TRUE(stream.writeInt32(12)); // size, from after the version
    EXPECT_TRUE(stream.writeInt32(0));
    EXPECT_TRUE(stream.writeInt32(0));
    EXPECT_TRUE(stream.writeInt32(77)); // what follows the record
    std::vector<uint8_t> bytes(stream.getData(), stream.getData() + stream.getSize());
    for (size_t cut = 0; cut <= bytes.size(); ++cut) {
        std::vector<uint8_t> part(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
        FMemoryStream input;
        if (!part.empty())
            input.constructOnMemory(part.data(), static_cast<int32_t>(part.size()));
        FObjectArchive archive(&input, false);
        auto* manager = new PWexilManager(nullptr);
        const bool read = manager->readObject(archive);
        EXPECT_EQ(read, cut >= 16) << cut;
        if (cut == bytes.size()) {
            int32_t next = 0;
            EXPECT_TRUE(input.readInt32(next));
            EXPECT_EQ(next, 77);
        }
        manager->release();
    }
}

TEST_F(WexilManagerTest, NullHostUnplugDetachesTheDevice)
{
    WexilDriverHost::registerComponent(FComponentRegistry::global());
    Orvantide::IPtr<CmObject> component =
        FComponentRegistry::global().createInstance(nullptr, "Wexil", "Device Manager");
    auto* driverHost = dynamic_cast<WexilDriverHost*>(component.get());
    ASSERT_NE(driverHost, nullptr);
    auto* manager = new PWexilManager(driverHost);
    PWexilDevice* device = manager->selectDevice(WexilDriverHost::kNullDriverName, true, nullptr);
    ASSERT_NE(device, nullptr);
    auto* nullHost = dynamic_cast<platform::audio::NullHost*>(driverHost->getOpenHost());
    ASSERT_NE(nullHost, nullptr);
    nullHost->injectUnplug();
    (void)nullHost->step();
    EXPECT_GT(driverHost->dispatchNotices(), 0);
    EXPECT_EQ(device->getDriverDevice(), nullptr); // no dialog installed: stays detached
    EXPECT_EQ(dynamic_cast<PWexilDevicePort*>(device->getOutputPort(0))->getBuffer(), nullptr);
    manager->release();
}

} // namespace wexilmanager_test
