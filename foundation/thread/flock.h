#pragma once

#include <cstdint>

#include "platform/sync.h"

// The foundation's lock: re-entrant for the thread that holds it, so a handler called under a
// lock may take it again. Any thread; never copied.
class FLock {
public:
    FLock() = default;
    FLock(const FLock&) = delete;
    FLock& operator=(const FLock&) = delete;

    void lock() { m_mutex.lock(); }
    // Answers 0.
    int32_t unlock()
    {
        m_mutex.unlock();
        return 0;
    }
    [[nodiscard]] bool tryLock() { return m_mutex.tryLock(); }

private:
    platform::Mutex m_mutex;
};

// Holds a lock for a scope, so the lock is left on every path out, exceptions included.
// A null lock is allowed and guards nothing.
class FScopedLock {
public:
    explicit FScopedLock(FLock* lock) : m_lock(lock)
    {
        if (m_lock)
            m_lock->lock();
    }
    ~FScopedLock()
    {
        if (m_lock)
            m_lock->unlock();
    }
    FScopedLock(const FScopedLock&) = delete;
    FScopedLock& operator=(const FScopedLock&) = delete;

private:
    FLock* m_lock;
};
