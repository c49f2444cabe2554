#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/archive/fattributes.h"
#include "foundation/object/cmobject.h"
#include "foundation/value/uvaluecontainer.h"

class PDevice;
class TransportDevice;
namespace platform {
class Settings;
}

// The synchronisation settings: which device drives the transport (the timecode source), which one
// the transport drives (machine control), the machine slave, MIDI timecode locking and the MIDI clock
// and timecode send behaviour. The model of the "SyncDialog" window, headless: its values carry the
// tags and names the window's template binds to, and every change is stored and handed on at once.
//
// Built, it takes a snapshot of the whole synchronisation state; destroyed without `accept` it puts
// the snapshot back (Cancel, or the close box), after `accept` it drops it. Devices are found by
// their names in the studio's device list; a name with no device behind it is skipped.
// User-interface thread only.
class TSyncDialog : public CmObject, public UValueContainer {
    CM_DECLARE_CLASS(TSyncDialog, CmObject)
public:
    // Choice tags of the three groups.
    static constexpr int32_t kSourceNone = 1000;
    static constexpr int32_t kSourceLast = 1005;
    static constexpr int32_t kMachineNone = 1008;
    static constexpr int32_t kMachineMidi = 1009;
    static constexpr int32_t kMachineLast = 1011;
    static constexpr int32_t kSlaveNone = 1014;
    static constexpr int32_t kSlaveMidi = 1015;
    static constexpr int32_t kSlaveLast = 1017;
    // Other value tags.
    static constexpr int32_t kTagOk = 1;
    static constexpr int32_t kTagCancel = -1;
    static constexpr int32_t kTagLockFrames = 1018;
    static constexpr int32_t kTagDropOutFrames = 1019;
    static constexpr int32_t kTagInhibit = 1020;
    static constexpr int32_t kTagSlaveSimple = 1021;
    static constexpr int32_t kTagMachineSimple = 1022;
    static constexpr int32_t kTagSourceIndex = 1023;
    static constexpr int32_t kTagMachineIndex = 1024;
    static constexpr int32_t kTagSlaveIndex = 1025;
    static constexpr int32_t kTagOffset = 1026;
    static constexpr int32_t kTagMtcFollows = 1027;
    static constexpr int32_t kTagMclAlwaysStart = 1028;
    static constexpr int32_t kTagMclFollows = 1029;
    static constexpr int32_t kTagMclInStop = 1030;
    static constexpr int32_t kTagStart = 1032;
    static constexpr int32_t kTagSyncActive = 1033;
    static constexpr int32_t kTagFollowsMouse = 61000;
    static constexpr int32_t kTagFollowsJog = 61001;
    static constexpr int32_t kTagSendShuttle = 61002;
    static constexpr int32_t kTagSendStill = 61003;
    static constexpr int32_t kTagAllowCycle = 61004;

    // device: the transport device (borrowed; null: none, the values that concern it stay at their
    // defaults). settings: the store holding the "Transport" section (borrowed); null: the dialog
    // stays empty and stores nothing, as when the section cannot be had.
    TSyncDialog(TransportDevice* device, platform::Settings* settings);
    TSyncDialog(const TSyncDialog&) = delete;
    TSyncDialog& operator=(const TSyncDialog&) = delete;
    ~TSyncDialog() override;

    // A dialog over the program's transport device and the user's settings.
    static Orvantide::IPtr<TSyncDialog> createSyncDialog();

    // The start-up work: writes the declared defaults for keys not stored yet and sets the four
    // program-wide switches from the stored values.
    static void declareDefaults(platform::Settings& settings);
    // The stored "MtcTimecodeOffset" in seconds; 0 when missing or not a finite number.
    static double readTimecodeOffset(platform::Settings& settings);

    // A changed value reacts by its tag.
    void update(CmObject* sender, int32_t message) override;
    bool checkCondition(const char* name) override;
    UValue* findValue(const char* name) override { return UValueContainer::findValue(name); }

    void setTimecodeSource(const char* name);
    void setMachineControl(const char* name);
    void setMachineSlave(const char* name);
    // Stores the lock, drop-out and inhibit values and the machine flags, and reconnects sync.
    void apply();
    // OK: applies and keeps the changes.
    void accept();
    bool isApplied() const { return m_applied; }

    void takeSnapshot(FAttributes& archive);
    void restoreSnapshot(FAttributes& archive);

    int32_t getSourceTag() const { return m_sourceTag; }
    int32_t getMachineTag() const { return m_machineTag; }
    int32_t getSlaveTag() const { return m_slaveTag; }
    const std::vector<PDevice*>& getSyncDevices() const { return m_syncDevices; }

    // The stored texts of the choices; "None" for any other tag.
    static const char* sourceName(int32_t tag);
    static const char* machineName(int32_t tag);
    static const char* slaveName(int32_t tag);

private:
    void buildValues();
    void collectSyncDevices(std::vector<PDevice*>& list) const;
    PDevice* findDevice(const char* name) const;
    void tellDevice(const char* deviceName, const char* message) const;
    void deactivateSlaves() const;
    void setChoiceIndex(int32_t tag, int32_t index);
    // Stores 0/1 under the key and sets its program-wide switch.
    void storeSwitch(const char* key, bool on);
    void setTransportValue(const char* name, int32_t state);
    bool haveSection() const { return m_settings != nullptr; }

    TransportDevice* m_device = nullptr;      // borrowed
    platform::Settings* m_settings = nullptr; // borrowed
    int32_t m_sourceTag = kSourceNone;
    int32_t m_machineTag = kMachineNone;
    int32_t m_slaveTag = kSlaveNone;
    std::vector<PDevice*> m_syncDevices;     // borrowed from the studio's list
    Orvantide::IPtr<FAttributes> m_snapshot; // null when the section could not be had
    bool m_applied = false;
    bool m_reacting = false; // the dialog's own sets do not react again
};
