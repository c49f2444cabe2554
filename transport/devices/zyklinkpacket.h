#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "studio/engine/wexil/wexilinterfaces.h"

// The computer link's wire format and the machinery that puts packets on it and takes them off.
//
// The link rides in low-order bits of one audio channel: a base carrier of one bit per frame at the
// bottom of the data resolution, and an extended carrier of X more bits per frame in a fixed field
// of the sample. Packets are byte streams sent least significant bit first, each starting with the
// sync word 0x3EB8 (bytes B8 3E); a receiver finds them by sliding a 16-bit window over the bits.
// Kinds 0 to 5 are 8-byte timing packets, 6 the 12-byte MIDI packet, 7 a message of 32 header bytes
// and a payload. Multi-byte fields are little-endian.
//
// Threads: encoders, decoders and the sender's reading side run on the audio driver's thread. The
// sender's queues take writers on any thread without a lock (each slot carries a sequence number
// that a writer claims by compare-and-swap), so the audio thread never waits for the UI thread.
namespace Orvantide {

namespace Zsl {
constexpr uint16_t kSyncWord = 0x3EB8;
constexpr uint32_t kMessageMagic = 0x554E3D01;
constexpr int32_t kTimingSize = 8;
constexpr int32_t kMidiSize = 12;
constexpr int32_t kHeaderSize = 32;
constexpr int32_t kMaxPayload = 16320;
constexpr int32_t kMaxPacket = kHeaderSize + kMaxPayload; // 16352
constexpr int32_t kFirstCode = 256;
constexpr int32_t kLastCode = 285;
constexpr int32_t kMaxFloatFrames = 10240;

constexpr uint8_t kKindPosition = 1;
constexpr uint8_t kKindLocate = 2;
constexpr uint8_t kKindMidi = 6;
constexpr uint8_t kKindMessage = 7;
constexpr uint8_t kTypeRunning = 0x08;
constexpr uint8_t kTypeCommand = 0x30;
constexpr uint8_t kTypeScaled = 0x80;

// Header offsets of a message packet. The word at 4 is written 0 by its creator and read by no
// peer; this system counts forwarding hops in it.
constexpr int32_t kOffsetHops = 4;
constexpr int32_t kOffsetLength = 8;
constexpr int32_t kOffsetMagic = 12;
constexpr int32_t kOffsetTarget = 16;
constexpr int32_t kOffsetSource = 20;
constexpr int32_t kOffsetCode = 24;

inline uint32_t readU32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline void writeU32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}
inline uint8_t kindOf(const uint8_t* packet) { return packet[2] & 0x07; }
// The bytes a complete packet occupies, read from its header.
int32_t packetLength(const uint8_t* packet);

// The divisor a sender at this rate applies to positions (1 below 64000).
int32_t rateFactor(double sampleRate);

// The data bits D a filter uses for container width C and setting S (0 or less: automatic).
int32_t effectiveDataBits(int32_t setting, int32_t containerBits);

// The one-bit carrier within a sample: byte offset and mask. False when the format leaves no room
// for it (D + P beyond the container, or a width other than 16, 24 and 32).
bool baseCarrier(const Wexil::PortSampleFormat& format, int32_t dataBits, int32_t& byteOffset, uint8_t& mask);
// The extended field's width in bits (16, 24, 24) and the X that fits in it (at most width − 1).
int32_t extendedFieldBits(int32_t containerBits);
} // namespace Zsl

// Where encoders take their packets from.
class IZslPacketSender {
public:
    // The next packet for the queues in the mask (bit 0 MIDI, bit 1 timing and messages), or null.
    // The bytes stay valid until the next call with a mask of the same kind.
    virtual const uint8_t* nextPacket(uint16_t mask, int64_t position) = 0;
    virtual void packetSent() = 0;

protected:
    ~IZslPacketSender() = default;
};

// Gets every complete packet from the decoders, on the audio driver's thread. The buffer is reused
// afterwards: the receiver copies what it keeps.
class IZslPacketReceiver {
public:
    virtual void packetReceived(const uint8_t* packet, int64_t startPosition) = 0;

protected:
    ~IZslPacketReceiver() = default;
};

// The three send queues. Any thread may queue; one reader (the encoders on the audio thread) takes.
// A ring of N slots holds N − 1 packets; a packet that finds its ring full is dropped.
class ZslPacketSender final : public IZslPacketSender {
public:
    static constexpr int32_t kTimingSlots = 64;
    static constexpr int32_t kMidiSlots = 1024;
    static constexpr int32_t kMessageSlots = 256;

    ZslPacketSender();
    ~ZslPacketSender();
    ZslPacketSender(const ZslPacketSender&) = delete;
    ZslPacketSender& operator=(const ZslPacketSender&) = delete;

    // A running packet (flags bit 3) gains the samples that pass until it is sent; a scaled one
    // (bit 7) carries positions divided by delayDivisor, and so gains that delay divided alike.
    [[nodiscard]] bool queueTiming(int64_t queuedAt, uint32_t value, uint8_t flags, int32_t delayDivisor = 1);
    // origin ≤ 0: this computer's id byte.
    [[nodiscard]] bool queueMidi(uint32_t time, const uint8_t bytes[4], int32_t origin, bool running);
    // Negative targets are written as 0. hops: the count carried in the header word at offset 4.
    [[nodiscard]] bool queueMessage(int32_t code, uint32_t source, const void* payload, int32_t length,
                                    int32_t target, uint32_t hops = 0);
    // Empties all three queues of what is queued so far: the reader drops those packets before it
    // serves the next one, so any thread may ask while the audio thread encodes.
    void reset();
    int32_t sentCount() const { return m_sent.load(std::memory_order_acquire); }
    void setLinkId(uint8_t id) { m_linkId.store(id, std::memory_order_relaxed); }
    uint8_t getLinkId() const { return m_linkId.load(std::memory_order_relaxed); }

    const uint8_t* nextPacket(uint16_t mask, int64_t position) override;
    void packetSent() override { m_sent.fetch_add(1, std::memory_order_acq_rel); }

private:
    // A bounded ring with one sequence number per slot: a writer claims a slot by advancing the write
    // position, fills it and publishes it through the slot's sequence.
    struct Ring {
        Ring(int32_t slots, int32_t slotBytes);
        uint8_t* claim(uint64_t& ticket);
        void publish(uint64_t ticket);
        // The oldest published slot, or null.
        uint8_t* front();
        void pop();
        // Reader side: drops what was queued before the last reset.
        void dropReset();

        const int32_t slots;
        const int32_t slotBytes;
        std::unique_ptr<uint8_t[]> bytes;
        std::unique_ptr<std::atomic<uint64_t>[]> sequence;
        std::atomic<uint64_t> write{0};
        std::atomic<uint64_t> read{0};
        std::atomic<uint64_t> dropBefore{0};
    };

    Ring m_timing;
    Ring m_midi;
    Ring m_messages;
    std::atomic<int32_t> m_sent{0};
    std::atomic<uint8_t> m_linkId{2};
    // Handed-out copies: one for the base encoder's kinds, one for the extended encoder's MIDI.
    std::unique_ptr<uint8_t[]> m_outBase;
    uint8_t m_outMidi[Zsl::kMidiSize] = {};
};

// Collects packets from a stream of bits.
class ZslPacketDecoder {
public:
    explicit ZslPacketDecoder(IZslPacketReceiver* receiver = nullptr);
    virtual ~ZslPacketDecoder() = default;
    ZslPacketDecoder(const ZslPacketDecoder&) = delete;
    ZslPacketDecoder& operator=(const ZslPacketDecoder&) = delete;

    void setReceiver(IZslPacketReceiver* receiver) { m_receiver = receiver; }
    // One frame's base-carrier bits of a block of integer samples.
    void decode(const uint8_t* samples, int32_t frames, const Wexil::PortSampleFormat& format, int32_t dataBits,
                int64_t position);
    void feedBit(bool bit, int64_t position);
    int32_t errorCount() const { return m_errors.load(std::memory_order_relaxed); }
    void decayErrors();
    void resetErrors() { m_errors.store(0, std::memory_order_relaxed); }

private:
    void restart();

    IZslPacketReceiver* m_receiver;
    std::unique_ptr<uint8_t[]> m_buffer;
    int32_t m_bits = 0;
    int32_t m_count = 0;
    int32_t m_expected = 0;
    uint8_t m_byte = 0;
    bool m_inPacket = false;
    uint16_t m_window = 0;
    int64_t m_start = 0;
    std::atomic<int32_t> m_errors{0};
};

class ZslExtendedPacketDecoder final : public ZslPacketDecoder {
public:
    using ZslPacketDecoder::ZslPacketDecoder;
    // Refused (false) above 32.
    bool setExtendedBits(int32_t bits);
    int32_t getExtendedBits() const { return m_extendedBits.load(std::memory_order_relaxed); }
    void decodeExtended(const uint8_t* samples, int32_t frames, const Wexil::PortSampleFormat& format,
                        int64_t position);

private:
    std::atomic<int32_t> m_extendedBits{0};
};

// Writes packets into a stream of bits; with nothing to send the bits are 0.
class ZslPacketEncoder {
public:
    explicit ZslPacketEncoder(IZslPacketSender* source, uint16_t mask = 0xFFFF);
    virtual ~ZslPacketEncoder() = default;
    ZslPacketEncoder(const ZslPacketEncoder&) = delete;
    ZslPacketEncoder& operator=(const ZslPacketEncoder&) = delete;

    void encode(uint8_t* samples, int32_t frames, const Wexil::PortSampleFormat& format, int32_t dataBits,
                int64_t position);
    bool nextBit(int64_t position);
    void setMask(uint16_t mask) { m_mask.store(mask, std::memory_order_relaxed); }
    uint16_t getMask() const { return m_mask.load(std::memory_order_relaxed); }

private:
    IZslPacketSender* m_source;
    std::atomic<uint16_t> m_mask;
    const uint8_t* m_packet = nullptr;
    int32_t m_length = 0;
    int32_t m_byte = 0;
    int32_t m_bit = 0;
};

class ZslExtendedPacketEncoder final : public ZslPacketEncoder {
public:
    explicit ZslExtendedPacketEncoder(IZslPacketSender* source) : ZslPacketEncoder(source, 1) {}
    bool setExtendedBits(int32_t bits);
    int32_t getExtendedBits() const { return m_extendedBits.load(std::memory_order_relaxed); }
    void encodeExtended(uint8_t* samples, int32_t frames, const Wexil::PortSampleFormat& format, int64_t position);

private:
    std::atomic<int32_t> m_extendedBits{0};
};

} // namespace Orvantide
