#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Native threads over pthreads: creation held until the creator has set the thread up, names,
// priority levels, processor affinity and real-time scheduling where the system permits it.
// Threads end when their entry returns; nothing here cancels or kills a thread.
namespace platform {

using ThreadEntry = void (*)(void* context);

// One native thread. Its owner creates, sets up, resumes and joins it; the query functions may be
// called from any thread.
class Thread {
public:
    Thread();
    // Joins a thread that was created and not yet joined (resuming it first when it was held).
    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Creates the thread held before its entry, so the creator can name and place it first;
    // false when this object already has a thread or the system refuses.
    [[nodiscard]] bool create(ThreadEntry entry, void* context);
    // Lets a held thread run its entry.
    void resume();
    // True once the entry has returned (or when no thread was created), false when the time ran
    // out or when called from the thread itself. A negative timeout waits without limit.
    [[nodiscard]] bool join(int32_t timeoutMs);

    // Cut to 15 bytes, as the debugger and /proc show it.
    [[nodiscard]] bool setName(const char* name);

    bool isCreated() const;
    bool hasEnded() const;
    bool isCurrent() const;
    // The kernel's thread id, 0 before create.
    int32_t id() const;

    struct State;   // the thread's shared state, private to thread.cpp

private:
    std::unique_ptr<State> m_state;
};

int32_t currentThreadId();

// The name of a thread of this process as the system shows it; empty when there is no such thread.
std::string threadName(int32_t threadId);

// Priority levels 0 (idle) to 5 (time critical) as nice values under SCHED_OTHER. The table
// depends on the process's priority class, as set by setProcessHighPriority; a level outside 0..5
// answers kNoNice.
constexpr int32_t kNoNice = 100;
int32_t niceForLevel(int32_t level);
void setProcessHighPriority(bool high);
bool isProcessHighPriority();

// Raising priority above the current one needs the privilege to do so; without it the call fails
// and the thread keeps its nice value.
[[nodiscard]] bool setThreadNice(int32_t threadId, int32_t nice);
[[nodiscard]] bool threadNice(int32_t threadId, int32_t& nice);

// -1 selects every processor the process may use; otherwise one processor, which must be among
// those. False without a change when the system refuses.
[[nodiscard]] bool setThreadProcessor(int32_t threadId, int32_t processor);
[[nodiscard]] bool threadProcessors(int32_t threadId, std::vector<int32_t>& processors);
// The processors the system has, at least 1.
int32_t processorCount();
// Every processor of the calling process's affinity set, read now; false when it cannot be read.
[[nodiscard]] bool usableProcessors(std::vector<int32_t>& processors);

// Real-time scheduling (SCHED_FIFO) for the calling thread. Available only where the system
// permits it to this process (probed once). Reverting restores the policy and nice value the
// thread had before.
// Our real-time threads stay below the audio driver's callback thread: the priority is capped one
// below the driver's; a driver callback that runs without real-time scheduling leaves ours at
// normal priority. Before the first switch the process's RLIMIT_RTTIME is set (kRealtimeCpuLimitUs
// unless already lower): a real-time thread that stops blocking that long is put back to normal
// scheduling on the spot, and the kernel ends the process should that fail. Where the limit cannot
// be set, the call is refused and the thread keeps normal priority.
bool isRealtimeAvailable();
[[nodiscard]] bool setCurrentThreadRealtime(bool critical);
constexpr int64_t kRealtimeCpuLimitUs = 1000000;
// The limit and the runaway handler alone, for threads that others make real-time (the audio
// driver's); false when they cannot be set, and then no thread should be.
[[nodiscard]] bool limitRealtimeCpu();
// The SCHED_FIFO/SCHED_RR priority the driver's callback thread runs at, as its backend found it
// (any thread); 0 when it runs without real-time scheduling, -1 (the start) when no driver said.
void setDriverCallbackPriority(int32_t priority);
int32_t driverCallbackPriority();
// What setCurrentThreadRealtime would ask for now; 0 when it would refuse (driver not real-time).
int32_t realtimePriorityFor(bool critical);
[[nodiscard]] bool revertCurrentThreadRealtime();

// The kernel ids of this process's threads.
[[nodiscard]] bool listThreadIds(std::vector<int32_t>& ids);

void sleepMilliseconds(int32_t milliseconds);

} // namespace platform
