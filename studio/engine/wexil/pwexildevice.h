#pragma once

#include <cstdint>

#include "studio/devices/pdevice.h"
#include "studio/ports/iaudioport.h"
#include "studio/ports/pport.h"

namespace Orvantide::Wexil {
class IDriverDevice;
class IDriverPort;
} // namespace Orvantide::Wexil

// One channel of an open driver as a port: the driver buses connect to it like to any port. The
// driver channel is switched on only while an active port is connected. UI thread.
class PWexilDevicePort : public PPort, public Orvantide::IAudioPort {
    CM_DECLARE_CLASS(PWexilDevicePort, PPort)
public:
    PWexilDevicePort() = default;
    PWexilDevicePort(bool input, PDeviceNode* device, Orvantide::Wexil::IDriverPort* driverPort);
    PWexilDevicePort(const PWexilDevicePort& other);
    ~PWexilDevicePort() override;

    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;
    uint32_t addRef() override { return PPort::addRef(); }
    uint32_t release() override { return PPort::release(); }

    const char* getMediaType() const override { return "audio"; }
    const char* getSubType() const override { return "system"; }
    bool getDriverIndex(int32_t& index) const override;
    void driverChanged(PPort* other) override;
    bool addConnection(PPort* other) override;
    bool removeConnection(PPort* other) override;
    // Then "Role" with the role's stored name when the role is defined.
    bool writeAttributes(FAttributes& attributes) const override;
    // An unknown "Role" name leaves the role as it is.
    bool readAttributes(const FAttributes& attributes) override;
    // The older binary port record (read only).
    bool readObject(FObjectArchiveBase& archive) override;

    // Null detaches. False, and nothing changed, for a driver port of another name.
    bool setDriverPort(Orvantide::Wexil::IDriverPort* driverPort);
    Orvantide::Wexil::IDriverPort* getDriverPort() const { return m_driverPort; }
    void updateActivation();

    // --- IAudioPort
    float* getBuffer() override;
    int32_t getLatency() override;
    void setRole(int32_t role) override { m_role = role; }
    int32_t getRole() override { return m_role; }
    const char* getRoleName() override;

private:
    Orvantide::Wexil::IDriverPort* m_driverPort = nullptr; // one reference held
    int32_t m_role = kUndefinedRole;
};

// One opened driver in the studio; its ports follow the driver's channels. The driver device
// belongs to the host and is closed through the manager, never here.
class PWexilDevice : public PDevice {
    CM_DECLARE_CLASS(PWexilDevice, PDevice)
public:
    PWexilDevice() = default;
    PWexilDevice(const char* name, Orvantide::Wexil::IDriverDevice* driverDevice);
    ~PWexilDevice() override;

    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;
    bool restart() override;
    // The older binary device record (read only): skipped as a whole by its size.
    bool readObject(FObjectArchiveBase& archive) override;
    const char* getSetupText() override { return "ZYK Tavrine"; }

    Orvantide::Wexil::IDriverDevice* getDriverDevice() const { return m_driverDevice; }
    void setDriverDevice(Orvantide::Wexil::IDriverDevice* device) { m_driverDevice = device; }

    void syncPorts();
    // 0 outputs, 1 inputs.
    void syncPortsOfDirection(int32_t direction);
    // Pairs ports by user name, then role, then order, and moves the old ports' connections.
    void takeOverConnections(PWexilDevice& old);
    // Hands every connection to a hidden alias of the port registry.
    void parkConnections();
    void detachPorts();
    void restoreSettings();
    void storeGlobalSettings();
    bool isParked() const { return m_parked != 0; }

private:
    Orvantide::Wexil::IDriverDevice* m_driverDevice = nullptr;
    int32_t m_parked = 0;
};
