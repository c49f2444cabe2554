#pragma once

#include <cstdint>

#include "studio/hardware/ihm2host.h"
#include "studio/hardware/impclient.h"

// What the tests ask the fake studio-manager host: what the program called on it, and requests it
// makes of the program as a real host would. Answered by the host object of the fake module.
class IHM2FakeProbe : public Orvantide::FUnknown {
public:
    struct Calls {
        int32_t initialized = 0;
        int32_t initializeArgs[3] = {0, 0, 0}; // one, zero, record size
        int32_t terminated = 0;
        int32_t statusAsked = 0;
        int32_t enabled = 0;
        int32_t shownEditors = 0;
        int32_t recalls = 0;
        int32_t loads = 0;
        int32_t eventCalls = 0;
        int32_t rangeFlags = 0;
    };
    virtual const Calls* calls() = 0;
    // The records read from the client's queue so far (system-exclusive bytes read and freed).
    virtual int32_t countEvents() = 0;
    virtual const Orvantide::MPEvent* eventAt(int32_t index) = 0;
    virtual uint32_t sysexByteCount(int32_t index) = 0;
    virtual const uint8_t* sysexBytes(int32_t index) = 0;
    // The state the host saves, and the one it last loaded.
    virtual void setState(const uint8_t* bytes, uint32_t size) = 0;
    virtual uint32_t loadedSize() = 0;
    virtual const uint8_t* loadedBytes() = 0;
    // Sends through the client's async output, as an editor would.
    virtual Orvantide::tresult sendThroughClient(const Orvantide::MPEvent* record, int32_t count) = 0;
    // Through the client's port services, as the host's one editor would: the ports listed (the list
    // is the caller's to free) and connection requests for that editor, told apart by extra.
    virtual Orvantide::tresult listPorts(int32_t direction, Orvantide::MPPortList* list) = 0;
    virtual Orvantide::tresult connectEditor(int32_t operation, const Orvantide::TUID port, const char16_t* name,
                                             void* extra) = 0;
    virtual Orvantide::FUnknown* editorComponent() = 0;

    static constexpr Orvantide::TUID iid = WS_IID_BYTES(0x2C5E8A17u, 0x94D34B0Fu, 0xB6E1A27Cu, 0x5F0D39E4u);
};

// The fake host's one property page class.
inline constexpr Orvantide::TUID kHM2FakePageClass = WS_IID_BYTES(0x71B0C4D2u, 0x3E8F4A61u, 0x9C25D7E0u, 0x4B1A86F3u);

// The class of the fake host's one editor component.
inline constexpr Orvantide::TUID kHM2FakeEditorClass = WS_IID_BYTES(0x5A1C7E93u, 0x0B2D4F86u, 0xA4E31C58u, 0x9D07B6E2u);
