#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/object/funknown.h"

class PMidiEvent;

// The MIDI record exchanged with the studio-manager host and its editors: 64 bytes, little-endian,
// every offset fixed. The system-exclusive block travels as a 64-bit address at offset 48 so that
// the record means the same to 64-bit modules.
namespace Orvantide {

// Result codes of the host interfaces beyond those of funknown.h.
constexpr tresult kNullPointer = static_cast<tresult>(0x80004003u);
constexpr tresult kNoConnection = static_cast<tresult>(0x80040200u);
constexpr tresult kCannotConnect = static_cast<tresult>(0x80040202u);

struct MPEvent {
    // Record types.
    static constexpr uint32_t kOther = 1;
    static constexpr uint32_t kNrpn = 2;
    static constexpr uint32_t kRpn = 4;
    static constexpr uint32_t kBankProgram = 8;
    static constexpr uint32_t kRealTime = 16;
    static constexpr uint32_t kNoteOff = 32;
    static constexpr uint32_t kNoteOn = 64;
    static constexpr uint32_t kPolyPressure = 128;
    static constexpr uint32_t kControlChange = 256;
    static constexpr uint32_t kProgramChange = 512;
    static constexpr uint32_t kChannelPressure = 1024;
    static constexpr uint32_t kPitchBend = 2048;
    static constexpr uint32_t kSysex = 0x10000;
    static constexpr uint32_t kSysexContinuation = 0x20000;

    uint32_t type = 0;
    uint32_t reserved4 = 0;
    uint32_t reserved8 = 0;
    uint32_t portHandle = 0;
    uint32_t channel = 0;
    uint32_t secondId = 0;
    int64_t time = 0; // the queue's sort key
    uint32_t one = 0; // 1 in records the program makes
    uint32_t reserved36 = 0;
    uint32_t count = 0; // system exclusive: byte count; note on: not 0 = the note off as well
    uint8_t data[4] = {0, 0, 0, 0};
    uint64_t sysexBlock = 0; // address of the system-exclusive bytes (mpAllocBlock)
    uint64_t reserved56 = 0;

    const uint8_t* sysexBytes() const { return reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(sysexBlock)); }
};

static_assert(sizeof(MPEvent) == 64);
static_assert(offsetof(MPEvent, portHandle) == 12);
static_assert(offsetof(MPEvent, channel) == 16);
static_assert(offsetof(MPEvent, secondId) == 20);
static_assert(offsetof(MPEvent, time) == 24);
static_assert(offsetof(MPEvent, one) == 32);
static_assert(offsetof(MPEvent, count) == 40);
static_assert(offsetof(MPEvent, data) == 44);
static_assert(offsetof(MPEvent, sysexBlock) == 48);

// The pair through which blocks cross between the program and the host: a block made by one side
// is freed by the other with the matching function. Null for a size of 0 or when memory is out.
void* mpAllocBlock(uint32_t size);
void mpFreeBlock(void* block);

} // namespace Orvantide

// Turning records into MIDI bytes and program events into records.
namespace MPEventConversion {

// The largest system-exclusive block a record may carry.
constexpr uint32_t kMaxSysexBytes = 1u << 20;

// The messages one record stands for, each a complete MIDI message. kResultOk, or kNotImplemented
// (nothing in messages) for a count other than 1, a channel above 15, a data byte above 0x7F, a
// system-exclusive block that is null, empty, above kMaxSysexBytes or holds a byte above 0x7F
// anywhere but a final F7, and for an unknown type.
Orvantide::tresult toMessages(const Orvantide::MPEvent* records, int32_t count,
                              std::vector<std::vector<uint8_t>>& messages);

// The record for an event that arrived at the port with this handle. A system-exclusive event's
// bytes after F0 go into a new block (mpAllocBlock) that the receiver of the record frees; false
// only when that block cannot be made (the record is then left "other").
bool fromEvent(const PMidiEvent& event, uint32_t portHandle, Orvantide::MPEvent& record);

// Frees the record's block, if any, and clears the address.
void releaseBlock(Orvantide::MPEvent& record);

} // namespace MPEventConversion
