#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/object/fuid.h"
#include "studio/devices/pdevice.h"
#include "studio/hardware/clientiunknown.h"
#include "studio/hardware/ihm2host.h"

class FComponentRegistry;
class FMemoryStream;
class PMidiEvent;

// The studio's link to the studio-manager host: a component module that manages the editors of
// external MIDI hardware. The device loads the host through the component registry (the module that
// registers the host's class identifier, built for this program's interface version), hands it the
// client object, passes hardware MIDI to the host's event sink, and keeps the host's own state in
// projects ("HM2Version", "HM2Size", "HM2Data").
//
// Without a host module the device has no host interface and the start-up step does not add it to
// the studio. The mirrored hardware ports and the editor devices wait for the system's MIDI interface
// devices. User-interface thread, except postEvents, which MIDI input threads call (the client
// serialises the hand-overs).
class PHM2Device : public PDevice {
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

    // --- PDevice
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
