#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "foundation/object/funknown.h"
#include "studio/ports/pport.h"

class PMidiEvent;
class TGTransport;
class ZykLinkDevice;

// "ZSL-In n": MIDI that another computer of the ring sent to its "ZSL-Out n" comes out here. Events
// stamped in the sender's samples play at once while either transport runs (late ones on a running
// transport excepted) and are otherwise held until this transport starts; locating drops what
// falls outside the next 2 s, sending held note-offs first so that no note hangs.
//
// Threads: receivePacket runs on the audio driver's thread and neither locks nor allocates: it plays
// from a pool of events made at construction and hands held packets over through a lock-free ring.
// The transport notices (transport thread) and the user-interface thread take the held list under
// the port's lock.
class ZslMidiOutput : public PPort {
    CM_DECLARE_CLASS(ZslMidiOutput, PPort)
public:
    static constexpr int32_t kHeldRingSlots = 256;
    static constexpr int32_t kEventPool = 64;
    static constexpr double kLateSeconds = 0.75;
    static constexpr double kKeepSeconds = 2.0;

    // One held event: the sender's sample time and the three MIDI bytes.
    struct Held {
        uint32_t samples = 0;
        uint8_t bytes[3] = {};
    };

    ZslMidiOutput();
    // port: 0 .. 15, the name's number minus one.
    ZslMidiOutput(PDeviceNode* owner, const char* name, int32_t port);
    // Copies the port number, the running flag and the held events.
    ZslMidiOutput(const ZslMidiOutput& other);
    ~ZslMidiOutput() override;

    const char* getMediaType() const override { return "midi"; }
    const char* getSubType() const override { return "extern"; }

    // --- the audio thread: one checked MIDI packet of the link
    void receivePacket(const uint8_t* packet);
    // --- the transport's notices
    void transportRunning(bool running);
    void transportLocated(double seconds);

    int32_t getPortNumber() const { return m_port; }
    bool isTransportRunning() const { return (m_running.load() & 1) != 0; }
    // The held events, oldest first (any thread but the audio thread).
    std::vector<Held> heldEvents();
    // Packets the audio thread could not play or hold (pool or ring full).
    int32_t getDroppedCount() const { return m_dropped.load(std::memory_order_relaxed); }

private:
    ZykLinkDevice* linkDevice() const;
    TGTransport* engine() const;
    double sampleRate() const;
    PMidiEvent* takePoolEvent();
    void play(PMidiEvent* event, const uint8_t* bytes, double time, uint16_t flags);
    // Under m_lock: moves what the audio thread held into m_held.
    void drainLocked();
    void makePool();

    int32_t m_port = 0;
    std::atomic<int32_t> m_running{0}; // bit 0
    std::array<Orvantide::IPtr<PMidiEvent>, kEventPool> m_pool;
    std::unique_ptr<Held[]> m_ring; // kHeldRingSlots, one writer (audio), readers under m_lock
    std::atomic<int32_t> m_ringWrite{0};
    std::atomic<int32_t> m_ringRead{0};
    std::atomic<int32_t> m_dropped{0};
    std::mutex m_lock;
    std::vector<Held> m_held; // guarded by m_lock
};
