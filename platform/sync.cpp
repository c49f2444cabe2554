#include "platform/sync.h"

#include <errno.h>
#include <pthread.h>
#include <time.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "platform/clock.h"

namespace platform {

namespace {

struct Monitor {
    pthread_mutex_t mutex;
    pthread_cond_t cond;
};

static_assert(sizeof(pthread_mutex_t) <= sizeof(detail::PthreadStorage));
static_assert(alignof(pthread_mutex_t) <= alignof(detail::PthreadStorage));
static_assert(sizeof(Monitor) <= sizeof(detail::MonitorStorage));
static_assert(alignof(Monitor) <= alignof(detail::MonitorStorage));

// A lock or condition that cannot be made leaves nothing sound to run on.
void check(int result)
{
    if (result != 0)
        std::abort();
}

Monitor& monitor(detail::MonitorStorage& storage)
{
    return *std::launder(reinterpret_cast<Monitor*>(storage.bytes));
}

void initMonitor(detail::MonitorStorage& storage)
{
    auto* m = new (storage.bytes) Monitor;
    check(pthread_mutex_init(&m->mutex, nullptr));
    pthread_condattr_t attributes;
    check(pthread_condattr_init(&attributes));
    check(pthread_condattr_setclock(&attributes, CLOCK_MONOTONIC));
    check(pthread_cond_init(&m->cond, &attributes));
    pthread_condattr_destroy(&attributes);
}

void destroyMonitor(detail::MonitorStorage& storage)
{
    Monitor& m = monitor(storage);
    pthread_cond_destroy(&m.cond);
    pthread_mutex_destroy(&m.mutex);
    m.~Monitor();
}

class Guard {
public:
    explicit Guard(Monitor& m) : m_monitor(m) { pthread_mutex_lock(&m_monitor.mutex); }
    ~Guard() { pthread_mutex_unlock(&m_monitor.mutex); }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

private:
    Monitor& m_monitor;
};

// The deadline of a wait on the monotonic clock; none for a negative timeout.
struct Deadline {
    explicit Deadline(int32_t timeoutMs) : m_unlimited(timeoutMs < 0)
    {
        if (m_unlimited)
            return;
        const int64_t at = monotonicNanoseconds() + static_cast<int64_t>(timeoutMs) * 1000000;
        m_at.tv_sec = static_cast<time_t>(at / 1000000000);
        m_at.tv_nsec = static_cast<long>(at % 1000000000);
    }
    // Waits once; false when the deadline has passed.
    bool wait(Monitor& m) const
    {
        if (m_unlimited) {
            pthread_cond_wait(&m.cond, &m.mutex);
            return true;
        }
        return pthread_cond_timedwait(&m.cond, &m.mutex, &m_at) != ETIMEDOUT;
    }

    bool m_unlimited;
    timespec m_at{};
};

pthread_mutex_t& mutexOf(detail::PthreadStorage& storage)
{
    return *std::launder(reinterpret_cast<pthread_mutex_t*>(storage.bytes));
}

} // namespace

// --- Mutex

Mutex::Mutex()
{
    auto* mutex = new (m_storage.bytes) pthread_mutex_t;
    pthread_mutexattr_t attributes;
    check(pthread_mutexattr_init(&attributes));
    check(pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE));
    check(pthread_mutex_init(mutex, &attributes));
    pthread_mutexattr_destroy(&attributes);
}

Mutex::~Mutex()
{
    pthread_mutex_destroy(&mutexOf(m_storage));
}

namespace {
std::atomic<LockObserver> s_lockObserver{nullptr};

void observeLock()
{
    if (LockObserver observer = s_lockObserver.load(std::memory_order_relaxed))
        observer();
}
} // namespace

void setLockObserver(LockObserver observer)
{
    s_lockObserver.store(observer, std::memory_order_relaxed);
}

void Mutex::lock()
{
    observeLock();
    check(pthread_mutex_lock(&mutexOf(m_storage)));
}

void Mutex::unlock()
{
    pthread_mutex_unlock(&mutexOf(m_storage));
}

bool Mutex::tryLock()
{
    observeLock();
    return pthread_mutex_trylock(&mutexOf(m_storage)) == 0;
}

// --- Event

Event::Event(bool manualReset) : m_manualReset(manualReset)
{
    initMonitor(m_monitor);
}

Event::~Event()
{
    destroyMonitor(m_monitor);
}

void Event::set()
{
    Monitor& m = monitor(m_monitor);
    Guard guard(m);
    m_set = true;
    pthread_cond_broadcast(&m.cond);
}

void Event::reset()
{
    Guard guard(monitor(m_monitor));
    m_set = false;
}

void Event::pulse()
{
    Monitor& m = monitor(m_monitor);
    Guard guard(m);
    m_set = false;
    if (m_waiters == 0)
        return;
    ++m_pulseGeneration;
    m_pulseReleases = m_manualReset ? m_waiters : 1;
    pthread_cond_broadcast(&m.cond);
}

bool Event::wait(int32_t timeoutMs)
{
    Monitor& m = monitor(m_monitor);
    Guard guard(m);
    const Deadline deadline(timeoutMs);
    const uint64_t generation = m_pulseGeneration;
    ++m_waiters;
    bool through = false;
    for (;;) {
        if (m_set) {
            if (!m_manualReset)
                m_set = false;
            through = true;
            break;
        }
        // Only threads that were already waiting when the pulse came may take its releases.
        if (m_pulseGeneration != generation && m_pulseReleases > 0) {
            --m_pulseReleases;
            through = true;
            break;
        }
        if (!deadline.wait(m))
            break;
    }
    --m_waiters;
    return through;
}

bool Event::isSet() const
{
    Guard guard(monitor(const_cast<detail::MonitorStorage&>(m_monitor)));
    return m_set;
}

// --- Semaphore

Semaphore::Semaphore(int32_t initial, int32_t maximum)
    : m_count(initial < 0 ? 0 : initial), m_maximum(maximum < 1 ? 1 : maximum)
{
    if (m_count > m_maximum)
        m_count = m_maximum;
    initMonitor(m_monitor);
}

Semaphore::~Semaphore()
{
    destroyMonitor(m_monitor);
}

bool Semaphore::wait(int32_t timeoutMs)
{
    Monitor& m = monitor(m_monitor);
    Guard guard(m);
    const Deadline deadline(timeoutMs);
    while (m_count == 0)
        if (!deadline.wait(m) && m_count == 0)
            return false;
    --m_count;
    return true;
}

bool Semaphore::release(int32_t count)
{
    Monitor& m = monitor(m_monitor);
    Guard guard(m);
    if (count <= 0 || count > m_maximum - m_count)
        return false;
    m_count += count;
    pthread_cond_broadcast(&m.cond);
    return true;
}

int32_t Semaphore::count() const
{
    Guard guard(monitor(const_cast<detail::MonitorStorage&>(m_monitor)));
    return m_count;
}

// --- Barrier

Barrier::Barrier(int32_t count) : m_count(count < 1 ? 1 : count)
{
    initMonitor(m_monitor);
}

Barrier::~Barrier()
{
    destroyMonitor(m_monitor);
}

bool Barrier::wait()
{
    Monitor& m = monitor(m_monitor);
    Guard guard(m);
    const uint64_t generation = m_generation;
    if (++m_arrived == m_count) {
        m_arrived = 0;
        ++m_generation;
        pthread_cond_broadcast(&m.cond);
        return true;
    }
    while (m_generation == generation)
        pthread_cond_wait(&m.cond, &m.mutex);
    return false;
}

uint64_t Barrier::generation() const
{
    Guard guard(monitor(const_cast<detail::MonitorStorage&>(m_monitor)));
    return m_generation;
}

// --- RwLock

RwLock::RwLock()
{
    initMonitor(m_monitor);
}

RwLock::~RwLock()
{
    destroyMonitor(m_monitor);
}

void RwLock::lockRead()
{
    observeLock();
    Monitor& m = monitor(m_monitor);
    Guard guard(m);
    while (m_writing || m_writersWaiting > 0)
        pthread_cond_wait(&m.cond, &m.mutex);
    ++m_readers;
}

void RwLock::unlockRead()
{
    Monitor& m = monitor(m_monitor);
    Guard guard(m);
    if (m_readers > 0 && --m_readers == 0)
        pthread_cond_broadcast(&m.cond);
}

void RwLock::lockWrite()
{
    observeLock();
    Monitor& m = monitor(m_monitor);
    Guard guard(m);
    ++m_writersWaiting;
    while (m_writing || m_readers > 0)
        pthread_cond_wait(&m.cond, &m.mutex);
    --m_writersWaiting;
    m_writing = true;
}

void RwLock::unlockWrite()
{
    Monitor& m = monitor(m_monitor);
    Guard guard(m);
    m_writing = false;
    pthread_cond_broadcast(&m.cond);
}

} // namespace platform
