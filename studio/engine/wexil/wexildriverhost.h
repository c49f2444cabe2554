#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/object/cmobject.h"
#include "platform/audio.h"
#include "platform/audiodrivers.h"
#include "studio/engine/wexil/wexildriver.h"

class FComponentRegistry;

// The driver host component ("Wexil" / "Device Manager"): the drivers are the platform's sound
// devices (platform::audio::listDrivers, in its order), the null host among them as "Null Audio". One device is open at a time; its notices become the
// host's messages, handed to the message receiver by dispatchNotices on the user-interface thread.
class WexilDriverHost : public CmObject, public Orvantide::Wexil::IDriverManager {
public:
    using HostFactory = std::unique_ptr<platform::audio::Host> (*)();

    static constexpr const char* kNullDriverName = "Null Audio";
    static constexpr const char* kCategory = "Wexil";
    static constexpr const char* kName = "Device Manager";

    WexilDriverHost();
    ~WexilDriverHost() override;

    // Enters the component into the registry once.
    static void registerComponent(FComponentRegistry& registry);
    // Further drivers; listed after the platform's devices unless first is set.
    static void addBackend(const char* name, HostFactory factory, bool first);
    // Lists the drivers again (made at construction, and again when a device goes or comes back).
    void refreshDrivers();

    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;
    uint32_t addRef() override { return CmObject::addRef(); }
    uint32_t release() override { return CmObject::release(); }

    // UI thread: the open host's pending notices, as messages to the receiver.
    int32_t dispatchNotices();
    // UI thread, at each idle step: lets the open host look after its stream, then dispatches.
    int32_t idle();
    platform::audio::Host* getOpenHost() const;

    Orvantide::tresult initialize(Orvantide::FUnknown* hostContext) override;
    Orvantide::tresult terminate() override;
    Orvantide::tresult start() override;
    Orvantide::tresult stop(int32_t flag) override;
    bool isRunning() override;
    void releaseHardware(bool release) override { (void)release; }
    int32_t getDriverCount() override;
    const char* getDriverName(int32_t index) override;
    Orvantide::Wexil::IDriverDevice* openDevice(const char* name, std::string* error) override;
    Orvantide::tresult resetDevice(Orvantide::Wexil::IDriverDevice* device) override;
    Orvantide::tresult closeDevice(Orvantide::Wexil::IDriverDevice* device) override;
    int32_t getOpenDeviceCount() override;
    Orvantide::Wexil::IDriverDevice* getOpenDevice(int32_t index) override;
    Orvantide::tresult applyConfiguration() override;
    bool canMonitor(Orvantide::Wexil::IDriverPort*, Orvantide::Wexil::IDriverPort*) override { return false; }
    Orvantide::tresult setMonitorGain(Orvantide::Wexil::IDriverPort*, Orvantide::Wexil::IDriverPort*,
                                      float) override
    {
        return Orvantide::kNotImplemented;
    }
    Orvantide::tresult getTime(int64_t* nanoseconds) override;
    Orvantide::tresult setProcessor(Orvantide::Wexil::IProcessor* processor) override;
    Orvantide::tresult setProcessLevel(int32_t level) override;
    int32_t getProcessLevel() override { return m_processLevel; }
    Orvantide::tresult setCallbackProcessor(int32_t processor) override;
    Orvantide::tresult setMessageReceiver(Orvantide::IMessageReceiver* receiver) override;
    int32_t getBlockSize() override;
    bool isSampleRateSupported(double rate) override;
    double getSampleRate() override;
    Orvantide::tresult setSampleRate(double rate) override;

    class Device;
    class Port;
    class Processor;

private:
    Orvantide::tresult reopen(double rate, int32_t blockSize);

    struct Driver {
        std::string name;
        HostFactory factory = nullptr; // null: a platform device, made from info
        platform::audio::DriverInfo info;
    };
    std::vector<Driver> m_drivers;
    struct PendingNotice {
        platform::audio::NoticeKind kind;
        uint64_t serial; // of the device that posted it
    };
    std::vector<PendingNotice> m_pending;
    uint64_t m_deviceSerial = 0;

    std::unique_ptr<Device> m_device;
    std::unique_ptr<Processor> m_processor;
    Orvantide::IMessageReceiver* m_receiver = nullptr;
    double m_rate = 44100.0;
    int32_t m_blockSize = Orvantide::Wexil::kDefaultBlockSize;
    int32_t m_processLevel = 0;
    int32_t m_callbackProcessor = -1;
};
