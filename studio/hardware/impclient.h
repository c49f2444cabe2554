#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/component/ipluginfactory.h"
#include "foundation/object/funknown.h"
#include "studio/hardware/mpevent.h"

// The interfaces the studio-manager host and its editors call back into the program through. Slot
// order is the contract with modules built apart from the program; never reorder.
namespace Orvantide {

// Send MIDI to the hardware now.
class IMPAsyncOutput : public FUnknown {
public:
    virtual tresult send(const MPEvent* records, int32_t count) = 0;

    static constexpr TUID iid = WS_IID_BYTES(0x0958ECA7u, 0x67094267u, 0x969633D5u, 0x6FEC4F6Au);
};

// A list of 32-bit identifiers the event queue filters by. Not owned by the queue.
struct MPFilterList {
    uint32_t count = 0;
    const uint32_t* ids = nullptr;
};

// Read the MIDI that arrived from the hardware. Positions are 1-based; 0 means none.
class IMPEventQueue : public FUnknown {
public:
    virtual tresult setFilter(const MPFilterList* byPort, const MPFilterList* bySecondId) = 0;
    virtual tresult getFirst(uint32_t* position, MPEvent* copy, uint32_t* next, uint32_t typeMask) = 0;
    virtual tresult getNext(uint32_t* position, MPEvent* copy, uint32_t* cursor, uint32_t typeMask) = 0;
    virtual tresult reserved6() = 0;
    virtual tresult getAt(uint32_t position, MPEvent* copy, void* unused) = 0;
    virtual tresult reserved8() = 0;
    virtual tresult reserved9() = 0;
    virtual tresult reserved10() = 0;

    static constexpr TUID iid = WS_IID_BYTES(0x0958ECA5u, 0x67094267u, 0x969633D5u, 0x6FEC4F6Au);
};

// Properties of the program asked for by key.
class IMPClientInfo : public FUnknown {
public:
    virtual tresult reserved3() = 0;
    virtual tresult reserved4() = 0;
    virtual tresult getInfo(const TUID key, uint32_t unused1, uint32_t unused2, uint32_t unused3, uint32_t size,
                            uint32_t* out) = 0;
    virtual tresult reserved6() = 0;

    static constexpr TUID iid = WS_IID_BYTES(0x0958ECAAu, 0x67094267u, 0x969633D5u, 0x6FEC4F6Au);
    // The program's knob mode (0 circular, 1 relative circular, 2 linear).
    static constexpr TUID kKnobModeKey = WS_IID_BYTES(0x4E5641B8u, 0x772C4C74u, 0x81E41F1Eu, 0xBE4CE42Bu);
    // Answered with 0.
    static constexpr TUID kZeroKey = WS_IID_BYTES(0x4C56AE73u, 0x38964952u, 0xBC8AEC28u, 0xFAE969FEu);
};

// The bytes of an editor-window request: a state record going in, or coming out (code 4, in a block
// of mpAllocBlock that the caller frees).
struct HM2RequestData {
    uint32_t size = 0;
    uint32_t reserved = 0;
    uint64_t bytes = 0; // address
};
static_assert(sizeof(HM2RequestData) == 16);

// Editor windows asked for by the host for one of its property pages.
class IHM2CompClient : public FUnknown {
public:
    // 0 open (S_OK when a panel opened, else S_FALSE), 5 open modeless (never opens: S_FALSE),
    // 4 the window-state record into data, 1 activate, 2 close, 3 update the title.
    virtual tresult request(FUnknown* page, int32_t code, HM2RequestData* data) = 0;

    static constexpr TUID iid = WS_IID_BYTES(0xAAC236A2u, 0x10E041EFu, 0xB9302015u, 0xC1334AF9u);
};

// The pair through which every block crosses between the program and the host (system-exclusive
// bytes, page lists, window states): made by one side, freed by the other through this face.
class IMPBlockAllocator : public FUnknown {
public:
    // Null for a size of 0 or when memory is out.
    virtual void* allocateBlock(uint32_t size) = 0;
    virtual void freeBlock(void* block) = 0;

    static constexpr TUID iid = WS_IID_BYTES(0x6F3A9C1Eu, 0x2B7D4E58u, 0x9A41C3D0u, 0x7E5B2F96u);
};

// One system MIDI port as listed for the host: its handle (the port's registry serial), its 16-byte
// identifier and the address of its name (zero-terminated UTF-16, a block of its own).
struct MPPortEntry {
    uint32_t handle = 0;
    uint8_t id[16] = {};
    uint32_t reserved = 0;
    uint64_t name = 0;
};
static_assert(sizeof(MPPortEntry) == 32);
static_assert(offsetof(MPPortEntry, id) == 4);
static_assert(offsetof(MPPortEntry, name) == 24);

// The list of ports handed to the host; the entry array and every name are blocks the host frees.
struct MPPortList {
    uint32_t count = 0;
    uint32_t reserved = 0;
    uint64_t entries = 0; // address of count entries
};
static_assert(sizeof(MPPortList) == 16);
static_assert(offsetof(MPPortList, entries) == 8);

// Lists the system's MIDI ports and connects the host's editors to them.
class IMPClientServices2 : public FUnknown {
public:
    // Operations of setConnection.
    static constexpr int32_t kDisconnect = 0;
    static constexpr int32_t kConnect = 1;
    static constexpr int32_t kRename = 2;
    static constexpr int32_t kReconnect = 3;

    // A non-zero direction lists the ports that send to the hardware, 0 those that bring its MIDI in.
    virtual tresult getPorts(int32_t direction, MPPortList* list) = 0;
    virtual tresult reserved4() = 0;
    virtual tresult reserved5() = 0;
    virtual tresult reserved6() = 0;
    // name: zero-terminated UTF-16. extra: a further identity of the editor, compared, never used.
    virtual tresult setConnection(int32_t operation, const TUID port, const char16_t* name, const TUID componentClass,
                                  FUnknown* component, void* extra) = 0;

    static constexpr TUID iid = WS_IID_BYTES(0xD2CB5842u, 0xC52D421Au, 0x8547F5CBu, 0x3AEB2E6Cu);
    // The earlier identifier the same face answers to.
    static constexpr TUID kServicesIid = WS_IID_BYTES(0x0958ECA9u, 0x67094267u, 0x969633D5u, 0x6FEC4F6Au);
};

// The events interface of the client's one connection point.
inline constexpr TUID kMPEventsIid = WS_IID_BYTES(0x0958ECABu, 0x67094267u, 0x969633D5u, 0x6FEC4F6Au);

} // namespace Orvantide
