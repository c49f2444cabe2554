#pragma once

#include <cstdint>
#include <string>

#include "foundation/message/imessagereceiver.h"
#include "studio/devices/pdevice.h"

class PWexilDevice;
namespace Orvantide::Wexil {
class IDriverManager;
class IDriverDevice;
class IProcessor;
} // namespace Orvantide::Wexil

// What the manager asks of the window system when a device's hardware vanished: the
// unplugged-device dialog. Answers whether it was confirmed and the driver chosen (empty for
// "No Driver"). Installed by the window system; tests script it.
class IWexilUnpluggedDialog {
public:
    virtual ~IWexilUnpluggedDialog() = default;
    virtual bool run(PWexilDevice& device, int32_t index, std::string& chosenDriver) = 0;
};

// The studio device standing for the computer's audio hardware: lists the driver host's drivers,
// opens the selected one as its one PWexilDevice child, starts and stops audio and turns the host's
// notices into device changes. One program-wide instance; UI thread only.
class PWexilManager : public PDevice, public Orvantide::IMessageReceiver {
    CM_DECLARE_CLASS(PWexilManager, PDevice)
public:
    PWexilManager();
    // Takes one reference of the driver manager (null: no audio).
    explicit PWexilManager(Orvantide::Wexil::IDriverManager* driverManager);
    ~PWexilManager() override;

    static PWexilManager* instance();
    // The start-up step: made from the component registry ("Wexil" / "Device Manager").
    static bool createInstance();
    static void destroyInstance();
    static void setUnpluggedDialog(IWexilUnpluggedDialog* dialog);

    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;
    uint32_t addRef() override { return PDevice::addRef(); }
    uint32_t release() override { return PDevice::release(); }

    int32_t getDriverCount();
    const char* getDriverName(int32_t index);
    bool isDriverName(const char* name);
    PDevice* getDevice(int32_t index);
    PDevice* findDevice(const char* name);
    PWexilDevice* findDeviceFor(Orvantide::Wexil::IDriverDevice* driverDevice);
    PWexilDevice* selectDevice(const char* name, bool replaceCurrent, std::string* error);
    void restoreSelectedDevice();
    bool removeDevice(PWexilDevice* device);
    void removeAllDevices();
    bool reopenDevices(int32_t index);
    void handleDeviceRemoved(PWexilDevice* device);
    // UI thread, at each idle step: the driver host looks after its stream and hands on its notices
    // (a removed or returning device among them). Not re-entered from a dialog run meanwhile.
    int32_t idle();

    bool startDriver();
    bool stopDriver(int32_t flag);
    bool isDriverRunning();
    void setProcessor(Orvantide::Wexil::IProcessor* processor);
    void updateDriverConfiguration();

    double getSampleRate();
    double getRateFactor() const { return m_rateFactor; }
    double getEffectiveSampleRate() { return getSampleRate() * m_rateFactor; }
    bool setSampleRate(double rate, double factor);
    int32_t getBlockSize();
    int32_t getProcessLevel();
    bool setProcessLevel(int32_t level);
    bool isSampleRateSupported(double rate);
    // 0 while multi-processor processing is on, -1 (any) otherwise.
    void setDriverThreadProcessor(int32_t processor);
    double getDriverTime();
    void releaseHardware(bool release);
    bool isDirectMonitorOn();

    // The deck: receives every forwarded notice (not owned).
    void setListener(CmObject* listener) { m_listener = listener; }
    void notifyMonitoringChanged();
    void notifyBlockSizeChanged();

    bool activate() override;
    bool deactivate() override;
    bool restart() override;
    void storeGlobalSettings();
    // The manager's record of older binary archives: checked and skipped.
    bool readObject(FObjectArchiveBase& archive) override;

    int32_t receiveMessage(IMessageAccess* message) override;

private:
    void forward(IMessageAccess* message);

    Orvantide::Wexil::IDriverManager* m_driverManager = nullptr;
    CmObject* m_listener = nullptr;
    double m_rateFactor = 1.0;
    uint8_t m_started = 0;
    bool m_inIdle = false;
};
