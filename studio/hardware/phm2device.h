#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/object/fuid.h"
#include "midi/events/imidieventreceiver.h"
#include "studio/devices/pdevice.h"
#include "studio/hardware/clientiunknown.h"
#include "studio/hardware/ihm2host.h"

class FComponentRegistry;
class FMemoryStream;
class PMidiEvent;
class PPort;
class PQLTDevice;

// The studio's link to the studio-manager host: a component module that manages the editors of
// external MIDI hardware. The device loads the host through the component registry (the module that
// registers the host's class identifier, built for this program's interface version), hands it the
// client object, passes hardware MIDI to the host's event sink, and keeps the host's own state in
// projects ("HM2Version", "HM2Size", "HM2Data").
//
// It mirrors a chosen set of the system's MIDI ports (the registered "midi" ports of the MIDI
// interface devices, subtype "system"): an output of its own connected to each chosen hardware
// output, a decoupled input of its own fed by each chosen hardware input, whose MIDI goes to the
// host. Which ports are chosen is kept in the device's settings section, "In Flags <port>" for a
// hardware output and "Out Flags <port>" for a hardware input; without a stored value hardware
// inputs are chosen and hardware outputs are not. The editor components that connect ports get a
// PQLTDevice each, as children of this device.
//
// Without a host module the device has no host interface and the start-up step does not add it to
// the studio. User-interface thread, except postEvents, which MIDI input threads call (the client
// serialises the hand-overs).
class PHM2Device : public PDevice, public IMidiEventReceiver {
    CM_DECLARE_CLASS(PHM2Device, PDevice)
public:
    static constexpr const char* kDeviceName = "Palumo Hexmire";
    static constexpr const char* kDisplayName = "Hexmire";
    static constexpr uint32_t kStudioFlags = 0x380;
    static constexpr int32_t kStoredVersion = 2;
    // A saved state of this size or more is neither stored nor loaded.
    static constexpr int64_t kMaxStateSize = 0x7FFFFFFF;
    static constexpr const char* kVersionKey = "HM2Version";
    static constexpr const char* kSizeKey = "HM2Size";
    static constexpr const char* kDataKey = "HM2Data";
    static constexpr const char* kRecallMessage = "Recall";

    // Made by class name: no link.
    PHM2Device();
    // Starts the link with the host of this registry (null: the program's).
    explicit PHM2Device(FComponentRegistry* registry);
    PHM2Device(const PHM2Device& other);
    PHM2Device& operator=(const PHM2Device&) = delete;
    ~PHM2Device() override;

    // --- the link
    void linkStart();
    void linkStop();
    // Why the host is missing, when it is (not installed, another interface version, refused).
    const std::string& getLoadMessage() const { return m_loadMessage; }
    bool hasHost() const { return m_host != nullptr; }
    Orvantide::IPtr<Orvantide::IHM2Host> hostInterface() const { return m_host; }
    ClientIUnknown* getClient() const { return m_client.get(); }
    const std::vector<FUID>& getPages() const { return m_pages; }

    // Hardware events from the port with this system handle, handed to the host's event sink in
    // one hand-over; nothing for a negative handle or without a sink.
    void postEvents(const PMidiEvent* const* events, int32_t count, int32_t portHandle);
    void postEvent(const PMidiEvent* event, int32_t portHandle) { postEvents(&event, 1, portHandle); }
    // With the editor interface: the host shows the component's editor.
    bool showEditor(const Orvantide::TUID componentClass, Orvantide::FUnknown* component);

    // --- the system's MIDI ports, in registry order
    static void collectSystemMidiPorts(std::vector<PPort*>& ports);
    // The system MIDI port with this identifier; null when none.
    static PPort* findSystemMidiPort(const FUID& id);
    // The settings key of a system MIDI port ("In Flags " or "Out Flags " and its name).
    static FString settingsKey(const PPort& port);
    static constexpr const char* kInFlagsKey = "In Flags ";
    static constexpr const char* kOutFlagsKey = "Out Flags ";
    // Whether a port of this device is connected to the index-th system MIDI port.
    bool isConnected(int32_t index) const;
    // Connects or disconnects the index-th system MIDI port when that changes anything.
    void setConnected(int32_t index, bool on);

    // --- editor devices (children)
    // Null without a studio; otherwise a new device added to the children and activated.
    PQLTDevice* createEditorDevice(const FUID& componentClass, Orvantide::FUnknown* component, const char* name,
                                   const void* extra);
    PQLTDevice* findEditorDevice(const FUID& componentClass, const Orvantide::FUnknown* component,
                                 const void* extra) const;
    int32_t countEditorDevices() const;
    // Removes and releases the device when a studio exists and it has no ports left.
    void removeEditorDeviceWhenEmpty(PQLTDevice* device);
    // Of the ports that hardware feeds, listener is the first one that belongs to an editor device or
    // to this device: only that one passes the hardware's MIDI to the host.
    bool isFirstEditorListener(const PPort& hardware, const PPort& listener) const;

    // --- PDevice
    // Mirrors the ports the settings choose (false before the studio exists).
    bool activate() override;
    // Drops the mirrored ports and deactivates the editor devices.
    bool deactivate() override;
    // Stores the chosen ports into the device's settings section.
    void applyDriverSettings() override;
    bool restart() override;
    // "Recall": the host's editors come back to the front (handled). Else the device's handling.
    int32_t notify(FMessage& message) override;
    bool storeAttributes(FAttributes& attributes) override;
    // Reloads the host first. The stored state is loaded only when "HM2Version" is 2 and "HM2Size"
    // is the size of "HM2Data" (below kMaxStateSize); otherwise the project opens without it and a
    // warning says so.
    bool restoreAttributes(FAttributes& attributes) override;
    // Binary project entry: reloads the host, then version 0 or 1 (1 with an attributes object first,
    // read past), a 64-bit size and, below kMaxStateSize, the state as a memory stream. Another
    // version: the host keeps its fresh state.
    bool readObject(FObjectArchiveBase& archive) override;

    // MIDI from a mirrored hardware input, for the host.
    void receive(int32_t inputIndex, const PMidiEvent& event) override;

    // The texts shown when a host is missing or a stored state is not loaded.
    static constexpr const char* kNotInstalledText = "The studio-manager host is not installed.";
    static constexpr const char* kOtherVersionText =
        "The studio-manager host was built for another interface version (%s) and is not loaded.";
    static constexpr const char* kRefusedText = "The studio-manager host module could not make the host.";
    static constexpr const char* kStateMismatchText =
        "The studio manager's stored state does not match its size and was not loaded.";

private:
    void load();
    void unload();
    void removeEditorDevices();
    // Renumbers the mirrored inputs by position.
    void renumberInputs();
    // The host loads the state from the stream (positioned at its start).
    bool loadState(FMemoryStream& stream);
    // The state the host saves; false when there is none to store.
    bool saveState(std::vector<uint8_t>& bytes);

    FComponentRegistry* m_registry = nullptr;
    Orvantide::IPtr<ClientIUnknown> m_client;
    Orvantide::IPtr<Orvantide::FUnknown> m_component;
    Orvantide::IPtr<Orvantide::IHM2Host> m_host;
    Orvantide::IPtr<Orvantide::IHM2Editor> m_editor;
    Orvantide::IPtr<Orvantide::IHM2EventSink> m_sink;
    std::vector<FUID> m_pages;
    std::string m_loadMessage;
    bool m_linked = false;
};
