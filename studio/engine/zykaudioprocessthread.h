#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/thread/fthread.h"
#include "foundation/thread/fthreadsemaphore.h"

class ZykProcessUnit;

// What the root's block thread and its workers share for one multi-processor block: the unit list,
// the index of the next unit to take, the block generation (the start flag: a new value releases
// the workers), the count of workers still busy and the semaphore by which the last of them wakes
// the block thread. Owned by the root; the list changes only while the root is suspended.
//
// Waits spin briefly before they block: blocks follow each other closely, and a wake-up through the
// system costs more than the work of a small block.
struct ZykMpShared {
    std::vector<ZykProcessUnit*> units;
    std::atomic<int32_t> nextUnit{0};
    std::atomic<int32_t> pendingWorkers{0};
    std::atomic<uint32_t> generation{0};
    std::atomic<bool> blockThreadSleeping{false};
    FThreadSemaphore done{0};

    // Takes units until the list ends or a terminator comes; runs those marked to run in the block.
    // Block thread and workers; no allocation, no lock (a barrier unit waits for the others).
    void takeUnits(int32_t threadIndex);
    // The block thread: waits until every worker has finished the block.
    void waitForWorkers();
    // A worker that finished: the last one wakes the block thread.
    void workerDone();
};

// A worker of multi-processor blocks: pinned to one processor, raised to the real-time class where
// the system permits it, it waits for the next block generation and takes units with the block
// thread.
//
// Threads: made, started and stopped by the root on the configuration thread; requestPriority from
// any thread; the loop on its own thread. Its flags are atomics: one thread writes each.
class ZykAudioProcessThread : public Orvantide::FThread {
public:
    ZykAudioProcessThread(ZykMpShared& shared, int32_t workerIndex);
    ~ZykAudioProcessThread() override;

    int32_t run() override;
    void requestPriority(bool high);
    // Ends the loop; the owner then releases it (release) and joins it.
    void quit() { m_running.store(false, std::memory_order_release); }
    // Block thread: lets the worker see a new generation if it sleeps.
    void release();

    bool isLoopRunning() const { return m_running.load(std::memory_order_acquire); }
    bool isIdle() const { return m_idle.load(std::memory_order_acquire); }
    int32_t getWorkerIndex() const { return m_workerIndex; }
    int32_t getPriorityApplied() const { return m_priorityApplied.load(std::memory_order_acquire); }
    bool isHighPriority() const { return m_highPriority.load(std::memory_order_acquire); }
    void setWaitOnSemaphore(bool flag) { m_waitOnSemaphore.store(flag, std::memory_order_release); }

private:
    void applyPriority();
    // Spins, then sleeps, until the generation differs from the one seen.
    void waitForBlock(uint32_t seen);

    ZykMpShared& m_shared;
    const int32_t m_workerIndex;
    std::atomic<int32_t> m_priorityRequests{0};
    std::atomic<int32_t> m_priorityApplied{0};
    std::atomic<bool> m_highPriority{false};
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_idle{true};
    std::atomic<bool> m_waitOnSemaphore{true};
    std::atomic<bool> m_sleeping{false};
    FThreadSemaphore m_wake{0};
};
