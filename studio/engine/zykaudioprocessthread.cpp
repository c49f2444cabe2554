#include "studio/engine/zykaudioprocessthread.h"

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

int32_t ZykAudioProcessThread::run()
{
    (void)setProcessor(m_workerIndex);
    ZykFlushToZero flushToZero;
    m_running.store(true, std::memory_order_release);
    applyPriority();
    int32_t applied = m_priorityRequests.load(std::memory_order_acquire);
    m_priorityApplied.store(applied, std::memory_order_release);
    while (!m_shared.barrierReady.load(std::memory_order_acquire) && m_running.load(std::memory_order_acquire))
        Orvantide::threadSleep(1);
    while (m_running.load(std::memory_order_acquire)) {
        const int32_t requests = m_priorityRequests.load(std::memory_order_acquire);
        if (requests != applied) {
            applyPriority();
            applied = requests;
            m_priorityApplied.fetch_add(1, std::memory_order_acq_rel);
        }
        const bool waitOnSemaphore = m_waitOnSemaphore.load(std::memory_order_acquire);
        if (waitOnSemaphore && m_shared.startBarrier)
            m_shared.startBarrier->wait();
        else
            while (!m_shared.startFlag.load(std::memory_order_acquire) &&
                   m_running.load(std::memory_order_acquire))
                Orvantide::threadSleep(0);
        m_idle.store(false, std::memory_order_release);
        m_shared.startFlag.store(0, std::memory_order_release);
        if (!m_running.load(std::memory_order_acquire)) {
            m_idle.store(true, std::memory_order_release);
            break;
        }
        m_shared.takeUnits(m_workerIndex);
        m_idle.store(true, std::memory_order_release);
        if (m_shared.pendingWorkers.fetch_sub(1, std::memory_order_acq_rel) == 1)
            (void)m_shared.done.release(1);
        if (!waitOnSemaphore)
            Orvantide::threadSleep(0);
    }
    (void)setMultimediaClass(false, false);
    // Our threads report success as 0; anything else goes to the thread fault handler.
    return 0;
}
