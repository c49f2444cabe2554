#pragma once

#include "platform/sync.h"

// Any number of readers together, or one writer alone. A writer that waits keeps new readers
// out. Not re-entrant: a reader must not read again while a writer may be waiting. Any thread.
class FRwLock {
public:
    FRwLock() = default;
    FRwLock(const FRwLock&) = delete;
    FRwLock& operator=(const FRwLock&) = delete;

    void lockRead() { m_lock.lockRead(); }
    void unlockRead() { m_lock.unlockRead(); }
    void lockWrite() { m_lock.lockWrite(); }
    void unlockWrite() { m_lock.unlockWrite(); }
    // The lock needs no system handles that could fail, so it is always usable.
    bool isValid() const { return true; }

private:
    platform::RwLock m_lock;
};
