#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/component/ipluginfactory.h"
#include "foundation/object/funknown.h"
#include "studio/hardware/impclient.h"

// What the program calls on the studio-manager host, a component module found through the component
// registry by its class identifier. The module states the version of these interfaces it was built
// for in its class description's SDK version text; another version is refused. Slot order is the
// contract with modules built apart from the program; never reorder.
namespace Orvantide {

// The version of the host interfaces (and of the client interfaces they are handed).
inline constexpr const char* kHM2InterfaceVersion = "HM2 Interfaces 1";

inline constexpr TUID kHM2HostClassId = WS_IID_BYTES(0x388B3F32u, 0xA1504BFFu, 0x88850896u, 0x9E9F71CBu);

// Our stream interface for saved host states: the operations hosts use, in the published slot order.
struct StreamStat {
    uint64_t size = 0;
    uint64_t reserved[8] = {};
};

class IStream : public FUnknown {
public:
    // 0 bytes: S_OK. Otherwise S_OK when at least one byte moved, S_FALSE when none.
    virtual tresult read(void* buffer, uint32_t count, uint32_t* done) = 0;
    virtual tresult write(const void* buffer, uint32_t count, uint32_t* done) = 0;
    // origin 0 start, 1 current position, 2 end.
    virtual tresult seek(int64_t move, int32_t origin, uint64_t* position) = 0;
    virtual tresult setSize(uint64_t size) = 0;
    virtual tresult copyTo(IStream* target, uint64_t count, uint64_t* read, uint64_t* written) = 0;
    virtual tresult commit(uint32_t flags) = 0;
    virtual tresult revert() = 0;
    virtual tresult lockRegion(uint64_t offset, uint64_t count, uint32_t type) = 0;
    virtual tresult unlockRegion(uint64_t offset, uint64_t count, uint32_t type) = 0;
    virtual tresult stat(StreamStat* out, uint32_t flags) = 0;
    virtual tresult clone(IStream** out) = 0;

    static constexpr TUID iid = WS_IID_BYTES(0x0000000Cu, 0x00000000u, 0xC0000000u, 0x00000046u);
};

// A host's saved state.
class IPersistStream : public FUnknown {
public:
    virtual tresult isDirty() = 0;
    virtual tresult load(IStream* stream) = 0;
    virtual tresult save(IStream* stream, int32_t clearDirty) = 0;
    virtual tresult getSizeMax(uint64_t* size) = 0;

    static constexpr TUID iid = WS_IID_BYTES(0x00000109u, 0x00000000u, 0xC0000000u, 0x00000046u);
};

// The class identifiers of the host's property pages, in a block of mpAllocBlock the caller frees.
struct PageList {
    uint32_t count = 0;
    uint32_t reserved = 0;
    uint64_t classIds = 0; // address of count 16-byte identifiers
};
static_assert(sizeof(PageList) == 16);

class ISpecifyPropertyPages : public FUnknown {
public:
    virtual tresult getPages(PageList* pages) = 0;

    static constexpr TUID iid = WS_IID_BYTES(0xB196B28Bu, 0xBAB4101Au, 0xB69C00AAu, 0x00341D07u);
};

class IHM2Host : public FUnknown {
public:
    // Called first, with (client, its async output, 1, 0, pointer to 64). Negative: failure.
    virtual tresult initialize(FUnknown* client, IMPAsyncOutput* output, int32_t one, int32_t zero,
                               const uint32_t* recordSize) = 0;
    virtual tresult terminate() = 0;

    static constexpr TUID iid = WS_IID_BYTES(0x0958ECA1u, 0x67094267u, 0x969633D5u, 0x6FEC4F6Au);
};

class IHM2Editor : public FUnknown {
public:
    virtual tresult showEditor(const TUID componentClass, FUnknown* component) = 0;
    virtual tresult recall(uint64_t frameWindow) = 0;

    static constexpr TUID iid = WS_IID_BYTES(0x3CB557CDu, 0xCCF348B7u, 0x9B8C2397u, 0xEC9EB5A8u);
};

// The span of event times handed with the queue: everything, from 0 on.
#pragma pack(push, 4)
struct MPEventRange {
    int64_t from = 0;
    int64_t to = 0x7FFFFFFFFFFFFFFF;
    uint32_t one = 1;
    uint32_t zero = 0;
    uint32_t flags = 0x80040;
};
#pragma pack(pop)
static_assert(sizeof(MPEventRange) == 28);
static_assert(offsetof(MPEventRange, to) == 8);
static_assert(offsetof(MPEventRange, flags) == 24);

class IHM2EventSink : public FUnknown {
public:
    virtual tresult events(IMPEventQueue* queue, const MPEventRange* range) = 0;
    virtual tresult status(uint32_t* a, uint32_t* b, uint32_t* c) = 0;
    virtual tresult enable(int32_t on) = 0;

    static constexpr TUID iid = WS_IID_BYTES(0x0958ECA3u, 0x67094267u, 0x969633D5u, 0x6FEC4F6Au);
};

} // namespace Orvantide
