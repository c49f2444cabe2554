#pragma once

#include <cstdint>

// A job for a worker thread. The worker calls doWork on its thread, then releaseWork exactly once
// when it is done with the job, whether the job ran or was cancelled before it ran; releaseWork is
// never called while the job's doWork runs, and no worker lock is held during either call, so a
// job may queue further jobs. The job disposes of itself in releaseWork.
class FWorkClass {
public:
    virtual void doWork(int32_t context) = 0;
    virtual void releaseWork() = 0;
    // Asks a running doWork to stop early (jobs poll a flag of their own); may come from any
    // thread, also before doWork starts.
    virtual void cancelWork() {}

protected:
    ~FWorkClass() = default;
};
