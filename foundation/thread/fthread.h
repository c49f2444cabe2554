#pragma once

#include <atomic>
#include <cstdint>

#include "foundation/object/fstring.h"
#include "platform/thread.h"

namespace Orvantide {

// A thread of the program. Subclasses put the body in run and poll isStopRequested (or their own
// signal) to end it; the owner calls requestStop and waitForEnd. Nothing ends a thread by force.
//
// The body's end: an exception thrown out of run, or a non-zero result, is reported through the
// thread fault handler and ends the thread; the body is never run a second time.
//
// The owner's thread creates, starts and stops the object; setPriority and setProcessor may be
// called from any thread. A subclass stops its thread in its own destructor; the one of FThread
// stops and joins as the last resort only, when the subclass's part is gone already.
class FThread {
public:
    FThread();
    virtual ~FThread();
    FThread(const FThread&) = delete;
    FThread& operator=(const FThread&) = delete;

    // For thread objects that end themselves (workers): the object must have been made with new.
    virtual void destroyAndDelete();
    // Level 0 (idle) to 5 (time critical), 2 at first. Before start the level is kept and applied
    // at start; afterwards answers whether the system accepted it. Outside 0..5: false, no change.
    virtual bool setPriority(int32_t level);
    virtual void threadHook() {}
    // The body; its result is the thread's exit code (0 for success).
    virtual int32_t run() { return 0; }
    // The name shown for the thread; the one given to start by default.
    virtual const char* getName() const;

    // Starts the body once, named and with the level and processor applied; false when started
    // before or the system refuses.
    [[nodiscard]] bool start(const char* name);
    // True when the thread was never started or has ended within the time; a negative time waits
    // without limit. From the thread itself: false.
    [[nodiscard]] bool waitForEnd(int32_t milliseconds);
    // Requests the stop and waits for the body to end, however long it takes (a body that holds
    // locks must leave them itself). True when the thread has ended or never ran.
    bool terminate();

    void requestStop() { m_stopRequested.store(true, std::memory_order_release); }
    bool isStopRequested() const { return m_stopRequested.load(std::memory_order_acquire); }

    // -1 any processor the process may use, otherwise the processor index modulo 32. Before start
    // the choice is kept and applied at start.
    [[nodiscard]] bool setProcessor(int32_t index);
    // Called by the body on its own thread: real-time scheduling on or off; answers the task
    // handle (0 when none), and applies the processor choice again.
    int32_t setMultimediaClass(bool enable, bool critical);

    int32_t getPriority() const { return m_priority.load(); }
    int32_t getProcessor() const { return m_processor.load(); }
    bool isRunning() const { return m_running.load(); }
    bool hasEnded() const { return m_thread.hasEnded(); }
    bool isCurrentThread() const { return m_thread.isCurrent(); }
    // The kernel's id of the thread, 0 before start.
    int32_t getThreadId() const { return m_thread.id(); }
    // Valid once the thread has ended.
    int32_t getExitCode() const { return m_exitCode.load(); }

private:
    static void threadMain(void* self);
    bool applyProcessor(int32_t index);

    std::atomic<int32_t> m_priority{2};
    std::atomic<int32_t> m_processor{-1};
    std::atomic<bool> m_running{false};
    String m_name;
    platform::Thread m_thread;
    int32_t m_task = 0;
    std::atomic<bool> m_stopRequested{false};
    std::atomic<int32_t> m_exitCode{0};
};

// Real-time scheduling for the calling thread (the multimedia class). A previous task handle is
// reverted first; enable false answers 0 after that. Answers a task handle, 0 when the system does
// not permit real-time scheduling to this process.
int32_t setThreadMultimediaClass(bool enable, bool critical, int32_t previousTask);
bool isMultimediaClassAvailable();
// The process's priority class: it picks the level table for levels applied afterwards.
void setProcessHighPriority(bool high);
// The system has no dynamic priority boost to switch: answers false.
bool setProcessPriorityBoost(bool enable);
void threadSleep(int32_t milliseconds);

// Where thread bodies report their faults; the crash handler installs its own. The default writes
// one line to the standard error. Set before threads run; null restores the default.
using ThreadFaultHandler = void (*)(const char* threadName, const char* description);
void setThreadFaultHandler(ThreadFaultHandler handler);
void reportThreadFault(const char* threadName, const char* description);

} // namespace Orvantide
