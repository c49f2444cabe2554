#include "studio/hardware/mpevent.h"

#include <cstdlib>
#include <cstring>

#include "midi/events/pmidievent.h"

namespace Orvantide {

void* mpAllocBlock(uint32_t size) { return size == 0 ? nullptr : std::malloc(size); }

void mpFreeBlock(void* block) { std::free(block); }

} // namespace Orvantide

namespace MPEventConversion {

using Orvantide::MPEvent;

namespace {

// A data byte above 0x7F would reach the hardware as a status byte.
bool mpDataBytesFit(const MPEvent& record, int32_t used)
{
    for (int32_t i = 0; i < used; ++i)
        if (record.data[i] > 0x7F)
            return false;
    return true;
}

// Data bytes only, but a final F7 may end the block.
bool mpSysexBlockFits(const uint8_t* bytes, uint32_t count)
{
    if (!bytes || count == 0 || count > kMaxSysexBytes)
        return false;
    for (uint32_t i = 0; i < count; ++i)
        if (bytes[i] > 0x7F && !(i + 1 == count && bytes[i] == 0xF7))
            return false;
    return true;
}

// How many of d0..d3 the type uses; -1 for a type that is not sent.
int32_t mpDataBytesUsed(const MPEvent& record)
{
    switch (record.type) {
    case MPEvent::kNrpn:
    case MPEvent::kRpn:
        return 4;
    case MPEvent::kBankProgram:
        return 3;
    case MPEvent::kNoteOn:
        return record.count != 0 ? 3 : 2;
    case MPEvent::kNoteOff:
    case MPEvent::kPolyPressure:
    case MPEvent::kControlChange:
    case MPEvent::kPitchBend:
        return 2;
    case MPEvent::kProgramChange:
    case MPEvent::kChannelPressure:
        return 1;
    case MPEvent::kSysex:
    case MPEvent::kSysexContinuation:
        return 0;
    default:
        return -1;
    }
}

} // namespace

Orvantide::tresult toMessages(const MPEvent* records, int32_t count, std::vector<std::vector<uint8_t>>& messages)
{
    messages.clear();
    if (!records || count != 1)
        return Orvantide::kNotImplemented;
    const MPEvent& r = records[0];
    const int32_t used = mpDataBytesUsed(r);
    if (r.channel > 15 || used < 0 || !mpDataBytesFit(r, used))
        return Orvantide::kNotImplemented;
    const auto c = static_cast<uint8_t>(r.channel);
    const uint8_t* d = r.data;
    auto cc = [&](uint8_t controller, uint8_t value) {
        messages.push_back({static_cast<uint8_t>(0xB0 | c), controller, value});
    };
    switch (r.type) {
    case MPEvent::kNrpn:
    case MPEvent::kRpn: {
        const bool registered = r.type == MPEvent::kRpn;
        cc(registered ? 101 : 99, d[0]);
        cc(registered ? 100 : 98, d[1]);
        cc(6, d[2]);
        cc(38, d[3]);
        break;
    }
    case MPEvent::kBankProgram:
        cc(0, d[0]);
        cc(32, d[1]);
        messages.push_back({static_cast<uint8_t>(0xC0 | c), d[2]});
        break;
    case MPEvent::kNoteOff:
        messages.push_back({static_cast<uint8_t>(0x80 | c), d[0], d[1]});
        break;
    case MPEvent::kNoteOn:
        messages.push_back({static_cast<uint8_t>(0x90 | c), d[0], d[1]});
        if (r.count != 0)
            messages.push_back({static_cast<uint8_t>(0x80 | c), d[0], d[2]});
        break;
    case MPEvent::kPolyPressure:
        messages.push_back({static_cast<uint8_t>(0xA0 | c), d[0], d[1]});
        break;
    case MPEvent::kControlChange:
        cc(d[0], d[1]);
        break;
    case MPEvent::kProgramChange:
        messages.push_back({static_cast<uint8_t>(0xC0 | c), d[0]});
        break;
    case MPEvent::kChannelPressure:
        messages.push_back({static_cast<uint8_t>(0xD0 | c), d[0]});
        break;
    case MPEvent::kPitchBend:
        messages.push_back({static_cast<uint8_t>(0xE0 | c), d[0], d[1]});
        break;
    case MPEvent::kSysex:
    case MPEvent::kSysexContinuation: {
        const uint8_t* bytes = r.sysexBytes();
        if (!mpSysexBlockFits(bytes, r.count))
            return Orvantide::kNotImplemented;
        std::vector<uint8_t> message;
        message.reserve(r.count + 1);
        message.push_back(r.type == MPEvent::kSysex ? 0xF0 : 0xF7);
        message.insert(message.end(), bytes, bytes + r.count);
        messages.push_back(std::move(message));
        break;
    }
    default:
        return Orvantide::kNotImplemented;
    }
    return Orvantide::kResultOk;
}

bool fromEvent(const PMidiEvent& event, uint32_t portHandle, MPEvent& record)
{
    record = MPEvent{};
    record.portHandle = portHandle;
    record.channel = static_cast<uint32_t>(event.getChannel());
    record.one = 1;
    const int32_t type = event.getType();
    auto twoBytes = [&](uint32_t recordType) {
        record.type = recordType;
        record.data[0] = static_cast<uint8_t>(event.getData1());
        record.data[1] = static_cast<uint8_t>(event.getData2());
    };
    switch (type) {
    case PMidiEvent::kSysex: {
        record.channel = 0;
        const auto* sysex = event.isA("PSysexEvent") ? static_cast<const PSysexEvent*>(&event) : nullptr;
        if (!sysex || sysex->getByteCount() < 2) {
            record.type = MPEvent::kOther;
            return true;
        }
        const auto count = static_cast<uint32_t>(sysex->getByteCount() - 1);
        void* block = Orvantide::mpAllocBlock(count);
        if (!block) {
            record.type = MPEvent::kOther;
            return false;
        }
        std::memcpy(block, sysex->getBytes() + 1, count);
        record.type = MPEvent::kSysex;
        record.count = count;
        record.sysexBlock = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(block));
        return true;
    }
    case PMidiEvent::kNoteOff: twoBytes(MPEvent::kNoteOff); break;
    case PMidiEvent::kNoteOn: twoBytes(MPEvent::kNoteOn); break;
    case PMidiEvent::kPolyPressure: twoBytes(MPEvent::kPolyPressure); break;
    case PMidiEvent::kController: twoBytes(MPEvent::kControlChange); break;
    case PMidiEvent::kPitchBend: twoBytes(MPEvent::kPitchBend); break;
    case PMidiEvent::kProgramChange:
    case PMidiEvent::kChannelPressure:
        record.type = type == PMidiEvent::kProgramChange ? MPEvent::kProgramChange : MPEvent::kChannelPressure;
        record.data[0] = static_cast<uint8_t>(event.getData1());
        break;
    case PMidiEvent::kTimingClock:
    case PMidiEvent::kStart:
    case PMidiEvent::kContinue:
    case PMidiEvent::kStop:
        record.type = MPEvent::kRealTime;
        record.channel = 0;
        record.data[0] = static_cast<uint8_t>(type);
        break;
    default:
        record.type = MPEvent::kOther;
        break;
    }
    return true;
}

void releaseBlock(MPEvent& record)
{
    if (record.sysexBlock) {
        Orvantide::mpFreeBlock(reinterpret_cast<void*>(static_cast<uintptr_t>(record.sysexBlock)));
        record.sysexBlock = 0;
    }
}

} // namespace MPEventConversion
