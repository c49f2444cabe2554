#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/thread/fthread.h"
#include "foundation/thread/fthreadbarrier.h"
#include "foundation/thread/fthreadsemaphore.h"

class ZykProcessUnit;

// What the root's block thread and its workers share for one multi-processor block: the unit list,
// the index of the next unit to take, the start barrier, the start flag, the count of workers still
// busy and the semaphore the last of them releases. Owned by the root; the list changes only while
// the root is suspended and every worker waits at the start barrier.
struct ZykMpShared {
    std::vector<ZykProcessUnit*> units;
    std::atomic<int32_t> nextUnit{0};
    std::atomic<int32_t> pendingWorkers{0};
    std::atomic<uint8_t> startFlag{0};
    // Set once the start barrier is sized for the workers that did start.
    std::atomic<bool> barrierReady{false};
    std::unique_ptr<FThreadBarrier> startBarrier;
    FThreadSemaphore done{0};

    // Takes units until the list ends or a terminator comes; runs those marked to run in the block.
    // Block thread and workers; no allocation, no lock (a barrier unit waits for the others).
    void takeUnits(int32_t threadIndex);
};

// A worker of multi-processor blocks: pinned to one processor, raised to the real-time class where
// the system permits it, it waits at the start barrier and takes units with the block thread.
//
// Threads: made, started and stopped by the root on the configuration thread; requestPriority from
// any thread; the loop on its own thread. Its flags are atomics: one thread writes each.
class ZykAudioProcessThread : public Orvantide::FThread {
public:
    ZykAudioProcessThread(ZykMpShared& shared, int32_t workerIndex);
    ~ZykAudioProcessThread() override;

    int32_t run() override;
    void requestPriority(bool high);
    // Ends the loop at the next release through the start barrier.
    void quit() { m_running.store(false, std::memory_order_release); }

    bool isLoopRunning() const { return m_running.load(std::memory_order_acquire); }
    bool isIdle() const { return m_idle.load(std::memory_order_acquire); }
    int32_t getWorkerIndex() const { return m_workerIndex; }
    int32_t getPriorityApplied() const { return m_priorityApplied.load(std::memory_order_acquire); }
    bool isHighPriority() const { return m_highPriority.load(std::memory_order_acquire); }
    void setWaitOnSemaphore(bool flag) { m_waitOnSemaphore.store(flag, std::memory_order_release); }

private:
    void applyPriority();

    ZykMpShared& m_shared;
    const int32_t m_workerIndex;
    std::atomic<int32_t> m_priorityRequests{0};
    std::atomic<int32_t> m_priorityApplied{0};
    std::atomic<bool> m_highPriority{false};
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_idle{true};
    std::atomic<bool> m_waitOnSemaphore{true};
};
