#pragma once

#include "foundation/thread/frwlock.h"
#include "project/mdatanode.h"

// Holds a project root's lock in a mode for a scope; a null lock or mode none holds nothing.
class MNodeLock {
public:
    MNodeLock(FRwLock* lock, MLockMode mode) : m_lock(mode == MLockMode::kNone ? nullptr : lock), m_mode(mode)
    {
        if (!m_lock)
            return;
        if (m_mode == MLockMode::kWrite)
            m_lock->lockWrite();
        else
            m_lock->lockRead();
    }
    ~MNodeLock()
    {
        if (!m_lock)
            return;
        if (m_mode == MLockMode::kWrite)
            m_lock->unlockWrite();
        else
            m_lock->unlockRead();
    }
    MNodeLock(const MNodeLock&) = delete;
    MNodeLock& operator=(const MNodeLock&) = delete;

    // For holders that keep the lock beyond a scope (accessors).
    static void take(FRwLock* lock, MLockMode mode)
    {
        if (lock && mode == MLockMode::kWrite)
            lock->lockWrite();
        else if (lock && mode == MLockMode::kRead)
            lock->lockRead();
    }
    static void give(FRwLock* lock, MLockMode mode)
    {
        if (lock && mode == MLockMode::kWrite)
            lock->unlockWrite();
        else if (lock && mode == MLockMode::kRead)
            lock->unlockRead();
    }

private:
    FRwLock* m_lock;
    MLockMode m_mode;
};
