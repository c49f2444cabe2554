#pragma once

#include <atomic>
#include <cstdint>

#include "foundation/object/cmobject.h"
#include "foundation/thread/fworkclass.h"
#include "foundation/thread/fworkerthread.h"
#include "project/audiofiles/paudioimage.h"

// One background job for an image: build, compute, compute and save, or save its peak
// data. Holds a reference to the image until it is released. Interrupted for a recording, it is put
// back at the front of the queue and starts afresh when it runs again.
class PAudioImageWorker final : public FWorkClass {
public:
    PAudioImageWorker(PAudioImage* image, PAudioImage::Work kind);

    void doWork(int32_t context) override;
    // Released exactly once by the worker: clears the image's building flag unless the image has
    // been handed a newer job since.
    void releaseWork() override;
    // The interruption of a recording: stop now, run again later.
    void cancelWork() override;
    // Stop for good: the job does nothing more.
    void requestStop();

    PAudioImage* getImage() const { return m_image.get(); }
    PAudioImage::Work getKind() const { return m_kind; }
    bool isStopRequested() const { return m_stop.load(std::memory_order_acquire); }

private:
    ~PAudioImageWorker() = default;

    Orvantide::IPtr<PAudioImage> m_image;
    PAudioImage::Work m_kind;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_requeue{false};
    std::atomic<bool> m_dropped{false};
};

// The one worker thread of waveform images ("Worker Thread"), made on the first image job. It
// follows the transport: while the transport records it pauses, and the running job is stopped and
// put back to run again afterwards (save jobs are dropped instead); the transport going away ends it.
//
// Threads: jobs are queued from the thread that delivers posted messages; transport notices come on
// the thread that delivers deferred changes. Cancelling waits, in 50 ms steps and without the queue's
// lock, for the running job.
class PImageWorkerThread : public FWorkerThread, public CmObject {
    CM_DECLARE_CLASS(PImageWorkerThread, CmObject)
public:
    // The instance, made (following the global transport) when asked and none exists.
    static PImageWorkerThread* instance(bool create);
    // Ends the thread (waiting for its running job, releasing the others) and forgets the instance.
    static void shutdown();

    bool queueWork(PAudioImageWorker* job);
    // Stops the image's running job and waits for it, or else removes its first queued job.
    void cancelWork(PAudioImage* image);
    // Transport notices.
    void update(CmObject* sender, int32_t message) override;

    PAudioImageWorker* getRunningJob() const { return m_running.load(std::memory_order_acquire); }
    int32_t countQueuedJobs() const;

    // Never destroyed through its count.
    int32_t addReference() override { return 1; }
    int32_t releaseReference() override { return 1; }

private:
    friend class PAudioImageWorker;
    PImageWorkerThread();
    ~PImageWorkerThread() override;

    void followTransport(CmObject* transport);
    void waitWhileRunning(const PAudioImageWorker* job) const;
    void setRunning(PAudioImageWorker* job) { m_running.store(job, std::memory_order_release); }

    CmObject* m_transport = nullptr; // a dependent of it while set
    std::atomic<PAudioImageWorker*> m_running{nullptr};
    mutable FLock m_lock; // the queued jobs of this list
    std::vector<PAudioImageWorker*> m_queued;
};
