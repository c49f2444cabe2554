#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "foundation/object/cmidlinkedlist.h"
#include "transport/time/ttask.h"

class IWakeup;
class TWakeup;

// A handle to a task or wake-up: an identity the scheduler never gives out twice, so a handle kept
// after its task or wake-up has gone matches nothing. The default handle is none.
template <class Tag> struct TScheduleHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    friend bool operator==(TScheduleHandle, TScheduleHandle) = default;
};
using TTaskHandle = TScheduleHandle<TTask>;
using TWakeupHandle = TScheduleHandle<TWakeup>;

// The transport engine's tasks (periodic calls against the musical position, the eternal time or
// the clock time) and wake-ups (calls at eternal times, one-shot or standing). The engine's tick
// fires them; any thread adds and removes them.
//
// Threads and locks: one lock of its own, taken last (after the engine's locks) and never held
// while a target is called, so a call may add or remove tasks and wake-ups, or wait for another
// thread that does. Removing a task or wake-up whose call is running on another thread waits for
// that one call to end, so nothing is called after its removal returns; removing it from within
// its own call does not wait. Firing runs on one thread at a time (the engine's tick, under the
// engine lock).
class TTransportScheduler {
public:
    enum class TaskList : int32_t { kMusical = 0, kTime = 1, kClock = 2 };

    TTransportScheduler();
    ~TTransportScheduler();
    TTransportScheduler(const TTransportScheduler&) = delete;
    TTransportScheduler& operator=(const TTransportScheduler&) = delete;

    // Due at once (at due). None for a missing target or an interval not above 0.
    TTaskHandle addTask(TaskList list, IWakeup* target, int32_t tag, TTask::Kind kind, double interval, bool clockTime,
                        double due);
    // False for a handle that names no task.
    bool removeTask(TTaskHandle handle);
    // Due at the next check; the interval changes only to a value above 0.
    void setTaskInterval(TTaskHandle handle, double interval);
    int32_t countTasks() const;
    // Calls every task of the list that is due at value, each due again one interval later.
    void fireTasks(TaskList list, double value);
    // Each task's due time becomes the multiple of its interval not after value.
    void realignTasks(TaskList list, double value);

    // In ascending time, after those of equal time; outside a walk the next wake-up is then chosen
    // anew from the position. None for a missing target or a time that is NaN.
    TWakeupHandle addWakeup(IWakeup* target, int32_t tag, double time, bool oneShot, double position);
    // False for a handle that names no wake-up (a one-shot wake-up that has fired, for one).
    bool removeWakeup(TWakeupHandle handle);
    int32_t countWakeups() const;
    void removeOneShotWakeups();
    // The next wake-up is the first at or after the position.
    void recomputeNextWakeup(double position);
    // Calls the wake-ups due at eternalTime (reached, or passed when strictlyLater), in time order;
    // one-shot ones go before their call. Stops when a call recomputes the next wake-up (a locate).
    // eternalTime (read under the lock, so only an atomic read) is read again after each call.
    template <class Now> void fireWakeups(bool strictlyLater, Now eternalTime);

    void removeAll();

private:
    struct Call {
        uint64_t id;
        int32_t thread;
    };
    struct Due {
        uint64_t id;
        IWakeup* target;
        int32_t tag;
        double time;
    };

    CmIDLinkedList& listOf(TaskList list);
    TTask* findTask(uint64_t id) const;     // under the lock
    TWakeup* findWakeup(uint64_t id) const; // under the lock
    void eraseWakeup(TWakeup* wakeup);      // under the lock
    // Waits, with the lock held by guard, until no other thread is in a call of id.
    void waitForCall(std::unique_lock<std::mutex>& guard, uint64_t id);
    void call(std::unique_lock<std::mutex>& guard, const Due& due);
    bool nextDueWakeup(bool strictlyLater, double eternalTime, uint32_t epoch, Due& out); // under the lock
    void finishWakeupWalk(uint32_t epoch);                                                // under the lock
    void recomputeNextWakeupLocked(double position);

    mutable std::mutex m_lock;
    std::condition_variable m_callEnded;
    std::vector<Call> m_calls; // calls in progress, on any thread
    uint64_t m_lastId = 0;

    CmIDLinkedList m_musicalTasks; // owned
    CmIDLinkedList m_timeTasks;    // owned
    CmIDLinkedList m_clockTasks;   // owned

    CmIDLinkedList m_wakeups; // ascending time, owned
    TWakeup* m_nextWakeup = nullptr;
    TWakeup* m_addedWhileFiring = nullptr; // the earliest wake-up added during a walk
    int32_t m_firingWakeups = 0;
    uint32_t m_wakeupEpoch = 0; // changes whenever the next wake-up is recomputed
};

template <class Now> void TTransportScheduler::fireWakeups(bool strictlyLater, Now eternalTime)
{
    std::unique_lock<std::mutex> guard(m_lock);
    ++m_firingWakeups;
    const uint32_t epoch = m_wakeupEpoch;
    Due due{};
    // Taken and called under one hold of the lock, so that a removal either comes first or waits.
    while (nextDueWakeup(strictlyLater, eternalTime(), epoch, due))
        call(guard, due);
    finishWakeupWalk(epoch);
}
