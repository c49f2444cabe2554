#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

// Any number of readers together, or one writer alone. A writer that waits keeps new readers out.
//
// Re-entrant where a project walk needs it: the writing thread may take the lock again in either
// mode (a write accessor that makes further accessors), and a thread that already reads may read
// again even while a writer waits (it would otherwise wait for itself). A reader that asks to write
// would wait for itself for ever: debug builds assert instead. Each lock needs its unlock in the
// same mode. Any thread.
class FRwLock {
public:
    FRwLock() = default;
    ~FRwLock();
    FRwLock(const FRwLock&) = delete;
    FRwLock& operator=(const FRwLock&) = delete;

    void lockRead();
    void unlockRead();
    void lockWrite();
    void unlockWrite();
    // The lock needs no system handles that could fail, so it is always usable.
    bool isValid() const { return true; }

    // Whether the calling thread holds the lock for writing (for reading, in any mode).
    bool isWriting() const;
    bool isReading() const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    // Reads held by all threads, the writer's nested ones excluded. Each thread also counts its own
    // reads of each lock (thread-local), so that its nested read is let past a waiting writer.
    int32_t m_readers = 0;
    int32_t m_writersWaiting = 0;
    std::thread::id m_writer;       // guarded by m_mutex; default id: nobody writes
    int32_t m_writeDepth = 0;       // the writer's locks of either mode; guarded by m_mutex
};
