#include "studio/engine/zykpreloadthread.h"

#include <algorithm>
#include <cmath>

#include "foundation/object/cmclassinfo.h"
#include "foundation/thread/fthreadbarrier.h"
#include "foundation/thread/fthreadsemaphore.h"
#include "platform/clock.h"
#include "platform/thread.h"
#include "studio/engine/zykrecorder.h"
#include "studio/engine/zyktimebuffer.h"

CM_REGISTER_ABSTRACT_CLASS(ZykPreloadTask, 1)

namespace {

constexpr int64_t kPreroll = 2048;
constexpr int64_t kStepFrames = 8192;
constexpr int64_t kRecordingPassLimitNs = 500000000;

} // namespace

class ZYKPreloadThread::Runner : public Orvantide::FThread {
public:
    explicit Runner(ZYKPreloadThread& owner) : m_owner(owner) {}
    ~Runner() override
    {
        requestStop();
        (void)waitForEnd(-1);
    }
    const char* getName() const override { return "ZYK Preloader"; }
    int32_t run() override
    {
        m_owner.threadBody(*this);
        return 0;
    }

private:
    ZYKPreloadThread& m_owner;
};

class ZYKPreloadThread::Loader : public Orvantide::FThread {
public:
    explicit Loader(ZYKPreloadThread& owner) : m_owner(owner) {}
    ~Loader() override { (void)waitForEnd(-1); }
    const char* getName() const override { return "ZYK Loader"; }
    int32_t run() override
    {
        m_owner.loaderBody(*this);
        return 0;
    }

private:
    ZYKPreloadThread& m_owner;
};

ZykPreloadTask::ZykPreloadTask(ZYKPreloadThread* preload, ZYKTimeBuffer* buffer, int64_t position, bool scrubbing,
                               bool backward)
    : m_preload(preload), m_buffer(buffer), m_position(position), m_scrubbing(scrubbing), m_backward(backward)
{
    int64_t start = 0, end = 0, heldStart = 0, heldEnd = 0;
    m_preload->preloadRange(buffer, position, scrubbing, backward, start, end);
    buffer->getRange(heldStart, heldEnd);
    int64_t size = end - start;
    if (heldStart != heldEnd && heldEnd >= start && end >= heldStart) {
        const int64_t atEnd = heldEnd < end ? end - heldEnd : 0;
        const int64_t atStart = heldStart - start;
        size = std::max(atEnd, atStart);
    }
    m_size = size < ZYKPreloadThread::kMinLoad ? 0 : static_cast<int32_t>(std::min<int64_t>(size, INT32_MAX));
}

int32_t ZykPreloadTask::compare(const CmObject* other) const
{
    const auto* task = dynamic_cast<const ZykPreloadTask*>(other);
    if (!task)
        return 1;
    return m_size < task->m_size ? -1 : (m_size > task->m_size ? 1 : 0);
}

void ZykPreloadTask::run()
{
    int64_t start = 0, end = 0, heldStart = 0, heldEnd = 0;
    m_preload->preloadRange(m_buffer, m_position, m_scrubbing, m_backward, start, end);
    m_buffer->getRange(heldStart, heldEnd);
    const double rate = m_preload->m_rate;
    const int64_t chunk = static_cast<int32_t>(rate * 1.3);
    const int64_t half = m_preload->m_frames / 2;

    if (heldStart == heldEnd || heldEnd < start || end < heldStart) {
        const double catchUp = m_preload->m_catchUp.load();
        if (m_preload->m_host->isTransportRunning() && catchUp > 0.0) {
            const auto ahead = static_cast<int64_t>(rate * catchUp);
            start += ahead;
            end += ahead;
        }
        (void)m_buffer->fill(start, std::min(start + chunk, end));
        m_preload->reportLoad(end - start, true);
        return;
    }
    int64_t missing = 0;
    bool filled = false;
    if (end > heldEnd) {
        missing = end - heldEnd;
        if (missing > ZYKPreloadThread::kMinLoad) {
            (void)m_buffer->fill(heldEnd, std::min(heldEnd + (missing > half ? chunk : kStepFrames), end));
            filled = true;
        }
    }
    if (!filled && heldStart > start) {
        missing = heldStart - start;
        if (missing > ZYKPreloadThread::kMinLoad)
            (void)m_buffer->fill(std::max(heldStart - (missing > half ? chunk : kStepFrames), start), heldStart);
    }
    m_preload->reportLoad(missing, false);
}

ZYKPreloadThread::ZYKPreloadThread(IZykPreloadHost* host, const platform::Clock* clock)
    : m_host(host), m_clock(clock ? clock : &platform::systemClock())
{
}

ZYKPreloadThread::~ZYKPreloadThread()
{
    if (m_runner) {
        m_runner->requestStop();
        (void)m_runner->waitForEnd(-1);
        m_runner.reset();
    }
    stopLoaders();
}

bool ZYKPreloadThread::isRunning() const
{
    return m_runner && m_runner->isRunning();
}

bool ZYKPreloadThread::startPreload(ZYKRecorder* recorder)
{
    if (m_runner)
        return false;
    m_recorder = recorder;
    startLoaders();
    m_runner = std::make_unique<Runner>(*this);
    (void)m_runner->setPriority(2);
    if (!m_runner->start("Preload Thread")) {
        m_runner.reset();
        stopLoaders();
        return false;
    }
    if (m_host && recorder)
        m_host->addRecordListener(recorder);
    return true;
}

void ZYKPreloadThread::stopPreload(ZYKRecorder* recorder)
{
    // The preload thread goes first: a pass in progress ends with its loaders, which would otherwise
    // wait at the end barrier for a party that never comes.
    if (m_runner) {
        m_runner->requestStop();
        if (m_runner->waitForEnd(2000))
            m_runner.reset();
    }
    stopLoaders();
    if (m_host && recorder)
        m_host->removeRecordListener(recorder);
}

void ZYKPreloadThread::startLoaders()
{
    if (!m_loaders.empty())
        stopLoaders();
    // The barriers count the loaders that really started, so a refused thread leaves no place open.
    m_loaderGo = std::make_unique<FThreadSemaphore>(0);
    for (int32_t i = 0; i < kLoaderCount; ++i) {
        auto loader = std::make_unique<Loader>(*this);
        (void)loader->setPriority(2);
        if (loader->start("Zyk Loader"))
            m_loaders.push_back(std::move(loader));
    }
    const auto parties = static_cast<int32_t>(m_loaders.size()) + 1;
    m_startBarrier = std::make_unique<FThreadBarrier>(parties);
    m_endBarrier = std::make_unique<FThreadBarrier>(parties);
    if (!m_loaders.empty())
        (void)m_loaderGo->release(static_cast<int32_t>(m_loaders.size()));
}

void ZYKPreloadThread::stopLoaders()
{
    if (m_loaders.empty())
        return;
    for (auto& loader : m_loaders)
        loader->requestStop();
    (void)m_startBarrier->wait();
    for (auto& loader : m_loaders)
        (void)loader->waitForEnd(2000);
    m_loaders.clear();
    m_startBarrier.reset();
    m_endBarrier.reset();
    m_loaderGo.reset();
}

void ZYKPreloadThread::loaderBody(Loader& loader)
{
    (void)m_loaderGo->wait(-1);
    while (!loader.isStopRequested()) {
        (void)m_startBarrier->wait();
        if (loader.isStopRequested())
            return;
        while (!loader.isStopRequested()) {
            ZykPreloadTask* task = nextTask();
            if (!task)
                break;
            task->run();
        }
        (void)m_endBarrier->wait();
    }
}

void ZYKPreloadThread::threadBody(Runner& runner)
{
    bool backward = false;
    bool haveScrub = false;
    int64_t lastScrub = 0;
    while (!runner.isStopRequested()) {
        const int32_t mode = m_host->getPreloadMode();
        if (mode == IZykPreloadHost::kPlaying) {
            runPass(-1, kPlay, false);
            haveScrub = false;
        } else if (mode == IZykPreloadHost::kScrubbing) {
            int64_t position = 0;
            if (!m_host->getScrubPosition(position)) {
                platform::sleepMilliseconds(1);
                continue;
            }
            if (haveScrub && position != lastScrub)
                backward = position < lastScrub;
            runPass(position, kScrub, backward);
            lastScrub = position;
            haveScrub = true;
        } else {
            platform::sleepMilliseconds(30);
        }
    }
}

int64_t ZYKPreloadThread::passFrames() const
{
    const double seconds = m_recorder ? m_recorder->getBufferSeconds() : 2.0;
    return static_cast<int64_t>(seconds * m_host->getSampleRate());
}

void ZYKPreloadThread::preloadRange(ZYKTimeBuffer* buffer, int64_t position, bool scrubbing, bool backward,
                                    int64_t& start, int64_t& end)
{
    const int64_t offset = buffer->getPositionOffset();
    const int64_t p = scrubbing ? position : m_host->getEnginePosition();
    start = p + offset - kPreroll;
    end = start + m_frames;
    if (scrubbing && backward) {
        end = p + offset + kPreroll;
        start = std::max<int64_t>(end - m_frames, 0);
    }
}

std::vector<ZYKTimeBuffer*> ZYKPreloadThread::collectBuffers()
{
    std::vector<ZYKTimeBuffer*> buffers;
    for (int32_t i = 0; i < m_host->countPreloadChannels(); ++i)
        if (ZYKTimeBuffer* buffer = m_host->getChannelTimeBuffer(i))
            buffers.push_back(buffer);
    if (m_recorder)
        for (ZYKTimeBuffer* buffer : m_recorder->getTimeBuffers())
            buffers.push_back(buffer);
    return buffers;
}

ZykPreloadTask* ZYKPreloadThread::nextTask()
{
    if (isPaused() || m_aborted.load())
        return nullptr;
    if (m_recordingPass && m_clock->nanoseconds() - m_recordingSince > kRecordingPassLimitNs) {
        m_aborted.store(true);
        return nullptr;
    }
    const int32_t index = m_workIndex.fetch_add(1);
    return index < static_cast<int32_t>(m_work.size()) ? m_work[static_cast<size_t>(index)].get() : nullptr;
}

void ZYKPreloadThread::reportLoad(int64_t load, bool behind)
{
    FScopedLock guard(&m_meterLock);
    if (m_passOverload) {
        m_overloaded.store(true);
    } else if (behind) {
        m_passOverload = true;
        m_passLoad = 1.0f;
        m_overloaded.store(true);
    } else {
        const double d = static_cast<double>(static_cast<int32_t>(m_frames) - 6144);
        const double e = d * 0.75;
        double v = e != 0.0 ? (static_cast<double>(load) - (d - e) * 0.5) / e : 0.0;
        v = std::clamp(v, 0.0, 1.0);
        m_passLoad = std::max(m_passLoad, static_cast<float>(v));
    }
    m_diskLoad.store(std::max(m_diskLoad.load(), m_passLoad));
}

void ZYKPreloadThread::runTasks()
{
    const bool shared = !m_loaders.empty();
    if (shared)
        (void)m_startBarrier->wait();
    while (ZykPreloadTask* task = nextTask())
        task->run();
    if (shared)
        (void)m_endBarrier->wait();
}

void ZYKPreloadThread::runPass(int64_t position, int32_t kind, bool backward)
{
    if (!m_host || !m_host->hasProcessRoot())
        return;
    const double rate = m_host->getSampleRate();
    if (position < 0)
        position = m_host->getEnginePosition();
    if (rate > 0.0)
        m_host->notePreloadPosition(static_cast<double>(position) / rate);
    const bool locate = kind == kLocate;
    if (!locate && (isPaused() || m_aborted.load())) {
        platform::sleepMilliseconds(50);
        return;
    }
    int32_t sleepMs = 0;
    {
        FScopedLock guard(&m_lock);
        // A pauser counts first and then waits for this lock: either it is seen here, or it waits
        // until this pass has ended.
        if (!locate && isPaused())
            sleepMs = 50;
        else
            sleepMs = passLocked(position, kind, backward);
    }
    if (sleepMs > 0)
        platform::sleepMilliseconds(sleepMs);
}

int32_t ZYKPreloadThread::passLocked(int64_t position, int32_t kind, bool backward)
{
    const bool locate = kind == kLocate;
    m_rate = m_host->getSampleRate();
    m_frames = passFrames();

    bool recording = false;
    if (kind == kPlay)
        for (int32_t i = 0; i < m_host->countPreloadChannels(); ++i)
            if (m_host->writeRecordedAudio(i))
                recording = true;
    if (m_host->writePreviewRecording())
        recording = true;
    if (!locate) {
        if (isPaused())
            return 0;
        m_host->topUpPreview();
    }
    m_recordingPass = recording;
    if (recording)
        m_recordingSince = m_clock->nanoseconds();

    std::vector<Orvantide::IPtr<ZykPreloadTask>> made;
    int32_t smallest = INT32_MAX, largest = 0;
    const int32_t wantedMode = kind == kPlay ? IZykPreloadHost::kPlaying : IZykPreloadHost::kScrubbing;
    for (ZYKTimeBuffer* buffer : collectBuffers()) {
        if (!locate && (isPaused() || m_aborted.load() || m_host->getPreloadMode() != wantedMode))
            break;
        if (buffer->getChannels() < 1)
            continue;
        if (locate) {
            const int64_t start = position + buffer->getPositionOffset();
            const int64_t end = start + m_frames;
            int64_t heldStart = 0, heldEnd = 0;
            buffer->getRange(heldStart, heldEnd);
            if (heldStart == heldEnd || heldEnd < start || end < heldStart) {
                (void)buffer->fill(start, end);
            } else {
                if (end > heldEnd)
                    (void)buffer->fill(heldEnd, end);
                if (start < heldStart)
                    (void)buffer->fill(start, heldStart);
            }
            continue;
        }
        int64_t start = 0, end = 0;
        preloadRange(buffer, position, kind == kScrub, backward, start, end);
        if (ZykDropTask::pendingDropOuts() > 0 || !buffer->reloadIfStale(start, end)) {
            auto task = Orvantide::IPtr<ZykPreloadTask>::adopt(
                new ZykPreloadTask(this, buffer, position, kind == kScrub, backward));
            if (task->getSize() > 0) {
                smallest = std::min(smallest, task->getSize());
                largest = std::max(largest, task->getSize());
                made.push_back(task);
            }
        }
    }

    int64_t taskNs = 0;
    if (!locate) {
        {
            FScopedLock meter(&m_meterLock);
            m_passLoad = 0.0f;
            m_passOverload = false;
        }
        if (!made.empty()) {
            const bool spread = largest - smallest > kSpread;
            for (auto& task : made)
                if (!spread || task->getSize() >= largest - kSpread)
                    m_work.push_back(task);
            std::stable_sort(m_work.begin(), m_work.end(),
                             [](const auto& a, const auto& b) { return a->getSize() < b->getSize(); });
            const int64_t began = m_clock->nanoseconds();
            m_workIndex.store(0);
            runTasks();
            taskNs = m_clock->nanoseconds() - began;
            const double seconds = static_cast<double>(taskNs) / 1e9;
            m_catchUp.store(m_host->isTransportRunning() && seconds > 1.0 ? std::min(seconds, 2.5) : 0.0);
            m_work.clear();
            m_aborted.store(false);
        }
    }
    {
        FScopedLock meter(&m_meterLock);
        m_diskLoad.store(m_passLoad);
        m_overloaded.store(m_passOverload);
    }
    m_recordingPass = false;
    if (isPaused() || m_aborted.load())
        return 0;
    return recording || taskNs > 9000000 ? 4 : 10;
}

bool ZYKPreloadThread::preloadAt(int64_t position)
{
    const int64_t began = platform::monotonicNanoseconds();
    while (isPaused()) {
        if (platform::monotonicNanoseconds() - began > int64_t(kStartLimitMs) * 1000000)
            return false;
        platform::sleepMilliseconds(1);
    }
    runPass(position, kLocate, false);
    return true;
}

bool ZYKPreloadThread::prepareStart(double seconds)
{
    if (!m_host)
        return false;
    const double rate = m_host->getSampleRate();
    if (m_host->getPreloadMode() == IZykPreloadHost::kStopped)
        return preloadAt(static_cast<int64_t>(seconds * rate));
    if (rate <= 0.0)
        return false;
    const int64_t began = platform::monotonicNanoseconds();
    for (;;) {
        int64_t heldUpTo = INT64_MAX;
        for (int32_t i = 0; i < m_host->countPreloadChannels(); ++i) {
            ZYKTimeBuffer* buffer = m_host->getChannelTimeBuffer(i);
            if (!buffer || !m_host->isWaitedFor(i))
                continue;
            int64_t start = 0, end = 0;
            buffer->getRange(start, end);
            heldUpTo = std::min(heldUpTo, end);
        }
        if (heldUpTo == INT64_MAX || static_cast<double>(heldUpTo) / rate >= seconds)
            return true;
        if (platform::monotonicNanoseconds() - began >= int64_t(kStartLimitMs) * 1000000)
            return false;
        platform::sleepMilliseconds(1);
    }
}

void ZYKPreloadThread::pausePreload(bool on)
{
    if (on) {
        m_pauseCount.fetch_add(1);
        // Waits for a running pass; the next one sees the count and does not start.
        m_lock.lock();
        (void)m_lock.unlock();
        return;
    }
    int32_t count = m_pauseCount.load();
    while (count > 0 && !m_pauseCount.compare_exchange_weak(count, count - 1)) {
    }
}
