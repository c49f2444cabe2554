#include "foundation/thread/frwlock.h"

#include <cassert>

namespace {

struct OwnReads {
    const FRwLock* lock;
    int32_t count;
};

// Trivially destructible, so that locks destroyed at exit (statics) may still look here. A thread
// reading more locks at once than this goes untracked for the rest: it is let past waiting writers
// only for the locks it holds here.
constexpr int32_t kTrackedLocks = 32;
thread_local OwnReads t_ownReads[kTrackedLocks];

OwnReads* findOwnReads(const FRwLock* lock)
{
    for (OwnReads& entry : t_ownReads)
        if (entry.lock == lock)
            return &entry;
    return nullptr;
}

void forgetOwnReads(const FRwLock* lock)
{
    if (OwnReads* entry = findOwnReads(lock))
        *entry = {nullptr, 0};
}

// The thread's entry for the lock, made when missing; null when every entry is taken.
OwnReads* trackOwnReads(const FRwLock* lock)
{
    if (OwnReads* entry = findOwnReads(lock))
        return entry;
    if (OwnReads* free = findOwnReads(nullptr)) {
        *free = {lock, 0};
        return free;
    }
    return nullptr;
}

} // namespace

FRwLock::~FRwLock()
{
    // An entry left behind would be inherited by a new lock at the same address.
    forgetOwnReads(this);
}

bool FRwLock::isWriting() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_writeDepth > 0 && m_writer == std::this_thread::get_id();
}

bool FRwLock::isReading() const
{
    const OwnReads* entry = findOwnReads(this);
    return entry && entry->count > 0;
}

void FRwLock::lockRead()
{
    std::unique_lock<std::mutex> guard(m_mutex);
    if (m_writeDepth > 0 && m_writer == std::this_thread::get_id()) {
        ++m_writeDepth;
        return;
    }
    OwnReads* own = trackOwnReads(this);
    // A thread that already reads goes past waiting writers: they wait for it anyway.
    m_changed.wait(guard, [&] { return m_writeDepth == 0 && (m_writersWaiting == 0 || (own && own->count > 0)); });
    ++m_readers;
    if (own)
        ++own->count;
}

void FRwLock::unlockRead()
{
    std::unique_lock<std::mutex> guard(m_mutex);
    if (m_writeDepth > 0 && m_writer == std::this_thread::get_id()) {
        assert(m_writeDepth > 1 && "unlockRead without lockRead");
        --m_writeDepth;
        return;
    }
    assert(m_readers > 0 && "unlockRead without lockRead");
    if (m_readers <= 0)
        return;
    if (OwnReads* own = findOwnReads(this); own && --own->count <= 0)
        *own = {nullptr, 0};
    if (--m_readers == 0) {
        guard.unlock();
        m_changed.notify_all();
    }
}

void FRwLock::lockWrite()
{
    std::unique_lock<std::mutex> guard(m_mutex);
    const std::thread::id self = std::this_thread::get_id();
    if (m_writeDepth > 0 && m_writer == self) {
        ++m_writeDepth;
        return;
    }
    // Waiting for its own reads to end would never return.
    assert(!isReading() && "a reader asked to write");
    ++m_writersWaiting;
    m_changed.wait(guard, [&] { return m_writeDepth == 0 && m_readers == 0; });
    --m_writersWaiting;
    m_writer = self;
    m_writeDepth = 1;
}

void FRwLock::unlockWrite()
{
    std::unique_lock<std::mutex> guard(m_mutex);
    assert(m_writeDepth > 0 && m_writer == std::this_thread::get_id() && "unlockWrite without lockWrite");
    if (m_writeDepth <= 0 || m_writer != std::this_thread::get_id())
        return;
    if (--m_writeDepth == 0) {
        m_writer = std::thread::id();
        guard.unlock();
        m_changed.notify_all();
    }
}
