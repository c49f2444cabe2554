#pragma once

#include <atomic>
#include <cstdint>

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
class ZykProcessTimer {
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
    // Back to the state of a new program (stopped at 0, no receivers, no sync clock); tests leave it so.
    void reset();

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
    // running position. Then every receiver hears (block position, transport position, running),
    // and a running, valid position advances by the block size.
    void clockBlock(int64_t blockPosition, int32_t blockSize);

private:
    ZykProcessTimer() = default;
    // Until no block runs that began before this call.
    void waitForBlock() const;

    std::atomic<bool> m_running{false};
    std::atomic<bool> m_positionValid{false};
    std::atomic<bool> m_clockSilence{false};
    std::atomic<int64_t> m_startPosition{0};
    std::atomic<int64_t> m_runningPosition{0};
    std::atomic<Orvantide::IClockReceiver*> m_receivers[kMaxClockReceivers] = {};
    std::atomic<Orvantide::ISyncClock*> m_syncClock{nullptr};
    // Odd while clockBlock runs; removal waits for it to move on from an odd value it saw.
    std::atomic<uint64_t> m_blockSequence{0};
};
