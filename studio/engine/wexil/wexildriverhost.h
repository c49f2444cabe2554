#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/object/cmobject.h"
#include "platform/audio.h"
#include "studio/engine/wexil/wexildriver.h"

class FComponentRegistry;

// The driver host component ("Wexil" / "Device Manager"): the drivers are the platform's audio
// hosts, the null host always among them. One device is open at a time; its notices become the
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
    // Further drivers (a sound-card backend); listed after the null host unless first is set.
    static void addBackend(const char* name, HostFactory factory, bool first);

    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;
    uint32_t addRef() override { return CmObject::addRef(); }
    uint32_t release() override { return CmObject::release(); }

    // UI thread: the open host's pending notices, as messages to the receiver.
    int32_t dispatchNotices();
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

    std::unique_ptr<Device> m_device;
    std::unique_ptr<Processor> m_processor;
    Orvantide::IMessageReceiver* m_receiver = nullptr;
    double m_rate = 44100.0;
    int32_t m_blockSize = Orvantide::Wexil::kDefaultBlockSize;
    int32_t m_processLevel = 0;
    int32_t m_callbackProcessor = -1;
};
