#include "transport/devices/zyklinkpacket.h"

#include <cstring>
#include <initializer_list>

namespace Orvantide {

namespace Zsl {

int32_t packetLength(const uint8_t* packet)
{
    switch (kindOf(packet)) {
    case kKindMidi:
        return kMidiSize;
    case kKindMessage:
        return kHeaderSize + static_cast<int32_t>(readU32(packet + kOffsetLength));
    default:
        return kTimingSize;
    }
}

int32_t rateFactor(double sampleRate)
{
    if (sampleRate >= 256000.0)
        return 8;
    if (sampleRate >= 128000.0)
        return 4;
    if (sampleRate >= 64000.0)
        return 2;
    return 1;
}

int32_t effectiveDataBits(int32_t setting, int32_t containerBits)
{
    if (setting > 0)
        return setting < containerBits ? setting : containerBits;
    return containerBits > 24 ? 24 : containerBits;
}

bool baseCarrier(const Wexil::PortSampleFormat& format, int32_t dataBits, int32_t& byteOffset, uint8_t& mask)
{
    const int32_t c = format.containerBits;
    if (c != 16 && c != 24 && c != 32)
        return false;
    if (format.topPadding > 32u || dataBits < 1)
        return false;
    const int32_t bit = c - (dataBits + static_cast<int32_t>(format.topPadding));
    if (bit < 0)
        return false;
    byteOffset = format.bigEndian ? c / 8 - 1 - (bit >> 3) : (bit >> 3);
    mask = static_cast<uint8_t>(1u << (bit & 7));
    return true;
}

int32_t extendedFieldBits(int32_t containerBits)
{
    return containerBits == 16 ? 16 : 24;
}

} // namespace Zsl

namespace {

// The extended field of one sample: its first byte and width in bytes.
struct ZslFieldLayout {
    int32_t first = 0;
    int32_t bytes = 0;
    bool bigEndian = false;

    bool set(const Wexil::PortSampleFormat& format)
    {
        const int32_t c = format.containerBits;
        if (c != 16 && c != 24 && c != 32)
            return false;
        bigEndian = format.bigEndian != 0;
        bytes = c == 16 ? 2 : 3;
        first = (c == 32 && !bigEndian) ? 1 : 0;
        return true;
    }
    uint32_t read(const uint8_t* sample) const
    {
        uint32_t v = 0;
        for (int32_t i = 0; i < bytes; ++i) {
            const int32_t shift = bigEndian ? 8 * (bytes - 1 - i) : 8 * i;
            v |= uint32_t(sample[first + i]) << shift;
        }
        return v;
    }
    void write(uint8_t* sample, uint32_t v) const
    {
        for (int32_t i = 0; i < bytes; ++i) {
            const int32_t shift = bigEndian ? 8 * (bytes - 1 - i) : 8 * i;
            sample[first + i] = static_cast<uint8_t>(v >> shift);
        }
    }
};

// X as far as the field holds it: bits beyond it would land in the neighbouring sample.
int32_t usableExtendedBits(int32_t requested, int32_t containerBits)
{
    const int32_t room = Zsl::extendedFieldBits(containerBits) - 1;
    return requested < room ? requested : room;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Sender

ZslPacketSender::Ring::Ring(int32_t slotCount, int32_t bytesPerSlot)
    : slots(slotCount),
      slotBytes(bytesPerSlot),
      bytes(new uint8_t[static_cast<size_t>(slotCount) * static_cast<size_t>(bytesPerSlot)]()),
      sequence(new std::atomic<uint64_t>[static_cast<size_t>(slotCount)])
{
    for (int32_t i = 0; i < slots; ++i)
        sequence[i].store(static_cast<uint64_t>(i), std::memory_order_relaxed);
}

uint8_t* ZslPacketSender::Ring::claim(uint64_t& ticket)
{
    const uint64_t mask = static_cast<uint64_t>(slots - 1);
    uint64_t pos = write.load(std::memory_order_relaxed);
    for (;;) {
        // A ring of N slots holds N − 1 packets, as peers of the format expect.
        if (pos - read.load(std::memory_order_acquire) >= static_cast<uint64_t>(slots - 1))
            return nullptr;
        const uint64_t seq = sequence[pos & mask].load(std::memory_order_acquire);
        if (seq == pos) {
            if (write.compare_exchange_weak(pos, pos + 1, std::memory_order_relaxed))
                break;
        } else if (seq < pos) {
            return nullptr; // the reader has not released the slot yet
        } else {
            pos = write.load(std::memory_order_relaxed);
        }
    }
    ticket = pos;
    return bytes.get() + static_cast<size_t>(pos & mask) * static_cast<size_t>(slotBytes);
}

void ZslPacketSender::Ring::publish(uint64_t ticket)
{
    // Release: the reader that sees the sequence sees the filled slot.
    sequence[ticket & static_cast<uint64_t>(slots - 1)].store(ticket + 1, std::memory_order_release);
}

uint8_t* ZslPacketSender::Ring::front()
{
    const uint64_t pos = read.load(std::memory_order_relaxed);
    const uint64_t mask = static_cast<uint64_t>(slots - 1);
    if (sequence[pos & mask].load(std::memory_order_acquire) != pos + 1)
        return nullptr;
    return bytes.get() + static_cast<size_t>(pos & mask) * static_cast<size_t>(slotBytes);
}

void ZslPacketSender::Ring::pop()
{
    const uint64_t pos = read.load(std::memory_order_relaxed);
    const uint64_t mask = static_cast<uint64_t>(slots - 1);
    sequence[pos & mask].store(pos + static_cast<uint64_t>(slots), std::memory_order_release);
    read.store(pos + 1, std::memory_order_release);
}

void ZslPacketSender::Ring::dropReset()
{
    while (read.load(std::memory_order_relaxed) < dropBefore.load(std::memory_order_acquire) && front())
        pop();
}

namespace {
// A timing slot: queued-at position, delay divisor, then the packet.
constexpr int32_t kZslTimingSlotBytes = 8 + 4 + Zsl::kTimingSize;
} // namespace

ZslPacketSender::ZslPacketSender()
    : m_timing(kTimingSlots, kZslTimingSlotBytes),
      m_midi(kMidiSlots, Zsl::kMidiSize),
      m_messages(kMessageSlots, Zsl::kMaxPacket),
      m_outBase(new uint8_t[Zsl::kMaxPacket]())
{
}

ZslPacketSender::~ZslPacketSender() = default;

bool ZslPacketSender::queueTiming(int64_t queuedAt, uint32_t value, uint8_t flags, int32_t delayDivisor)
{
    uint64_t ticket = 0;
    uint8_t* slot = m_timing.claim(ticket);
    if (!slot)
        return false;
    std::memcpy(slot, &queuedAt, 8);
    const int32_t divisor = delayDivisor > 0 ? delayDivisor : 1;
    std::memcpy(slot + 8, &divisor, 4);
    uint8_t* p = slot + 12;
    p[0] = 0xB8;
    p[1] = 0x3E;
    p[2] = static_cast<uint8_t>(flags | Zsl::kKindPosition);
    p[3] = getLinkId();
    Zsl::writeU32(p + 4, value);
    m_timing.publish(ticket);
    return true;
}

bool ZslPacketSender::queueMidi(uint32_t time, const uint8_t bytes[4], int32_t origin, bool running)
{
    uint64_t ticket = 0;
    uint8_t* p = m_midi.claim(ticket);
    if (!p)
        return false;
    p[0] = 0xB8;
    p[1] = 0x3E;
    p[2] = running ? (Zsl::kKindMidi | Zsl::kTypeRunning) : Zsl::kKindMidi;
    p[3] = origin > 0 ? static_cast<uint8_t>(origin) : getLinkId();
    Zsl::writeU32(p + 4, time);
    std::memcpy(p + 8, bytes, 4);
    m_midi.publish(ticket);
    return true;
}

bool ZslPacketSender::queueMessage(int32_t code, uint32_t source, const void* payload, int32_t length,
                                   int32_t target, uint32_t hops)
{
    if (length < 0 || length > Zsl::kMaxPayload || (length > 0 && !payload))
        return false;
    uint64_t ticket = 0;
    uint8_t* p = m_messages.claim(ticket);
    if (!p)
        return false;
    p[0] = 0xB8;
    p[1] = 0x3E;
    p[2] = Zsl::kKindMessage;
    p[3] = getLinkId();
    Zsl::writeU32(p + Zsl::kOffsetHops, hops);
    Zsl::writeU32(p + Zsl::kOffsetLength, static_cast<uint32_t>(length));
    Zsl::writeU32(p + Zsl::kOffsetMagic, Zsl::kMessageMagic);
    Zsl::writeU32(p + Zsl::kOffsetTarget, static_cast<uint32_t>(target < 0 ? 0 : target));
    Zsl::writeU32(p + Zsl::kOffsetSource, source);
    Zsl::writeU32(p + Zsl::kOffsetCode, static_cast<uint32_t>(code));
    Zsl::writeU32(p + 28, 4);
    if (length > 0)
        std::memcpy(p + Zsl::kHeaderSize, payload, static_cast<size_t>(length));
    m_messages.publish(ticket);
    return true;
}

void ZslPacketSender::reset()
{
    for (Ring* ring : {&m_timing, &m_midi, &m_messages})
        ring->dropBefore.store(ring->write.load(std::memory_order_acquire), std::memory_order_release);
}

const uint8_t* ZslPacketSender::nextPacket(uint16_t mask, int64_t position)
{
    m_timing.dropReset();
    m_midi.dropReset();
    m_messages.dropReset();
    if (mask & 2) {
        if (uint8_t* slot = m_timing.front()) {
            int64_t queuedAt = 0;
            int32_t divisor = 1;
            std::memcpy(&queuedAt, slot, 8);
            std::memcpy(&divisor, slot + 8, 4);
            std::memcpy(m_outBase.get(), slot + 12, Zsl::kTimingSize);
            m_timing.pop();
            uint8_t* p = m_outBase.get();
            if (p[2] & Zsl::kTypeRunning) {
                const int64_t delay = (position - queuedAt) / divisor;
                Zsl::writeU32(p + 4, Zsl::readU32(p + 4) + static_cast<uint32_t>(delay));
            }
            return p;
        }
    }
    if (mask & 1) {
        if (uint8_t* slot = m_midi.front()) {
            uint8_t* out = (mask & 2) ? m_outBase.get() : m_outMidi;
            std::memcpy(out, slot, Zsl::kMidiSize);
            m_midi.pop();
            return out;
        }
    }
    if (mask & 2) {
        if (uint8_t* slot = m_messages.front()) {
            const int32_t length = Zsl::packetLength(slot);
            std::memcpy(m_outBase.get(), slot, static_cast<size_t>(length));
            m_messages.pop();
            return m_outBase.get();
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Decoders

ZslPacketDecoder::ZslPacketDecoder(IZslPacketReceiver* receiver)
    : m_receiver(receiver), m_buffer(new uint8_t[Zsl::kMaxPacket]())
{
}

void ZslPacketDecoder::restart()
{
    m_bits = 0;
    m_count = 0;
    m_expected = 0;
    m_byte = 0;
    m_inPacket = false;
    m_window = 0;
}

void ZslPacketDecoder::decayErrors()
{
    int32_t e = m_errors.load(std::memory_order_relaxed);
    while (e > 0 && !m_errors.compare_exchange_weak(e, e - 1, std::memory_order_relaxed)) {
    }
}

void ZslPacketDecoder::feedBit(bool bit, int64_t position)
{
    if (!m_inPacket) {
        m_window = static_cast<uint16_t>((m_window >> 1) | (bit ? 0x8000 : 0));
        if (m_window == Zsl::kSyncWord) {
            m_inPacket = true;
            m_start = position - 15;
            m_buffer[0] = 0xB8;
            m_buffer[1] = 0x3E;
            m_count = 2;
            m_bits = 0;
            m_byte = 0;
            m_expected = 0;
        }
        return;
    }
    m_byte = static_cast<uint8_t>((m_byte >> 1) | (bit ? 0x80 : 0));
    if (++m_bits < 8)
        return;
    m_bits = 0;
    m_buffer[m_count++] = m_byte;
    m_byte = 0;
    bool complete = false;
    if (m_count <= Zsl::kHeaderSize) {
        const uint8_t kind = Zsl::kindOf(m_buffer.get());
        if (m_count == Zsl::kTimingSize && kind != Zsl::kKindMidi && kind != Zsl::kKindMessage) {
            complete = true;
        } else if (m_count == Zsl::kMidiSize && kind == Zsl::kKindMidi) {
            complete = true;
        } else if (m_count == Zsl::kHeaderSize) {
            const int32_t length = static_cast<int32_t>(Zsl::readU32(m_buffer.get() + Zsl::kOffsetLength));
            if (kind != Zsl::kKindMessage || length < 0 || length > Zsl::kMaxPayload ||
                Zsl::readU32(m_buffer.get() + Zsl::kOffsetMagic) != Zsl::kMessageMagic) {
                m_errors.fetch_add(1, std::memory_order_relaxed);
                restart();
                return;
            }
            m_expected = length + Zsl::kHeaderSize;
        }
    }
    if (m_expected > 0 && m_count >= m_expected)
        complete = true;
    if (!complete)
        return;
    const int64_t start = m_start;
    restart();
    m_buffer[0] = 0xB8;
    m_buffer[1] = 0x3E;
    if (m_receiver)
        m_receiver->packetReceived(m_buffer.get(), start);
}

void ZslPacketDecoder::decode(const uint8_t* samples, int32_t frames, const Wexil::PortSampleFormat& format,
                              int32_t dataBits, int64_t position)
{
    int32_t offset = 0;
    uint8_t mask = 0;
    if (!samples || frames <= 0 || !Zsl::baseCarrier(format, dataBits, offset, mask))
        return;
    const int32_t stride = format.containerBits / 8;
    const uint8_t* p = samples + offset;
    for (int32_t i = 0; i < frames; ++i, p += stride)
        feedBit((*p & mask) != 0, position + i);
}

bool ZslExtendedPacketDecoder::setExtendedBits(int32_t bits)
{
    if (bits < 0 || bits > 32)
        return false;
    m_extendedBits.store(bits, std::memory_order_relaxed);
    return true;
}

void ZslExtendedPacketDecoder::decodeExtended(const uint8_t* samples, int32_t frames,
                                              const Wexil::PortSampleFormat& format, int64_t position)
{
    ZslFieldLayout field;
    if (!samples || frames <= 0 || !field.set(format))
        return;
    const int32_t x = usableExtendedBits(getExtendedBits(), format.containerBits);
    if (x <= 0)
        return;
    const int32_t stride = format.containerBits / 8;
    const uint8_t* p = samples;
    for (int32_t i = 0; i < frames; ++i, p += stride) {
        const uint32_t v = field.read(p);
        for (int32_t b = 1; b <= x; ++b)
            feedBit(((v >> b) & 1u) != 0, position + i);
    }
}

// ---------------------------------------------------------------------------------------------
// Encoders

ZslPacketEncoder::ZslPacketEncoder(IZslPacketSender* source, uint16_t mask) : m_source(source), m_mask(mask) {}

bool ZslPacketEncoder::nextBit(int64_t position)
{
    if (!m_packet) {
        if (!m_source)
            return false;
        const uint8_t* packet = m_source->nextPacket(getMask(), position);
        if (!packet)
            return false;
        const int32_t length = Zsl::packetLength(packet);
        if (length < Zsl::kTimingSize || length > Zsl::kMaxPacket)
            return false;
        m_packet = packet;
        m_length = length;
        m_byte = 0;
        m_bit = 0;
    }
    const uint8_t value = m_byte < 2 ? (m_byte == 0 ? 0xB8 : 0x3E) : m_packet[m_byte];
    const bool bit = ((value >> m_bit) & 1) != 0;
    if (++m_bit == 8) {
        m_bit = 0;
        if (++m_byte == m_length) {
            m_packet = nullptr;
            m_source->packetSent();
        }
    }
    return bit;
}

void ZslPacketEncoder::encode(uint8_t* samples, int32_t frames, const Wexil::PortSampleFormat& format,
                              int32_t dataBits, int64_t position)
{
    int32_t offset = 0;
    uint8_t mask = 0;
    if (!samples || frames <= 0 || !Zsl::baseCarrier(format, dataBits, offset, mask))
        return;
    const int32_t stride = format.containerBits / 8;
    uint8_t* p = samples + offset;
    for (int32_t i = 0; i < frames; ++i, p += stride) {
        if (nextBit(position + i))
            *p = static_cast<uint8_t>(*p | mask);
        else
            *p = static_cast<uint8_t>(*p & ~mask);
    }
}

bool ZslExtendedPacketEncoder::setExtendedBits(int32_t bits)
{
    if (bits < 0 || bits > 32)
        return false;
    m_extendedBits.store(bits, std::memory_order_relaxed);
    return true;
}

void ZslExtendedPacketEncoder::encodeExtended(uint8_t* samples, int32_t frames,
                                              const Wexil::PortSampleFormat& format, int64_t position)
{
    ZslFieldLayout field;
    if (!samples || frames <= 0 || !field.set(format))
        return;
    const int32_t x = usableExtendedBits(getExtendedBits(), format.containerBits);
    if (x <= 0)
        return;
    const uint32_t keep = ~(((1u << x) - 1u) << 1);
    const int32_t stride = format.containerBits / 8;
    uint8_t* p = samples;
    for (int32_t i = 0; i < frames; ++i, p += stride) {
        uint32_t bits = 0;
        for (int32_t b = 1; b <= x; ++b)
            if (nextBit(position + i))
                bits |= 1u << b;
        field.write(p, (field.read(p) & keep) | bits);
    }
}

} // namespace Orvantide
