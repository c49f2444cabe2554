#include "studio/engine/zykaudioprocessthread.h"

#include <chrono>
#if defined(__SSE2__) || defined(__x86_64__)
#include <emmintrin.h>
#endif

#include "studio/engine/zykflushtozero.h"
#include "studio/engine/zykprocessunit.h"

void ZykMpShared::takeUnits(int32_t threadIndex)
{
    const auto count = static_cast<int32_t>(units.size());
    for (;;) {
        const int32_t index = nextUnit.fetch_add(1, std::memory_order_acq_rel);
        if (index >= count)
            return;
        ZykProcessUnit* unit = units[static_cast<size_t>(index)];
        if (unit->isTerminatorBarrier())
            return;
        if (unit->runsInBlock()) {
            unit->setRunningThread(threadIndex);
            unit->process();
        }
    }
}

namespace {

// How long a waiting engine thread spins before it sleeps.
constexpr auto kSpinTime = std::chrono::microseconds(50);

inline void cpuPause()
{
#if defined(__SSE2__) || defined(__x86_64__)
    _mm_pause();
#endif
}

// Spins until the condition holds or the spin time is over; answers whether it holds.
template <class Condition>
bool spinFor(Condition condition)
{
    const auto until = std::chrono::steady_clock::now() + kSpinTime;
    for (int32_t turn = 0;; ++turn) {
        if (condition())
            return true;
        cpuPause();
        if ((turn & 63) == 63 && std::chrono::steady_clock::now() > until)
            return condition();
    }
}

} // namespace

void ZykMpShared::waitForWorkers()
{
    if (spinFor([this] { return pendingWorkers.load(std::memory_order_acquire) == 0; }))
        return;
    // The count decides, never the wake-up alone: a release may come late or twice, and the sleep is
    // bounded, so that nothing can hold a block for good.
    blockThreadSleeping.store(true, std::memory_order_seq_cst);
    while (pendingWorkers.load(std::memory_order_seq_cst) != 0)
        (void)done.wait(1);
    blockThreadSleeping.store(false, std::memory_order_seq_cst);
}

void ZykMpShared::workerDone()
{
    if (pendingWorkers.fetch_sub(1, std::memory_order_seq_cst) != 1)
        return;
    if (blockThreadSleeping.exchange(false, std::memory_order_seq_cst))
        (void)done.release(1);
}

ZykAudioProcessThread::ZykAudioProcessThread(ZykMpShared& shared, int32_t workerIndex)
    : m_shared(shared), m_workerIndex(workerIndex)
{
}

ZykAudioProcessThread::~ZykAudioProcessThread()
{
    quit();
}

void ZykAudioProcessThread::requestPriority(bool high)
{
    m_highPriority.store(high, std::memory_order_release);
    m_priorityRequests.fetch_add(1, std::memory_order_acq_rel);
}

void ZykAudioProcessThread::applyPriority()
{
    const bool high = m_highPriority.load(std::memory_order_acquire);
    (void)setPriority(high ? 5 : 4);
    // Real-time scheduling where the system permits it; plain priority otherwise, silently.
    (void)setMultimediaClass(true, high);
    (void)setProcessor(m_workerIndex);
}

void ZykAudioProcessThread::release()
{
    if (m_sleeping.exchange(false, std::memory_order_seq_cst))
        (void)m_wake.release(1);
}

void ZykAudioProcessThread::waitForBlock(uint32_t seen)
{
    auto moved = [this, seen] {
        return m_shared.generation.load(std::memory_order_acquire) != seen ||
               !m_running.load(std::memory_order_acquire);
    };
    if (!m_waitOnSemaphore.load(std::memory_order_acquire)) {
        while (!moved())
            Orvantide::threadSleep(0);
        return;
    }
    if (spinFor(moved))
        return;
    // As for the block thread: the generation decides, the sleep is bounded.
    m_sleeping.store(true, std::memory_order_seq_cst);
    while (m_shared.generation.load(std::memory_order_seq_cst) == seen && m_running.load(std::memory_order_seq_cst))
        (void)m_wake.wait(1);
    m_sleeping.store(false, std::memory_order_seq_cst);
}

int32_t ZykAudioProcessThread::run()
{
    (void)setProcessor(m_workerIndex);
    ZykFlushToZero flushToZero;
    // The generation is taken before the loop counts as running: the root starts blocks only after
    // that, so the first block cannot pass unseen.
    uint32_t seen = m_shared.generation.load(std::memory_order_acquire);
    m_running.store(true, std::memory_order_release);
    applyPriority();
    int32_t applied = m_priorityRequests.load(std::memory_order_acquire);
    m_priorityApplied.store(applied, std::memory_order_release);
    while (m_running.load(std::memory_order_acquire)) {
        const int32_t requests = m_priorityRequests.load(std::memory_order_acquire);
        if (requests != applied) {
            applyPriority();
            applied = requests;
            m_priorityApplied.fetch_add(1, std::memory_order_acq_rel);
        }
        // A wake-up is only a hint: the worker takes part only in a block it has not seen.
        do
            waitForBlock(seen);
        while (m_shared.generation.load(std::memory_order_seq_cst) == seen && m_running.load(std::memory_order_acquire));
        seen = m_shared.generation.load(std::memory_order_acquire);
        m_idle.store(false, std::memory_order_release);
        if (!m_running.load(std::memory_order_acquire)) {
            m_idle.store(true, std::memory_order_release);
            break;
        }
        m_shared.takeUnits(m_workerIndex);
        m_idle.store(true, std::memory_order_release);
        m_shared.workerDone();
    }
    (void)setMultimediaClass(false, false);
    // Our threads report success as 0; anything else goes to the thread fault handler.
    return 0;
}
