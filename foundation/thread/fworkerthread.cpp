#include "foundation/thread/fworkerthread.h"

#include <exception>
#include <vector>

#include "foundation/thread/fworkclass.h"

std::atomic<FWorkerThread*> FWorkerThread::s_shared{nullptr};

FWorkerThread::FWorkerThread(const char* name, int32_t level) : m_startLevel(level), m_name(name ? name : "")
{
    FWorkerThread* none = nullptr;
    s_shared.compare_exchange_strong(none, this);
    (void)setPriority(level);
}

FWorkerThread::~FWorkerThread()
{
    FWorkerThread* self = this;
    s_shared.compare_exchange_strong(self, nullptr);
    // A worker destroyed without stopWorker still lets its running job finish and releases the
    // others, so no job is lost or left running on a dead object.
    (void)stopAndWait();
}

FWorkerThread* FWorkerThread::sharedWorker()
{
    return s_shared.load();
}

const char* FWorkerThread::getName() const
{
    return m_name.isEmpty() ? FThread::getName() : m_name.getText();
}

bool FWorkerThread::addJob(FWorkClass* work, int32_t context)
{
    return queueJob(work, context, true);
}

bool FWorkerThread::appendJob(FWorkClass* work, int32_t context)
{
    return queueJob(work, context, false);
}

bool FWorkerThread::queueJob(FWorkClass* work, int32_t context, bool atFront)
{
    if (!work)
        return false;
    Job job;
    bool startNow = false;
    {
        FScopedLock guard(&m_listLock);
        if (m_stopping)
            return false;
        job = Job{work, context, m_nextSerial++};
        if (atFront)
            (void)m_jobs.prepend(job);
        else
            (void)m_jobs.append(job);
        startNow = m_notStarted;
        m_notStarted = false;
    }
    if (startNow) {
        (void)setPriority(m_startLevel);
        if (!start("Worker Thread")) {
            // Without a thread the job would wait for ever: hand it back.
            FScopedLock guard(&m_listLock);
            (void)m_jobs.remove(job);
            m_notStarted = true;
            return false;
        }
    }
    m_workEvent.set();
    return true;
}

int32_t FWorkerThread::run()
{
    while (!isStopRequested()) {
        if (m_paused.load()) {
            m_resumeEvent.wait();
            continue;
        }
        Job job;
        bool found = false;
        {
            FScopedLock guard(&m_listLock);
            found = m_jobs.removeFirst(&job);
            if (found)
                m_current = job;
        }
        if (!found) {
            if (!isStopRequested())
                m_workEvent.wait();
            continue;
        }
        // A failing job is reported and the worker goes on with the next one.
        try {
            job.work->doWork(job.context);
        } catch (const std::exception& exception) {
            Orvantide::reportThreadFault(getName(), exception.what());
        } catch (...) {
            Orvantide::reportThreadFault(getName(), "a job ended by an unknown exception");
        }
        bool release = false;
        {
            FScopedLock guard(&m_listLock);
            // An interrupted job that went back into the queue is no longer current.
            release = m_current.serial == job.serial;
            if (release)
                m_current = Job{};
        }
        // Outside the lock: releasing may queue further jobs or wait for another thread.
        if (release)
            job.work->releaseWork();
    }
    return 0;
}

bool FWorkerThread::stopAndWait()
{
    const bool ownThread = isCurrentThread();
    std::vector<Job> waiting;
    {
        FScopedLock guard(&m_listLock);
        m_stopping = true;
        requestStop();
        m_paused.store(false);
        // Under the lock, so the worker cannot release the running job meanwhile.
        if (m_current.work)
            m_current.work->cancelWork();
        Job job;
        if (!ownThread)
            while (m_jobs.removeFirst(&job))
                waiting.push_back(job);
    }
    for (const Job& job : waiting)
        job.work->cancelWork();
    m_workEvent.set();
    m_resumeEvent.set();
    if (ownThread) {
        Orvantide::reportThreadFault(getName(), "asked to stop by its own job; it stops after the job");
        return false;
    }
    (void)waitForEnd(-1);
    // After the thread has ended, so that a job put back into the queue by interruptCurrentJob
    // is not released while its doWork still runs.
    for (const Job& job : waiting)
        job.work->releaseWork();
    return true;
}

void FWorkerThread::stopWorker()
{
    if (stopAndWait())
        destroyAndDelete();
}

void FWorkerThread::pauseWorker()
{
    FScopedLock guard(&m_listLock);
    if (m_stopping || m_paused.load())
        return;
    m_resumeEvent.reset();
    m_paused.store(true);
}

void FWorkerThread::resumeWorker()
{
    FScopedLock guard(&m_listLock);
    if (!m_paused.load())
        return;
    m_paused.store(false);
    m_resumeEvent.set();
}

void FWorkerThread::interruptCurrentJob(bool drop)
{
    FScopedLock guard(&m_listLock);
    if (!m_current.work)
        return;
    m_current.work->cancelWork();
    // Dropped, it stays current and is released when its doWork returns, never while it runs.
    if (drop)
        return;
    (void)m_jobs.prepend(m_current);
    m_current = Job{};
}

int32_t FWorkerThread::countJobs() const
{
    FScopedLock guard(&m_listLock);
    return m_jobs.count();
}
