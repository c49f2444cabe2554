#pragma once

#include <atomic>
#include <cstdint>

#include "transport/time/irefclock.h"

class TGTransport;

namespace Orvantide {
class IClockReceiver;
class ISyncClock;
} // namespace Orvantide

// The engine's view of the transport: whether the driver's clock follows a started transport, where
// it started and where it runs now. Written by the transport (any thread), read by the engine's
// threads; every field is a single atomic word.
//
// Once per block (clockBlock, the audio thread) it follows the sync clock while one is installed and
// tells its clock receivers the block's position. Receivers and the sync clock are added and removed
// on the user-interface thread; removal waits until a block that may still be calling the old one has
// finished, so the caller may destroy it afterwards. The audio thread never waits or allocates here.
// Told the engine time once per block (block thread).
class ZykTimerClient {
public:
    virtual void timeUpdate(int64_t driverPosition, int64_t engineTime, bool synchronised) = 0;

protected:
    ~ZykTimerClient() = default;
};

// An external position source the engine time may lock to (driver position synchronisation).
class ZykTimerSyncSource {
public:
    virtual bool resolve(int64_t driverPosition, int64_t* engineTime) = 0;
    // The source lost or changed its lock since it was last asked.
    virtual bool changed() = 0;
    virtual bool isLocked() = 0;

protected:
    ~ZykTimerSyncSource() = default;
};

// The engine clock as the transport's reference clock: update ties the engine's sample time to the
// driver's sample positions block by block, and once the transport set a reference pair (system
// seconds, engine seconds) system time converts to engine time and back through it, so transport
// time follows the sample clock. A driver position that jumps ends the synchronisation; the same
// block synchronises again and leaves a discontinuity for the user interface.
//
// Threads: update on the block thread; conversions on any thread, lock-free (the block's pair of
// system time and driver position is read until two reads agree); clients and the sync source
// change on the user-interface thread and their removal waits for a running block.
class ZykProcessTimer : public Orvantide::IRefClock {
public:
    static constexpr int32_t kMaxClockReceivers = 10;

    static ZykProcessTimer& getInstance();

    bool isRunning() const { return m_running.load(std::memory_order_acquire); }
    int64_t getStartPosition() const { return m_startPosition.load(std::memory_order_acquire); }
    int64_t getRunningPosition() const { return m_runningPosition.load(std::memory_order_acquire); }
    bool isPositionValid() const { return m_positionValid.load(std::memory_order_acquire); }
    // Whether the clock source asks for silent output now; false without a clock source.
    bool clockWantsSilence() const { return m_clockSilence.load(std::memory_order_acquire); }

    void setRunning(bool running, int64_t startPosition);
    void setRunningPosition(int64_t position, bool valid);
    void setClockSilence(bool silence) { m_clockSilence.store(silence, std::memory_order_release); }
    // Back to the state of a new program (stopped at 0, no receivers, no sync clock, no transport
    // followed); tests leave it so.
    void reset();

    // --- following the transport (its device does so while active; null stops following)
    // Started, the timer runs from the transport's position; the block thread makes the running
    // position valid once the engine time reaches it (with the timer as the transport's reference
    // clock, after the transport's start lead), or at once when the timer is not its reference.
    // Stopped, it stops. A locate while stopped moves the start position. Offline starts are left
    // to the offline render, which runs on the root's own clock. User-interface thread.
    void followTransport(TGTransport* transport);
    TGTransport* getFollowedTransport() const { return m_followed.load(std::memory_order_acquire); }
    // The transport's notifications (its timer thread, or the caller's offline).
    void transportStarted(double positionSeconds);
    void transportStopped();
    void transportLocated(double positionSeconds);

    // --- clock receivers and the sync clock (user-interface thread)
    // The slot taken, or -1 when the receiver is null, already there or all slots are taken.
    int32_t addClockReceiver(Orvantide::IClockReceiver* receiver);
    // The slot freed, or -1 when absent.
    int32_t removeClockReceiver(Orvantide::IClockReceiver* receiver);
    int32_t countClockReceivers() const;
    // Holds one reference; null takes the clock back. The old clock is released only after a block
    // that may be asking it has finished.
    void setSyncClock(Orvantide::ISyncClock* clock);
    Orvantide::ISyncClock* getSyncClock() const { return m_syncClock.load(std::memory_order_acquire); }

    // --- the audio thread, once per block before the engine processes it
    // While running with a sync clock: a pending resynchronisation sends the timer back to its
    // starting state (position not valid), where the clock's answer for this block becomes the
    // running position. Running without one, a position not yet valid becomes the engine time of
    // this block once synchronised to the transport's reference, or the start position when no
    // reference was set (placeBlock). Then every receiver hears (block position, transport
    // position, running), and a running, valid position advances by the block size. The root calls
    // it after the block's units ran, so that they read the position of the block they process.
    void clockBlock(int64_t blockPosition, int32_t blockSize);
    // Before the block's units run: places a running position not yet valid, as clockBlock does
    // without a sync clock, so that the units play the block where the engine clock stands.
    void placeBlock();

    // --- the engine clock
    static constexpr int32_t kMaxClients = 10;
    // The program's high-resolution clock (monotonic nanoseconds). Any thread.
    static int64_t getNanoseconds();
    // The root's sample rate; conversions answer their argument while it is not a positive number.
    void setSampleRate(double rate);
    double getSampleRate() const { return m_rate.load(std::memory_order_acquire); }
    // Block thread: system time, the driver's position of the block's first frame, block size.
    void update(int64_t systemNanoseconds, int64_t driverPosition, int32_t blockSize);
    void clear();
    void resetTo(int64_t engineTime);
    void setEngineTime(int64_t engineTime) { m_engineTime.store(engineTime, std::memory_order_release); }
    int64_t getEngineTime() const { return m_engineTime.load(std::memory_order_acquire); }
    int64_t getReferenceEngineTime() const { return m_refEngine.load(std::memory_order_acquire); }
    bool isSynchronised() const { return m_synchronised.load(std::memory_order_acquire); }
    bool isReferenceSet() const { return m_referenceSet.load(std::memory_order_acquire); }
    // Reads and clears the discontinuity mark (the mixer's idle step).
    bool takeDiscontinuity() { return m_discontinuity.exchange(false, std::memory_order_acq_rel); }
    void setSyncSource(ZykTimerSyncSource* source);
    bool isSourceLocked() const;
    // The slot taken, -1 when null, present or all ten are taken.
    int32_t addClient(ZykTimerClient* client);
    // The slot freed or -1; once it returns no block calls the client any more.
    int32_t removeClient(ZykTimerClient* client);
    double fromReferenceTime(double systemSeconds);
    double toReferenceTime(double engineSeconds);
    // Makes the timer the transport's reference clock; uninstall gives the transport its own back.
    void installReferenceClock(TGTransport& transport);
    static void uninstallReferenceClock(TGTransport& transport);

    // Orvantide::IRefClock. The timer lives as long as the program: the counts are not kept.
    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;
    uint32_t addRef() override { return 2; }
    uint32_t release() override { return 1; }
    // A time that is not finite is refused (kInvalidArgument) and the reference stays.
    Orvantide::tresult setReference(double systemSeconds, double engineSeconds) override;
    double toTransport(double referenceTime) override { return fromReferenceTime(referenceTime); }
    double toReference(double transportTime) override { return toReferenceTime(transportTime); }

private:
    ZykProcessTimer() = default;
    // Until no block runs that began before this call.
    void waitForBlock() const;

    std::atomic<bool> m_running{false};
    std::atomic<bool> m_positionValid{false};
    std::atomic<bool> m_clockSilence{false};
    std::atomic<int64_t> m_startPosition{0};
    std::atomic<int64_t> m_runningPosition{0};
    std::atomic<TGTransport*> m_followed{nullptr};
    std::atomic<Orvantide::IClockReceiver*> m_receivers[kMaxClockReceivers] = {};
    std::atomic<Orvantide::ISyncClock*> m_syncClock{nullptr};
    // Odd while clockBlock runs; removal waits for it to move on from an odd value it saw.
    std::atomic<uint64_t> m_blockSequence{0};

    struct Pair {
        int64_t systemTime, driverPosition, positionAtReference, engineTime;
    };
    Pair readPair() const;

    std::atomic<double> m_rate{0.0};
    std::atomic<bool> m_synchronised{false};
    std::atomic<bool> m_referenceSet{false};
    std::atomic<bool> m_discontinuity{false};
    std::atomic<int64_t> m_engineTime{0};
    std::atomic<int64_t> m_refEngine{0};
    std::atomic<int64_t> m_refSystem{0};
    std::atomic<int64_t> m_lastSystem{0};
    std::atomic<int64_t> m_lastPosition{0};
    std::atomic<int64_t> m_positionAtReference{0};
    // Odd while update writes the block's pair.
    std::atomic<uint64_t> m_pairSequence{0};
    std::atomic<ZykTimerClient*> m_clients[kMaxClients] = {};
    std::atomic<ZykTimerSyncSource*> m_source{nullptr};
};
