#pragma once

#include <atomic>
#include <cstdint>

#include "foundation/object/cmtdlinkedlist.h"
#include "foundation/object/fstring.h"
#include "foundation/thread/flock.h"
#include "foundation/thread/fthread.h"
#include "foundation/thread/fthreadevent.h"
#include "foundation/thread/iworkerthread.h"

class FWorkClass;

// Runs queued jobs one after another on a thread of its own, started with the first job. Jobs
// come in from any thread: through IWorkerThread (oldest first) or the class-side addJob (newest
// first). The first worker made becomes the shared worker until it is destroyed.
//
// A worker lives on the heap and ends through stopWorker, which waits for the running job; the
// destructor does the same for a worker that was not stopped. The list lock guards the queue and
// the current job; no job is ever called with it held, except cancelWork.
class FWorkerThread : public Orvantide::FThread, public IWorkerThread {
public:
    explicit FWorkerThread(const char* name = nullptr, int32_t level = 2);
    ~FWorkerThread() override;

    // The shared worker, null when none.
    static FWorkerThread* sharedWorker();

    int32_t run() override;
    const char* getName() const override;
    // Pushes the job at the front, so it runs next; false when the worker is stopping (the caller
    // keeps the job).
    [[nodiscard]] virtual bool addJob(FWorkClass* work, int32_t context);

    void stopWorker() override;
    void pauseWorker() override;
    void resumeWorker() override;

    // Cancels the running job. With drop it is released once its doWork has returned; otherwise it
    // goes back to the front of the queue and runs again from its start.
    void interruptCurrentJob(bool drop);

    bool isPaused() const { return m_paused.load(); }
    // Waiting jobs, not counting the running one.
    int32_t countJobs() const;

protected:
    bool appendJob(FWorkClass* work, int32_t context) override;

private:
    struct Job {
        FWorkClass* work = nullptr;
        int32_t context = 0;
        uint64_t serial = 0;
        bool operator==(const Job& other) const { return serial == other.serial; }
    };

    bool queueJob(FWorkClass* work, int32_t context, bool atFront);
    // Requests the stop, waits for the thread and releases every job left; false when called
    // from the worker's own thread, which cannot wait for itself.
    bool stopAndWait();
    void releaseLeftJobs();

    FThreadEvent m_workEvent;
    FThreadEvent m_resumeEvent;
    CmTDLinkedList<Job> m_jobs;
    mutable FLock m_listLock;
    bool m_notStarted = true;            // under the list lock
    bool m_stopping = false;             // under the list lock
    std::atomic<bool> m_paused{false};
    int32_t m_startLevel;
    Job m_current;                       // under the list lock; serial 0 when none
    uint64_t m_nextSerial = 1;           // under the list lock
    FString m_name;

    static std::atomic<FWorkerThread*> s_shared;
};
