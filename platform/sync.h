#pragma once

#include <cstdint>

// Locks and signals over pthreads. Timeouts are milliseconds; a negative timeout waits without
// limit. Every object may be used from any number of threads; none may be copied or moved while
// another thread uses it. The system's objects live inside these ones, so nothing here allocates.
namespace platform {

namespace detail {
// Room for a pthread object, so that this header needs no system header (sizes checked in sync.cpp).
struct alignas(16) PthreadStorage {
    unsigned char bytes[64];
};
// A plain mutex with a condition variable on the monotonic clock.
struct alignas(16) MonitorStorage {
    unsigned char bytes[128];
};
} // namespace detail

// Called on every lock taken through Mutex and RwLock (not the waits of events, semaphores and
// barriers), so that a test can show that a real-time path takes none. Null, the default, watches
// nothing; the cost is one relaxed load per lock.
using LockObserver = void (*)();
void setLockObserver(LockObserver observer);

// A lock that its owning thread may take again; each lock needs its unlock.
class Mutex {
public:
    Mutex();
    ~Mutex();
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    void lock();
    void unlock();
    [[nodiscard]] bool tryLock();

private:
    detail::PthreadStorage m_storage;
};

// A signal that is set or not. An auto-reset event lets one waiter through per set and clears
// itself; a manual-reset one stays set until reset and lets every waiter through.
class Event {
public:
    explicit Event(bool manualReset);
    ~Event();
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void set();
    void reset();
    // Lets through the threads waiting right now (one of them for an auto-reset event) and leaves
    // the event clear; with nobody waiting it does nothing.
    void pulse();
    // True when the event let this thread through, false when the time ran out.
    [[nodiscard]] bool wait(int32_t timeoutMs);
    bool isSet() const;

private:
    detail::MonitorStorage m_monitor;
    const bool m_manualReset;
    bool m_set = false;
    int32_t m_waiters = 0;
    uint64_t m_pulseGeneration = 0;
    int32_t m_pulseReleases = 0;
};

// A counting semaphore with a ceiling.
class Semaphore {
public:
    Semaphore(int32_t initial, int32_t maximum);
    ~Semaphore();
    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;

    // True when a count was taken, false when the time ran out.
    [[nodiscard]] bool wait(int32_t timeoutMs);
    // False, and nothing added, when the count would pass the ceiling or count is not positive.
    [[nodiscard]] bool release(int32_t count);
    int32_t count() const;

private:
    detail::MonitorStorage m_monitor;
    int32_t m_count;
    const int32_t m_maximum;
};

// A meeting point for a fixed number of threads, usable round after round. Each round has its own
// generation, so a thread that races ahead into the next round never takes this round's place.
class Barrier {
public:
    explicit Barrier(int32_t count);   // a count below 1 is taken as 1
    ~Barrier();
    Barrier(const Barrier&) = delete;
    Barrier& operator=(const Barrier&) = delete;

    // Waits until count threads have arrived in this round; true for the one that completed it.
    bool wait();
    // Rounds completed so far.
    uint64_t generation() const;

private:
    detail::MonitorStorage m_monitor;
    const int32_t m_count;
    int32_t m_arrived = 0;
    uint64_t m_generation = 0;
};

// Many readers or one writer. A waiting writer keeps new readers out, so writers are not starved.
// Not re-entrant: a thread that reads again while a writer waits blocks itself.
class RwLock {
public:
    RwLock();
    ~RwLock();
    RwLock(const RwLock&) = delete;
    RwLock& operator=(const RwLock&) = delete;

    void lockRead();
    void unlockRead();
    void lockWrite();
    void unlockWrite();

private:
    detail::MonitorStorage m_monitor;
    int32_t m_readers = 0;
    int32_t m_writersWaiting = 0;
    bool m_writing = false;
};

} // namespace platform
