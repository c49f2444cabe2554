#pragma once

#include <cstdint>

class FWorkClass;

// How other parts hand jobs to a worker and stop it. Jobs added here run oldest first.
class IWorkerThread {
public:
    // Appends the job at the back of the queue; false when the worker is stopping (the job is then
    // not taken: the caller still owns it).
    [[nodiscard]] bool addJob(FWorkClass* work, int32_t context) { return appendJob(work, context); }
    // Cancels the waiting jobs, waits for the running one to finish, ends the thread and destroys
    // the worker.
    virtual void stopWorker() = 0;
    // The running job goes on; the next waits until resumeWorker.
    virtual void pauseWorker() = 0;
    virtual void resumeWorker() = 0;

protected:
    ~IWorkerThread() = default;
    virtual bool appendJob(FWorkClass* work, int32_t context) = 0;
};
