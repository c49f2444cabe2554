#include "project/audiofiles/paudioimageworker.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "foundation/message/fdependencies.h"
#include "foundation/object/cmclassinfo.h"
#include "project/audiofiles/audioimage.h"
#include "transport/time/tgtransport.h"

CM_REGISTER_ABSTRACT_CLASS(PImageWorkerThread, 0)

namespace {

std::atomic<PImageWorkerThread*> s_imageWorker{nullptr};
// Makes and ends the instance; never held while a job runs or a transport notice is handled.
std::mutex s_imageWorkerGuard;
constexpr auto kCancelStep = std::chrono::milliseconds(50);
constexpr int32_t kTransportGone = 2;

} // namespace

// ---------------------------------------------------------------------------------------------- job

PAudioImageWorker::PAudioImageWorker(PAudioImage* image, PAudioImage::Work kind)
    : m_image(Orvantide::IPtr<PAudioImage>::share(image)), m_kind(kind)
{
    if (image)
        image->m_jobCount.fetch_add(1, std::memory_order_acq_rel);
}

void PAudioImageWorker::cancelWork()
{
    // Order matters: a job that sees the stop must also see that it runs again.
    m_requeue.store(true, std::memory_order_release);
    m_stop.store(true, std::memory_order_release);
}

void PAudioImageWorker::requestStop()
{
    m_dropped.store(true, std::memory_order_release);
    m_stop.store(true, std::memory_order_release);
}

void PAudioImageWorker::doWork(int32_t context)
{
    (void)context;
    PImageWorkerThread* worker = PImageWorkerThread::instance(false);
    if (worker) {
        FScopedLock guard(&worker->m_lock);
        auto& queued = worker->m_queued;
        queued.erase(std::remove(queued.begin(), queued.end(), this), queued.end());
        worker->setRunning(this);
    }
    // Run again after an interruption: from the start, with a fresh stop flag.
    if (m_requeue.exchange(false, std::memory_order_acq_rel) && !m_dropped.load(std::memory_order_acquire))
        m_stop.store(false, std::memory_order_release);

    PAudioImage* image = m_image.get();
    if (image && !image->isDetached() && image->m_data && !m_stop.load(std::memory_order_acquire)) {
        AudioImage& data = *image->m_data;
        if (m_kind != PAudioImage::Work::kSave)
            image->setFlag(PAudioImage::kBuilding, true);
        const bool failedBefore = image->hasBuildFailed();
        bool ok = false;
        switch (m_kind) {
        case PAudioImage::Work::kEnsure:
            ok = data.ensurePeaks(false, &m_stop);
            break;
        case PAudioImage::Work::kCompute:
            ok = data.computePeaks(false, 0, 0, &m_stop, nullptr);
            break;
        case PAudioImage::Work::kComputeAndSave:
            ok = data.computePeaks(false, 0, 0, &m_stop, nullptr);
            if (ok && !m_stop.load(std::memory_order_acquire))
                ok = data.writePeakFile(true);
            break;
        case PAudioImage::Work::kSave:
            ok = data.writePeakFile(true);
            break;
        }
        if (m_kind != PAudioImage::Work::kSave) {
            const bool stopped = m_stop.load(std::memory_order_acquire);
            if (!ok && stopped && m_requeue.load(std::memory_order_acquire)) {
                // The requeued job starts afresh, so half-built peaks must not count as data; the
                // image stays building, so nobody asks for a second job meanwhile.
                data.reset(false);
            } else {
                image->setFlag(PAudioImage::kBuilding, false);
            }
            if (!stopped) {
                if (!ok)
                    image->m_buildFailed.store(true, std::memory_order_release);
                if (ok || image->hasBuildFailed() != failedBefore)
                    image->deferChanged(1);
            }
        }
    }
    if (worker)
        worker->setRunning(nullptr);
}

void PAudioImageWorker::releaseWork()
{
    if (PAudioImage* image = m_image.get())
        if (image->m_jobCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
            image->setFlag(PAudioImage::kBuilding, false);
    delete this;
}

// ---------------------------------------------------------------------------------------------- thread

PImageWorkerThread::PImageWorkerThread() : FWorkerThread("Worker Thread") {}

PImageWorkerThread::~PImageWorkerThread()
{
    if (FDependencies* dependencies = FDependencies::instance()) {
        (void)dependencies->removeDependent(nullptr, this);
        dependencies->dropDeferredChanges(this);
    }
}

PImageWorkerThread* PImageWorkerThread::instance(bool create)
{
    if (PImageWorkerThread* worker = s_imageWorker.load(std::memory_order_acquire); worker || !create)
        return worker;
    std::lock_guard guard(s_imageWorkerGuard);
    if (PImageWorkerThread* worker = s_imageWorker.load(std::memory_order_acquire))
        return worker;
    auto* worker = new PImageWorkerThread;
    worker->followTransport(TGTransport::instance());
    s_imageWorker.store(worker, std::memory_order_release);
    return worker;
}

void PImageWorkerThread::followTransport(CmObject* transport)
{
    m_transport = transport;
    if (!transport)
        return;
    transport->addDependent(this);
    if (auto* engine = castTo<TGTransport>(transport); engine && engine->isRecording())
        pauseWorker();
}

void PImageWorkerThread::shutdown()
{
    PImageWorkerThread* worker = nullptr;
    {
        std::lock_guard guard(s_imageWorkerGuard);
        worker = s_imageWorker.exchange(nullptr, std::memory_order_acq_rel);
    }
    if (!worker)
        return;
    if (worker->m_transport)
        worker->m_transport->removeDependent(worker);
    worker->m_transport = nullptr;
    // Jobs still queued are released unrun; their images lose the building flag with them.
    worker->resumeWorker();
    worker->stopWorker();
}

bool PImageWorkerThread::queueWork(PAudioImageWorker* job)
{
    {
        FScopedLock guard(&m_lock);
        m_queued.push_back(job);
    }
    if (addJob(job, 0))
        return true;
    FScopedLock guard(&m_lock);
    m_queued.erase(std::remove(m_queued.begin(), m_queued.end(), job), m_queued.end());
    return false;
}

int32_t PImageWorkerThread::countQueuedJobs() const
{
    FScopedLock guard(&m_lock);
    return static_cast<int32_t>(m_queued.size());
}

void PImageWorkerThread::waitWhileRunning(const PAudioImageWorker* job) const
{
    while (job && getRunningJob() == job)
        std::this_thread::sleep_for(kCancelStep);
}

void PImageWorkerThread::cancelWork(PAudioImage* image)
{
    PAudioImageWorker* running = nullptr;
    {
        FScopedLock guard(&m_lock);
        PAudioImageWorker* current = getRunningJob();
        if (current && current->getImage() == image) {
            current->requestStop();
            running = current;
        } else {
            // The worker releases a removed job when it reaches it; it does nothing then.
            auto it = std::find_if(m_queued.begin(), m_queued.end(),
                                   [image](PAudioImageWorker* job) { return job->getImage() == image; });
            if (it != m_queued.end()) {
                (*it)->requestStop();
                image->setFlag(PAudioImage::kBuilding, false);
                m_queued.erase(it);
            }
        }
    }
    waitWhileRunning(running);
}

void PImageWorkerThread::update(CmObject* sender, int32_t message)
{
    if (!sender || sender != m_transport)
        return;
    if (message == kTransportGone) {
        shutdown();
        return;
    }
    auto* engine = castTo<TGTransport>(sender);
    if (!engine || !engine->isRecording()) {
        resumeWorker();
        return;
    }
    pauseWorker();
    PAudioImageWorker* running = nullptr;
    {
        FScopedLock guard(&m_lock);
        running = getRunningJob();
        // A save cannot be stopped half-way and is not repeated: it finishes while we wait.
        if (running && running->getKind() != PAudioImage::Work::kSave) {
            // Back at the front of the queue; it runs again from its start after the recording.
            m_queued.insert(m_queued.begin(), running);
            interruptCurrentJob(false);
        }
    }
    waitWhileRunning(running);
}
