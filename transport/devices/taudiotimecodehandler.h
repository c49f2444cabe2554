#pragma once

#include <atomic>
#include <cstdint>

#include "foundation/object/cmobject.h"
#include "studio/engine/izyksyncclock.h"
#include "studio/engine/wexil/itimecodeinterpreter.h"

class FMessage;
class TGTransport;

// Turns positions an outside timecode source reports on the audio side into transport commands,
// and tells the engine where to continue after a synchronised start. Two owners: the audio device
// of the driver host (the driver reports through ITimeCodeInterpreter), and the computer link,
// which switches it to linked mode and passes its own position through processBlock every block.
//
// The audio side never touches the transport: it queues commands in a ring of 5 slots (one writer,
// the audio side; one reader, the user-interface thread's idle step; no lock), which the idle step
// executes on the engine, showing a status text on the transport device.
//
// Threads: interpret, requestLocate, processBlock, getSyncPosition and isResyncPending run on the
// audio side and neither lock nor allocate; setActive and the idle step run on the user-interface
// thread; setTimecodeOffset comes from either. The flag word and the positions are atomics.
class TAudioTimeCodeHandler : public CmObject,
                              public Orvantide::ITimeCodeInterpreter,
                              public Orvantide::ISyncClock {
public:
    // Flag bits.
    static constexpr uint32_t kActive = 0x0001;
    static constexpr uint32_t kLinked = 0x0002;
    static constexpr uint32_t kSourceRunning = 0x0004;
    static constexpr uint32_t kFreshReport = 0x0008;
    static constexpr uint32_t kOwnRunning = 0x0010;
    static constexpr uint32_t kFollowing = 0x0020;
    static constexpr uint32_t kStartQueued = 0x0040;
    static constexpr uint32_t kReported = 0x0080;
    static constexpr uint32_t kMovedWhileStopped = 0x0100;
    static constexpr uint32_t kAutoStop = 0x0200;
    static constexpr uint32_t kResync = 0x0400;

    enum class CommandType : int32_t { kLocate = 0, kPark = 1, kStart = 2, kOwnChange = 3 };
    struct TransportCommand {
        int64_t position = 0;  // samples on the timecode scale
        int64_t timeStamp = 0; // nanoseconds: the source time when queued
        CommandType type = CommandType::kLocate;
    };

    // engine: borrowed, must outlive the handler; null: the program's engine.
    explicit TAudioTimeCodeHandler(TGTransport* engine = nullptr);
    ~TAudioTimeCodeHandler() override;
    TAudioTimeCodeHandler(const TAudioTimeCodeHandler&) = delete;
    TAudioTimeCodeHandler& operator=(const TAudioTimeCodeHandler&) = delete;

    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;
    uint32_t addRef() override { return CmObject::addRef(); }
    uint32_t release() override { return CmObject::release(); }

    // --- ITimeCodeInterpreter
    void setActive(bool on) override;
    void interpret(int64_t position, uint8_t running, int64_t timeStamp, int64_t blockPosition,
                   int32_t blockSize) override;
    void requestLocate(int64_t position) override;
    void setTimecodeOffset(int64_t samples) override { m_timecodeOffset.store(samples); }

    // --- ISyncClock
    bool getSyncPosition(int64_t samplePosition, int64_t* out) override;
    bool isResyncPending() override { return (m_flags.load() & kResync) != 0; }
    bool needsReset() override { return false; }

    // The link owner's own position once per block: true when a position packet is due; then
    // position and running hold what to send.
    bool processBlock(int64_t& position, uint8_t& running, double sampleRate, int32_t blockSize,
                      uint32_t blockPositionLow);

    // "Idle": the command executor. Every message is answered as handled.
    int32_t notify(FMessage& message) override;
    void executeCommands();

    // The link owner: linked mode (reports only record their event; processBlock acts on it).
    void setLinked();
    uint32_t getFlags() const { return m_flags.load(); }
    int32_t getState() const { return m_state.load(); }
    int64_t getTimecodeOffset() const { return m_timecodeOffset.load(); }
    void setOutputOffset(int64_t samples) { m_outputOffset.store(samples); }
    int64_t getOutputOffset() const { return m_outputOffset.load(); }
    int64_t getSourcePosition() const { return m_sourcePosition.load(); }
    // Commands waiting in the ring.
    int32_t pendingCommands() const;

private:
    void reset();
    bool queue(CommandType type, int64_t position);
    void queuePendingEvent(int32_t event);
    bool takeCommand(TransportCommand& command);
    void execute(const TransportCommand& command);
    void showStatus(const char* text);
    TGTransport* engine() const;

    static constexpr int32_t kRingSlots = 5;

    TGTransport* m_engine;
    std::atomic<uint32_t> m_flags{kAutoStop};
    std::atomic<int32_t> m_state{0};
    std::atomic<int32_t> m_pendingEvent{0};
    std::atomic<int64_t> m_outputOffset{0};
    std::atomic<int64_t> m_timecodeOffset{0};
    std::atomic<int64_t> m_sourcePosition{0};
    std::atomic<int64_t> m_sourceBlockPosition{0};
    std::atomic<int64_t> m_sourceTime{0};
    std::atomic<int64_t> m_ownPosition{0};
    int32_t m_holdCountdown = 0;   // audio side
    int32_t m_outputCountdown = 0; // audio side
    TransportCommand m_ring[kRingSlots];
    std::atomic<int32_t> m_ringWrite{0};
    std::atomic<int32_t> m_ringRead{0};
    bool m_idleRegistered = false;
};
