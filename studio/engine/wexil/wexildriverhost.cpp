#include "studio/engine/wexil/wexildriverhost.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/component/fcomponentregistry.h"
#include "foundation/message/fmessage.h"
#include "foundation/message/imessagereceiver.h"
#include "platform/clock.h"

namespace {

struct WexilBackendEntry {
    std::string name;
    WexilDriverHost::HostFactory factory;
    bool first;
};

std::unique_ptr<platform::audio::Host> wexilMakeNullHost()
{
    return std::make_unique<platform::audio::NullHost>();
}

std::vector<WexilBackendEntry>& wexilBackends()
{
    static std::vector<WexilBackendEntry> list;
    return list;
}

CmObject* wexilCreateDriverHost(CmObject*, FComponentDescription*)
{
    return new WexilDriverHost();
}

} // namespace

// One channel of the open device.
class WexilDriverHost::Port : public Orvantide::Wexil::IDriverPort, public Orvantide::Wexil::IChannelInfo {
public:
    explicit Port(const platform::audio::Port* port) : m_port(port) {}
    // A reopened host has new port records; the device layer keeps this object.
    void rebind(const platform::audio::Port* port) { m_port = port; }
    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override
    {
        if (!obj)
            return Orvantide::kInvalidArgument;
        *obj = nullptr;
        if (Orvantide::sameIid(iid, Orvantide::Wexil::IChannelPort::iid))
            *obj = static_cast<Orvantide::Wexil::IChannelPort*>(this);
        else if (Orvantide::sameIid(iid, Orvantide::Wexil::IChannelInfo::iid))
            *obj = static_cast<Orvantide::Wexil::IChannelInfo*>(this);
        return *obj ? Orvantide::kResultOk : Orvantide::kNoInterface;
    }
    // Owned by the device; the device layer lets go of its ports before the device closes.
    uint32_t addRef() override { return 2; }
    uint32_t release() override { return 1; }
    Orvantide::tresult addFilter(Orvantide::Wexil::IPortFilter*, int32_t) override { return Orvantide::kResultFalse; }
    Orvantide::tresult removeFilter(Orvantide::Wexil::IPortFilter*) override { return Orvantide::kResultFalse; }
    void setActive(bool on) override { m_active = on; }
    bool supportsDirectMonitor() override { return false; }
    float* getSampleBuffer() override { return m_port ? m_port->buffer : nullptr; }
    const char* getName() override { return m_port ? m_port->name.c_str() : ""; }
    const char* getDisplayName() override { return getName(); }
    int32_t getChannelIndex() override { return m_port ? m_port->channel : -1; }
    bool isActive() const { return m_active; }

private:
    const platform::audio::Port* m_port; // stays put while the host is open
    bool m_active = false;
};

class WexilDriverHost::Device : public CmObject,
                                public Orvantide::Wexil::IDriverDevice,
                                public platform::audio::NoticeReceiver {
public:
    Device(WexilDriverHost& owner, std::string name, std::unique_ptr<platform::audio::Host> host)
        : m_owner(owner), m_name(std::move(name)), m_host(std::move(host))
    {
        m_host->setNoticeReceiver(this);
        rebuildPorts();
    }
    ~Device() override
    {
        m_host->setProcessor(nullptr);
        m_host->stop();
        m_host->close();
        m_host->setNoticeReceiver(nullptr);
    }

    void rebuildPorts()
    {
        // Port objects are never dropped while the device lives: the device layer holds them.
        for (int32_t d = 0; d < 2; ++d) {
            const auto direction = static_cast<platform::audio::Direction>(d);
            const int32_t count = m_host->getPortCount(direction);
            for (int32_t i = 0; i < count; ++i) {
                const platform::audio::Port* port = m_host->getPort(direction, i);
                if (i < static_cast<int32_t>(m_ports[d].size()))
                    m_ports[d][static_cast<size_t>(i)]->rebind(port);
                else
                    m_ports[d].push_back(std::make_unique<Port>(port));
            }
            for (size_t i = static_cast<size_t>(count); i < m_ports[d].size(); ++i)
                m_ports[d][i]->rebind(nullptr);
            m_live[d] = count;
        }
    }

    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override
    {
        if (obj && Orvantide::sameIid(iid, Orvantide::Wexil::IDeviceChannels::iid)) {
            *obj = static_cast<Orvantide::Wexil::IDeviceChannels*>(this);
            return Orvantide::kResultOk;
        }
        return CmObject::queryInterface(iid, obj);
    }
    // Owned by the driver host until it is closed.
    uint32_t addRef() override { return 2; }
    uint32_t release() override { return 1; }

    int32_t getChannelCount(int32_t direction) override
    {
        return direction == 0 || direction == 1 ? m_live[direction] : 0;
    }
    Orvantide::Wexil::IChannelPort* getChannel(int32_t direction, int32_t index) override
    {
        return getPort(direction, index);
    }
    Orvantide::tresult getChannelInfo(int32_t direction, int32_t index, Orvantide::Wexil::ChannelInfo* info) override
    {
        if (!info || !getPort(direction, index))
            return Orvantide::kInvalidArgument;
        *info = Orvantide::Wexil::ChannelInfo{32, 0};
        return Orvantide::kResultOk;
    }
    const char* getDeviceName() override { return m_name.c_str(); }
    Orvantide::Wexil::IDriverPort* getPort(int32_t direction, int32_t index) override
    {
        if (direction < 0 || direction > 1 || index < 0 || index >= m_live[direction])
            return nullptr;
        return m_ports[direction][static_cast<size_t>(index)].get();
    }
    Orvantide::tresult getLatencies(int64_t* input, int64_t* output) override
    {
        if (!input || !output)
            return Orvantide::kInvalidArgument;
        m_host->getLatencies(input, output);
        return Orvantide::kResultOk;
    }
    Orvantide::Wexil::ITimeCodeDriver* getTimeCodeSource() override { return nullptr; }
    int32_t getClockSourceCount() override { return 1; }
    int32_t getClockSourceIndex() override { return 0; }
    Orvantide::tresult setClockSourceIndex(int32_t index) override
    {
        return index == 0 ? Orvantide::kResultOk : Orvantide::kInvalidArgument;
    }
    bool hasDirectMonitor() override { return false; }
    bool isDirectMonitorOn() override { return false; }
    Orvantide::tresult setDirectMonitor(bool on) override { return on ? Orvantide::kNotImplemented : Orvantide::kResultOk; }

    // Only queued here: a receiver may close this device, which must not happen inside the host's
    // own dispatch.
    void onAudioNotice(const platform::audio::Notice& notice) override
    {
        m_owner.m_pending.push_back(PendingNotice{notice.kind, m_owner.m_deviceSerial});
    }

    void deliver(platform::audio::NoticeKind kind)
    {
        using platform::audio::NoticeKind;
        FMessage message;
        switch (kind) {
        case NoticeKind::kRemoved:
            message.setName("deviceWasRemoved");
            message.setObjectArg("devicePointer", this);
            break;
        case NoticeKind::kStopped: message.setName("wexilStopped"); break;
        case NoticeKind::kReset:
            message.setName("deviceWasReset");
            message.setInt64Arg("deviceIndex", 0);
            break;
        case NoticeKind::kRateChanged: message.setName("sampleRateChanged"); break;
        case NoticeKind::kBlockSizeChanged: message.setName("blockSizeChanged"); break;
        case NoticeKind::kLatencyChanged: message.setName("latencyChanged"); break;
        case NoticeKind::kOverload: message.setName("overloadDetected"); break;
        case NoticeKind::kProcessorFailed: message.setName("overloadDetected"); break;
        case NoticeKind::kArrived: message.setName("registeredDeviceArrived"); break;
        default: message.setName("driverNotice"); break;
        }
        if (m_owner.m_receiver)
            (void)m_owner.m_receiver->receiveMessage(message.getAccess());
    }

    platform::audio::Host& host() { return *m_host; }
    const std::string& name() const { return m_name; }

private:
    WexilDriverHost& m_owner;
    std::string m_name;
    std::unique_ptr<platform::audio::Host> m_host;
    std::vector<std::unique_ptr<Port>> m_ports[2];
    int32_t m_live[2] = {0, 0};
};

// Hands each block of the platform host on to the engine's processor.
class WexilDriverHost::Processor : public platform::audio::BlockProcessor {
public:
    explicit Processor(Orvantide::Wexil::IProcessor* target) : m_target(target) {}
    void processBlock(int64_t systemNanoseconds, int64_t samplePosition, int32_t frames) override
    {
        (void)frames;
        (void)m_target->processBlock(systemNanoseconds, samplePosition, 0);
    }

private:
    Orvantide::Wexil::IProcessor* m_target;
};

WexilDriverHost::WexilDriverHost()
{
    refreshDrivers();
}

void WexilDriverHost::refreshDrivers()
{
    std::vector<Driver> drivers;
    bool haveNull = false;
    for (platform::audio::DriverInfo& info : platform::audio::listDrivers()) {
        if (info.api == platform::audio::DriverApi::kNull) {
            if (!haveNull)
                drivers.push_back(Driver{kNullDriverName, &wexilMakeNullHost, {}});
            haveNull = true;
            continue;
        }
        std::string name = info.name;
        drivers.push_back(Driver{std::move(name), nullptr, std::move(info)});
    }
    if (!haveNull)
        drivers.push_back(Driver{kNullDriverName, &wexilMakeNullHost, {}});
    size_t front = 0;
    for (const WexilBackendEntry& entry : wexilBackends()) {
        bool listed = false;
        for (const Driver& driver : drivers)
            listed = listed || driver.name == entry.name;
        if (listed)
            continue;
        if (entry.first)
            drivers.insert(drivers.begin() + static_cast<std::ptrdiff_t>(front++), Driver{entry.name, entry.factory, {}});
        else
            drivers.push_back(Driver{entry.name, entry.factory, {}});
    }
    m_drivers = std::move(drivers);
}

WexilDriverHost::~WexilDriverHost()
{
    (void)terminate();
}

void WexilDriverHost::registerComponent(FComponentRegistry& registry)
{
    if (!registry.findEntry(kCategory, kName))
        (void)registry.registerClass(kCategory, kName, 1, &wexilCreateDriverHost, nullptr);
}

void WexilDriverHost::addBackend(const char* name, HostFactory factory, bool first)
{
    if (!name || !*name || !factory)
        return;
    auto& list = wexilBackends();
    for (const auto& entry : list)
        if (entry.name == name)
            return;
    list.push_back(WexilBackendEntry{name, factory, first});
}

Orvantide::tresult WexilDriverHost::queryInterface(const Orvantide::TUID iid, void** obj)
{
    if (obj && Orvantide::sameIid(iid, Orvantide::Wexil::IDriverManager::iid)) {
        CmObject::addRef();
        *obj = static_cast<Orvantide::Wexil::IDriverManager*>(this);
        return Orvantide::kResultOk;
    }
    return CmObject::queryInterface(iid, obj);
}

int32_t WexilDriverHost::dispatchNotices()
{
    if (m_device)
        (void)m_device->host().dispatchNotices();
    std::vector<PendingNotice> pending;
    pending.swap(m_pending);
    int32_t delivered = 0;
    for (const PendingNotice& notice : pending) {
        // A device closed by an earlier message takes its later notices with it.
        if (!m_device || notice.serial != m_deviceSerial)
            continue;
        if (notice.kind == platform::audio::NoticeKind::kRemoved ||
            notice.kind == platform::audio::NoticeKind::kArrived)
            refreshDrivers();
        m_device->deliver(notice.kind);
        ++delivered;
    }
    return delivered;
}

int32_t WexilDriverHost::idle()
{
    if (m_device)
        m_device->host().poll();
    return dispatchNotices();
}

platform::audio::Host* WexilDriverHost::getOpenHost() const
{
    return m_device ? &m_device->host() : nullptr;
}

Orvantide::tresult WexilDriverHost::initialize(Orvantide::FUnknown* hostContext)
{
    (void)hostContext;
    return Orvantide::kResultOk;
}

Orvantide::tresult WexilDriverHost::terminate()
{
    m_device.reset();
    m_processor.reset();
    return Orvantide::kResultOk;
}

Orvantide::tresult WexilDriverHost::start()
{
    if (!m_device)
        return Orvantide::kResultFalse;
    return m_device->host().start() ? Orvantide::kResultOk : Orvantide::kResultFalse;
}

Orvantide::tresult WexilDriverHost::stop(int32_t flag)
{
    (void)flag;
    if (m_device)
        m_device->host().stop();
    return Orvantide::kResultOk;
}

bool WexilDriverHost::isRunning()
{
    return m_device && m_device->host().isRunning();
}

int32_t WexilDriverHost::getDriverCount()
{
    return static_cast<int32_t>(m_drivers.size());
}

const char* WexilDriverHost::getDriverName(int32_t index)
{
    const auto& list = m_drivers;
    return index >= 0 && index < static_cast<int32_t>(list.size()) ? list[static_cast<size_t>(index)].name.c_str()
                                                                   : nullptr;
}

Orvantide::Wexil::IDriverDevice* WexilDriverHost::openDevice(const char* name, std::string* error)
{
    auto fail = [error](const char* text) -> Orvantide::Wexil::IDriverDevice* {
        if (error)
            *error = text;
        return nullptr;
    };
    if (m_device)
        return fail("Another audio device is open.");
    for (const Driver& entry : m_drivers) {
        if (!name || entry.name != name)
            continue;
        platform::audio::HostOptions options;
        std::unique_ptr<platform::audio::Host> host =
            entry.factory ? entry.factory() : platform::audio::createHost(entry.info, options);
        if (!host)
            return fail("The audio driver is not available.");
        platform::audio::Format format;
        format.sampleRate = m_rate;
        format.blockSize = m_blockSize;
        // A device with rates of its own (a JACK server) opens at its rate; the manager then asks.
        const std::vector<double>& rates = entry.info.sampleRates;
        if (!rates.empty() && std::find(rates.begin(), rates.end(), m_rate) == rates.end())
            format.sampleRate = entry.info.preferredRate > 0.0 ? entry.info.preferredRate : rates.front();
        std::string reason;
        if (!host->open(format, &reason))
            return fail(reason.empty() ? "The audio device could not be opened." : reason.c_str());
        if (m_processor)
            host->setProcessor(m_processor.get());
        ++m_deviceSerial;
        m_device = std::make_unique<Device>(*this, entry.name, std::move(host));
        return m_device.get();
    }
    return fail("No such audio driver.");
}

Orvantide::tresult WexilDriverHost::resetDevice(Orvantide::Wexil::IDriverDevice* device)
{
    if (!m_device || device != m_device.get())
        return Orvantide::kInvalidArgument;
    return Orvantide::kResultOk;
}

Orvantide::tresult WexilDriverHost::closeDevice(Orvantide::Wexil::IDriverDevice* device)
{
    if (!m_device || device != m_device.get())
        return Orvantide::kInvalidArgument;
    m_device.reset();
    return Orvantide::kResultOk;
}

int32_t WexilDriverHost::getOpenDeviceCount()
{
    return m_device ? 1 : 0;
}

Orvantide::Wexil::IDriverDevice* WexilDriverHost::getOpenDevice(int32_t index)
{
    return index == 0 ? m_device.get() : nullptr;
}

Orvantide::tresult WexilDriverHost::applyConfiguration()
{
    return Orvantide::kResultOk;
}

Orvantide::tresult WexilDriverHost::getTime(int64_t* nanoseconds)
{
    if (!nanoseconds)
        return Orvantide::kInvalidArgument;
    *nanoseconds = platform::systemClock().nanoseconds();
    return Orvantide::kResultOk;
}

Orvantide::tresult WexilDriverHost::setProcessor(Orvantide::Wexil::IProcessor* processor)
{
    std::unique_ptr<Processor> next = processor ? std::make_unique<Processor>(processor) : nullptr;
    if (m_device)
        m_device->host().setProcessor(next.get()); // the old one is called no more once this returns
    m_processor = std::move(next);
    return Orvantide::kResultOk;
}

Orvantide::tresult WexilDriverHost::setProcessLevel(int32_t level)
{
    m_processLevel = level < 0 ? 0 : level;
    return Orvantide::kResultOk;
}

Orvantide::tresult WexilDriverHost::setCallbackProcessor(int32_t processor)
{
    m_callbackProcessor = processor < -1 ? -1 : processor;
    return Orvantide::kResultOk;
}

Orvantide::tresult WexilDriverHost::setMessageReceiver(Orvantide::IMessageReceiver* receiver)
{
    m_receiver = receiver;
    return Orvantide::kResultOk;
}

int32_t WexilDriverHost::getBlockSize()
{
    return m_device ? m_device->host().getFormat().blockSize : m_blockSize;
}

bool WexilDriverHost::isSampleRateSupported(double rate)
{
    platform::audio::Format format;
    format.sampleRate = rate;
    return platform::audio::Host::checkFormat(format, nullptr) && rate >= 8000.0 && rate <= 384000.0;
}

double WexilDriverHost::getSampleRate()
{
    return m_device ? m_device->host().getFormat().sampleRate : m_rate;
}

Orvantide::tresult WexilDriverHost::setSampleRate(double rate)
{
    if (!isSampleRateSupported(rate))
        return Orvantide::kInvalidArgument;
    if (m_device && rate != m_device->host().getFormat().sampleRate)
        return reopen(rate, m_device->host().getFormat().blockSize);
    m_rate = rate;
    return Orvantide::kResultOk;
}

Orvantide::tresult WexilDriverHost::reopen(double rate, int32_t blockSize)
{
    platform::audio::Host& host = m_device->host();
    const bool wasRunning = host.isRunning();
    platform::audio::Format format = host.getFormat();
    const platform::audio::Format old = format;
    format.sampleRate = rate;
    format.blockSize = blockSize;
    host.stop();
    host.close();
    std::string reason;
    if (!host.open(format, &reason)) {
        if (!host.open(old, &reason))
            return Orvantide::kResultFalse;
        m_device->rebuildPorts();
        if (wasRunning)
            (void)host.start();
        return Orvantide::kResultFalse;
    }
    m_rate = rate;
    m_device->rebuildPorts();
    if (wasRunning)
        (void)host.start();
    return Orvantide::kResultOk;
}
