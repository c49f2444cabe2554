#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/object/cmobject.h"
#include "studio/devices/pdevice.h"
#include "studio/engine/izyksyncclock.h"
#include "transport/devices/itransportdevice2.h"
#include "transport/devices/taudiotimecodehandler.h"
#include "transport/devices/zyklinkfilters.h"
#include "transport/devices/zyklinkpacket.h"
#include "transport/time/itransport.h"

class FMessage;
class PZslPort;
class TGTransport;
class ZslMidiOutput;

// One computer known on the link's ring.
class ZykLinkRemoteNode : public CmObject {
public:
    int32_t ringPosition = -1;
    uint32_t identifier = 0;
    int32_t transmitTimeOffset = 0;
    int32_t inputLatency = 0;
    int32_t outputLatency = 0;
    int32_t bandwidth = 1;
    double sampleRate = 44100.0;
    int32_t flags = 0; // bit 0: online
    std::string name;
};

// The running self test's counters.
class ZslSelfTestData : public CmObject {
public:
    int32_t transmitted = 0;
    int32_t received = 0;
    int32_t errors = 0;
    bool changed = false;
    uint32_t deadline = 0; // ticks; 0: none
    bool answered = false;
    uint8_t pattern[128] = {};
};

// The studio device "ZYK System Link": the computer link on this computer. It owns the two port
// filters and the send queues, learns which computers are on the ring, passes foreign messages on,
// keeps the transports of the ring in step (positions through timing packets; cycle, tempo, pre-roll
// and scrubbing through messages), supervises reception errors and runs the self test. Its audio
// ports "ZSL In" and "ZSL Out" put the filters on the driver host's channels they connect to; its
// MIDI ports "ZSL-Out n" and "ZSL-In n" carry MIDI around the ring.
//
// Threads: packetReceived and onClock run on the audio driver's thread and touch only the filters,
// the sender, the receive ring's write side, the timecode handler's audio face, the MIDI outputs'
// audio side and atomics. The transport's notices arrive on its thread: they clear a flag, tell the
// MIDI outputs and leave a request for the idle step. Everything else runs on the user-interface
// thread; the idle step drains the receive ring (one writer, one reader; each side publishes its
// offset after it is done with the bytes).
//
// Forwarding ends on its own: messages carry a hop count in their header word at offset 4, which
// peers write 0 and never read, and are not passed on after kMaxHops; MIDI packets are passed on
// only while their origin belongs to a computer on the ring, and only when they carry a channel
// message (the format has no checksum, so a damaged or hostile packet must not reach MIDI outputs).
//
// A received cycle, tempo or pre-roll becomes the last sent state as well, so the engine's own
// notice of the applied change finds nothing new to send back around the ring.
class ZykLinkDevice : public PDevice,
                      public Orvantide::IZslPacketReceiver,
                      public Orvantide::IClockReceiver,
                      public ITransport,
                      public Orvantide::ITransportDisplay {
public:
    static constexpr const char* kName = "ZYK System Link";
    static constexpr int32_t kReceiveRingBytes = 262144;
    static constexpr uint32_t kMaxHops = 64;

    // Flag bits.
    static constexpr uint32_t kActive = 0x001;
    static constexpr uint32_t kOnline = 0x002;
    static constexpr uint32_t kScrubFromRing = 0x004;
    static constexpr uint32_t kApplyingState = 0x008;
    static constexpr uint32_t kSentCycle = 0x010;
    static constexpr uint32_t kSentFixedTempo = 0x020;
    static constexpr uint32_t kSentUsePreRoll = 0x040;
    static constexpr uint32_t kSentUsePostRoll = 0x080;
    static constexpr uint32_t kSyncRequested = 0x100;
    static constexpr uint32_t kExternalTiming = 0x200;

    // Message codes.
    enum Code : int32_t {
        kAnnounce = 256,
        kNodeInfo = 257,
        kRingOrder = 258,
        kCycle = 259,
        kBandwidth = 280,
        kGoingOffline = 281,
        kTempo = 282,
        kScrub = 283,
        kSelfTest = 284,
        kPreRoll = 285,
    };

    // Change notices to dependents.
    static constexpr int32_t kChangedBandwidth = 100;
    static constexpr int32_t kChangedNodes = 101;
    static constexpr int32_t kChangedActive = 102;

    static constexpr int32_t kMaxMidiPorts = 16;
    static constexpr uint32_t kTransportEchoMilliseconds = 300;

    // What a received MIDI packet is handed to after the checks (the link's MIDI ports). Audio thread.
    using MidiSink = void (*)(void* context, const uint8_t* packet);

    // engine: borrowed, must outlive the device; null: the program's engine.
    explicit ZykLinkDevice(TGTransport* engine = nullptr);
    ~ZykLinkDevice() override;
    ZykLinkDevice(const ZykLinkDevice&) = delete;
    ZykLinkDevice& operator=(const ZykLinkDevice&) = delete;

    // "Idle" (idle step), "SyncActivate" with "Krestan Slave", "SyncDeactivate".
    int32_t notify(FMessage& message) override;
    // Data bits 24, registers with the engine, the idle handler and the transport device's
    // displays, then restores the settings.
    bool activate() override;
    // Offline, and every registration undone; the link's own switch keeps its state.
    bool deactivate() override;
    // Writes the settings set "ZYK System Link".
    void applyDriverSettings() override;
    void restoreSettings();
    // The engine's change notice (1) sends the transport state.
    void update(CmObject* sender, int32_t message) override;

    // --- ITransport (the transport's thread)
    bool transportStarted() override;
    bool transportStopped() override;
    bool positionSet(const TTime& position) override;
    bool cycleRangeChanged(const TTime& left, const TTime& right) override;

    // --- ITransportDisplay: the transport device's display moved; sends the scrub position.
    void setDisplayPosition(double seconds) override;

    // Queues cycle (259), tempo (282) and pre-roll (285) when they changed since last sent, or all
    // with force; nothing while inactive. Nothing is queued while a received state is applied.
    void sendTransportState(bool force);

    // --- switches (user-interface thread)
    bool setLinkActive(bool on);
    bool isLinkActive() const { return (m_flags.load() & kActive) != 0; }
    // False when the self test already was in the requested state.
    bool setSelfTest(bool on);
    ZslSelfTestData* getSelfTestData() const { return m_selfTest.get(); }

    void setDataBits(int32_t bits);
    int32_t getDataBits() const;
    // The smallest resolution of the driver host's channels; 24 while none reports one.
    int32_t maxDataBits() const { return m_maxDataBits; }
    void setMaxDataBits(int32_t bits) { m_maxDataBits = bits; }
    void setBandwidth(int32_t n);
    int32_t getBandwidth() const { return m_output->getExtendedBits() + 1; }
    void setSampleRate(double rate)
    {
        m_sampleRate = rate;
        m_rate.store(rate);
    }
    double getSampleRate() const { return m_sampleRate; }

    int32_t remoteNodeCount() const { return static_cast<int32_t>(m_nodes.size()); }
    ZykLinkRemoteNode* remoteNodeAt(int32_t index) const;
    uint32_t getIdentifier() const { return m_identifier; }
    uint8_t getLinkId() const { return m_output->sender().getLinkId(); }
    int32_t getReceivedCount() const { return m_received.load(std::memory_order_relaxed); }
    uint32_t getFlags() const { return m_flags.load(); }

    // The filters for the driver host's channels (borrowed; the device holds them).
    Orvantide::ZykLinkInputFilter* inputFilter() const { return m_input; }
    Orvantide::ZykLinkOutputFilter* outputFilter() const { return m_output; }
    void setMidiSink(MidiSink sink, void* context);

    // --- the audio ports "ZSL In" and "ZSL Out" (owned by the device)
    PZslPort* audioInput() const { return m_audioIn; }
    PZslPort* audioOutput() const { return m_audioOut; }
    // Puts the filter of that direction on the channel port, or takes it off; false when the
    // channel offers no filter interface or refuses. Called by the audio ports (user-interface
    // thread); the channel's latency is taken along.
    bool attachChannel(bool input, PPort* channel, bool on);

    // --- MIDI ports: with outputsToLink the "ZSL-Out n" inputs, else the "ZSL-In n" outputs;
    // n is clamped to 0 .. 16, surplus ports are removed from the highest number down.
    void setMidiPortCount(bool outputsToLink, int32_t n);
    int32_t getMidiPortCount(bool outputsToLink) const;
    // The engine the device and its ports follow (null while none exists).
    TGTransport* engine() const;

    // Online: the transport follows the ring (the timecode handler is active); goes active first.
    bool setOnline(bool on);
    bool isOnline() const { return (m_flags.load() & kOnline) != 0; }
    TAudioTimeCodeHandler& timecodeHandler() { return *m_handler; }
    void setBlockSize(int32_t frames)
    {
        m_blockSize.store(frames > 0 ? frames : Orvantide::Wexil::kDefaultBlockSize);
    }
    void setTransmitTimeOffset(int32_t samples);
    int32_t getTransmitTimeOffset() const { return m_transmitTimeOffset; }
    // Latencies of the channels the link rides on; 0 while not connected.
    int32_t inputLatency() const { return m_inputLatency.load(); }
    int32_t outputLatency() const { return m_outputLatency.load(); }
    void setLatencies(int32_t input, int32_t output);

    // One idle step at ticks t in milliseconds: messages, self test, error supervision, announce.
    void idleStep(uint32_t ticks);

    // --- audio thread
    void packetReceived(const uint8_t* packet, int64_t startPosition) override;
    // Once per block while active: queues the position packets the timecode handler finds due.
    void onClock(int64_t blockPosition, int64_t transportPosition, bool running) override;

private:
    void applyTransportState(int32_t code, const uint8_t* payload);
    void applyScrub(const uint8_t* payload);
    void setOnlineSource();
    // Both audio ports active, each with an active connection.
    bool portsWired() const;
    void forwardTransportNotice(int32_t what, double seconds);
    PZslPort* makeAudioPort(bool input);
    // Until no thread is inside a MIDI output it took before the caller emptied its slot.
    void waitForPortUsers() const;
    void clearRemoteNodes();
    void sendNodeInfo();
    void announce();
    void handleMessage(const uint8_t* packet);
    void applyNodeInfo(uint32_t source, const uint8_t* payload);
    void applyRingOrder(const uint8_t* payload, int32_t count);
    void selfTestStep(uint32_t ticks);
    void superviseErrors(uint32_t ticks);
    bool originOnRing(uint8_t origin) const;
    bool storeMessage(const uint8_t* packet, int32_t length);
    void setFlag(uint32_t bit, bool on);
    void receiveTiming(const uint8_t* packet, int64_t startPosition);
    uint32_t ticksNow() const;

    Orvantide::ZykLinkInputFilter* m_input;   // one reference
    Orvantide::ZykLinkOutputFilter* m_output; // one reference
    std::unique_ptr<uint8_t[]> m_ring;
    std::atomic<int32_t> m_ringWrite{0};
    std::atomic<int32_t> m_ringRead{0};
    std::vector<Orvantide::IPtr<ZykLinkRemoteNode>> m_nodes;
    // Link id bytes of the computers on the ring, for the audio thread's forwarding check.
    std::atomic<uint64_t> m_ringIds[4] = {};
    Orvantide::IPtr<ZslSelfTestData> m_selfTest;
    uint32_t m_identifier = 0;
    std::atomic<int32_t> m_received{0};
    std::atomic<uint32_t> m_flags{0};
    std::atomic<MidiSink> m_midiSink{nullptr};
    std::atomic<void*> m_midiContext{nullptr};
    int32_t m_maxDataBits = 24;
    double m_sampleRate = 44100.0;
    uint32_t m_lastAnnounce = 0;
    uint32_t m_errorDecay = 0;
    int32_t m_transmitTimeOffset = 0;
    Orvantide::IPtr<TAudioTimeCodeHandler> m_handler;
    std::atomic<int32_t> m_blockSize{Orvantide::Wexil::kDefaultBlockSize};
    std::atomic<int32_t> m_inputLatency{0};
    std::atomic<int32_t> m_outputLatency{0};
    std::atomic<double> m_rate{44100.0}; // m_sampleRate for the audio thread

    TGTransport* m_engine = nullptr; // borrowed
    PZslPort* m_audioIn = nullptr;   // one of the device's inputs
    PZslPort* m_audioOut = nullptr;  // one of the device's outputs
    // The MIDI outputs by port number, for the audio thread; a slot is emptied (and a running
    // delivery waited for) before its port goes.
    std::atomic<ZslMidiOutput*> m_midiOutputs[kMaxMidiPorts] = {};
    // Threads inside a MIDI output taken from m_midiOutputs (audio and transport threads).
    std::atomic<int32_t> m_portUsers{0};
    std::atomic<bool> m_triggerPending{false}; // "Trigger Output Events" at the next idle step
    bool m_registered = false;
    bool m_clockReceiverAdded = false;
    std::atomic<bool> m_statePending{false}; // a transport notice asks the idle step to send
    // Last sent (or received) transport state, user-interface thread.
    int64_t m_lastLeft = 0;
    int64_t m_lastRight = 0;
    double m_lastTempo = 120.0;
    int32_t m_lastPreRoll = 0;
    int32_t m_lastPostRoll = 0;
    uint32_t m_lastTransportSend = 0; // ticks; 0: none
};
