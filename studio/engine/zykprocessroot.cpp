#include "studio/engine/zykprocessroot.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "foundation/object/cmclassinfo.h"
#include "foundation/startup/fpreinitializer.h"
#include "foundation/startup/fterminator.h"
#include "foundation/thread/fallocator.h"
#include "platform/clock.h"
#include "studio/engine/zykflushtozero.h"
#include "studio/engine/zykmpbarrierprocess.h"
#include "studio/engine/zykoperator.h"
#include "studio/engine/zykopwexiloutputbus.h"
#include "studio/engine/zykprefetchthread.h"
#include "studio/engine/zykprocessload.h"
#include "studio/engine/zykprocesstimer.h"
#include "studio/engine/zykprocessunit.h"

CM_REGISTER_CLASS(ZykProcessRoot, 1)

namespace {

Orvantide::IPtr<ZykProcessRoot>& zykProgramRoot()
{
    static Orvantide::IPtr<ZykProcessRoot> root;
    return root;
}

bool zykCreateProgramRoot()
{
    if (!zykProgramRoot())
        zykProgramRoot() = Orvantide::IPtr<ZykProcessRoot>::adopt(new ZykProcessRoot);
    return true;
}

bool zykReleaseProgramRoot()
{
    zykProgramRoot() = nullptr;
    return true;
}

bool zykReleaseProcessTimer()
{
    // The timer itself lives on; what it holds of others (clients, sources) is let go.
    ZykProcessTimer::getInstance().reset();
    return true;
}

const FPreInitializer s_zykProcessRootStart(&zykCreateProgramRoot, "ZykProcessRoot", 0);
const FTerminator s_zykProcessRootStop(&zykReleaseProgramRoot, "ZykProcessRoot");
const FTerminator s_zykProcessTimerStop(&zykReleaseProcessTimer, "ZykProcessTimer");

} // namespace

ZykProcessRoot* ZykProcessRoot::getProgramRoot()
{
    return zykProgramRoot().get();
}

namespace {

// Large enough for every common driver block, so that growing is rare.
constexpr int32_t kInitialSharedFrames = 8192;
// A block beyond this is refused as a driver format: no driver delivers one, and the shared buffers
// would take it for good.
constexpr int32_t kMaxBlockSize = 1 << 20;

struct SharedBuffers {
    float* silent = nullptr;
    float* scratch = nullptr;
    float* work = nullptr;
    int32_t frames = 0;
    // Blocks handed out earlier stay alive: operators may still point at them until they prepare.
    std::vector<void*> retired;

    ~SharedBuffers()
    {
        for (void* block : retired)
            FAllocator::instance()->free(block);
        FAllocator::instance()->free(silent);
        FAllocator::instance()->free(scratch);
        FAllocator::instance()->free(work);
    }

    void reserve(int32_t wanted)
    {
        if (silent && wanted <= frames)
            return;
        const int32_t n = std::max({wanted, kInitialSharedFrames, frames * 2});
        const int64_t bytes = int64_t(n) * int64_t(sizeof(float));
        auto* s = static_cast<float*>(FAllocator::instance()->allocate(bytes));
        auto* c = static_cast<float*>(FAllocator::instance()->allocate(bytes));
        auto* w = static_cast<float*>(FAllocator::instance()->allocate(bytes));
        if (!s || !c || !w) {
            FAllocator::instance()->free(s);
            FAllocator::instance()->free(c);
            FAllocator::instance()->free(w);
            return;
        }
        std::memset(s, 0, static_cast<size_t>(bytes));
        std::memset(c, 0, static_cast<size_t>(bytes));
        std::memset(w, 0, static_cast<size_t>(bytes));
        if (silent) {
            retired.push_back(silent);
            retired.push_back(scratch);
            retired.push_back(work);
        }
        silent = s;
        scratch = c;
        work = w;
        frames = n;
    }
};

SharedBuffers& sharedBuffers()
{
    static SharedBuffers buffers;
    if (!buffers.silent)
        buffers.reserve(kInitialSharedFrames);
    return buffers;
}

} // namespace

float* ZykProcessRoot::silentBuffer()
{
    return sharedBuffers().silent;
}

float* ZykProcessRoot::scratchBuffer()
{
    return sharedBuffers().scratch;
}

float* ZykProcessRoot::workBuffer()
{
    return sharedBuffers().work;
}

void ZykProcessRoot::reserveSharedBuffers(int32_t frames)
{
    if (frames > 0 && frames <= kMaxBlockSize)
        sharedBuffers().reserve(frames);
}

int32_t ZykProcessRoot::sliceSizeFor(double rate, int32_t blockSize)
{
    const double fivems = std::floor(rate * 0.005);
    const int32_t limit = fivems > double(blockSize) ? blockSize : static_cast<int32_t>(fivems);
    return std::max(limit, 0) & ~3;
}

ZykProcessRoot::ZykProcessRoot() : ZykProcessNode("processing root") {}

ZykProcessRoot::~ZykProcessRoot()
{
    stopPrefetch();
    stopWorkers();
}

void ZykProcessRoot::setDriverFormat(double rate, int32_t blockSize)
{
    m_driverRate = rate;
    m_driverBlock = blockSize;
}

bool ZykProcessRoot::waitForBlockEnd()
{
    if (!m_inBlock.load())
        return true;
    const int64_t limit = platform::monotonicNanoseconds() + int64_t(m_stopWaitMs) * 1000000;
    while (m_inBlock.load()) {
        if (platform::monotonicNanoseconds() > limit) {
            m_stalls.fetch_add(1, std::memory_order_acq_rel);
            return false;
        }
        Orvantide::threadSleep(1);
    }
    return true;
}

void ZykProcessRoot::suspendEngine()
{
    if (m_suspendCount++ > 0)
        return;
    // seq_cst against the block's in-block flag: either the block sees the suspension or we see it.
    m_resumed.store(false);
    // A block that hangs keeps its units: they are not told to suspend under its feet.
    if (waitForBlockEnd())
        suspend();
}

void ZykProcessRoot::performPendingResumes()
{
    const int32_t n = m_pendingResumes;
    for (int32_t i = 0; i < n; ++i)
        (void)requestResume();
    m_pendingResumes -= n;
}

void ZykProcessRoot::deactivate()
{
    suspendEngine();
    ++m_configurationDepth;
    addPendingResume();
}

void ZykProcessRoot::activate()
{
    suspendEngine();
    --m_configurationDepth;
    if (m_configurationDepth > 0) {
        addPendingResume();
        return;
    }
    m_configurationDepth = 0;
    ++m_configurations;
    if (m_driverRate > 0.0 && std::isfinite(m_driverRate) && m_driverBlock >= 1 && m_driverBlock <= kMaxBlockSize) {
        reserveSharedBuffers(m_driverBlock);
        setSampleRate(m_driverRate);
        setBlockSize(m_driverBlock, sliceSizeFor(m_driverRate, m_driverBlock));
        ZykProcessTimer::getInstance().setSampleRate(m_driverRate);
        m_clockBlock.store(m_driverBlock, std::memory_order_release);
    }
    m_rebuildPending = true;
    addPendingResume();
}

void ZykProcessRoot::buildProcessList()
{
    std::vector<ZykProcessUnit*> list;
    list.reserve(static_cast<size_t>(getChildCount()));
    for (int32_t i = 0; i < getChildCount(); ++i) {
        ZykProcessNode* child = getChild(i);
        if (!child->isA(ZykProcessUnit::kClassName))
            continue;
        auto* unit = static_cast<ZykProcessUnit*>(child);
        if (unit->getDestinationCount() == 0)
            unit->collectInto(list);
    }
    m_mp.units = std::move(list);
}

Orvantide::tresult ZykProcessRoot::queryInterface(const Orvantide::TUID iid, void** obj)
{
    if (obj && Orvantide::sameIid(iid, Orvantide::Wexil::IProcessor::iid)) {
        addRef();
        *obj = static_cast<Orvantide::Wexil::IProcessor*>(this);
        return Orvantide::kResultOk;
    }
    return CmObject::queryInterface(iid, obj);
}

void ZykProcessRoot::silenceOutputs()
{
    for (ZykProcessNode* unit : m_children)
        for (int32_t i = 0; i < unit->getChildCount(); ++i)
            if (ZykProcessNode* op = unit->getChild(i); op->isA(ZykOpWexilOutputBus::kClassName))
                static_cast<ZykOpWexilOutputBus*>(op)->clearOutputs();
}

Orvantide::tresult ZykProcessRoot::processBlock(int64_t systemNanoseconds, int64_t samplePosition, int32_t)
{
    if (m_offline)
        return Orvantide::kResultOk;
    ZykProcessTimer::getInstance().update(systemNanoseconds, samplePosition, m_clockBlock.load(std::memory_order_acquire));
    m_inBlock.store(true);
    const bool skip = m_deviceReset.load(std::memory_order_acquire) || !isResumed() || !m_processing ||
                      m_driverStopped.load(std::memory_order_acquire);
    if (skip) {
        if (isResumed())
            silenceOutputs();
        m_inBlock.store(false);
        return Orvantide::kResultOk;
    }
    m_inBlock.store(false);
    if (m_contextProvider.updateContext(getEnginePosition(), systemNanoseconds, hasValidTime()))
        m_context = m_contextProvider.getContext();
    // Nothing may leave the driver's thread by an exception; the host would lose its thread.
    try {
        (void)driverCallback();
    } catch (...) {
    }
    return Orvantide::kResultOk;
}

bool ZykProcessRoot::requestResume()
{
    if (m_suspendCount == 0)
        return isResumed();
    if (--m_suspendCount > 0)
        return true;
    if (!(m_driverRate > 0.0) || !std::isfinite(m_driverRate) || m_driverBlock < 1 ||
        m_driverBlock > kMaxBlockSize)
        return false;
    // A block that outlived the stop wait must leave before the units prepare again.
    if (!waitForBlockEnd()) {
        ++m_suspendCount;
        return false;
    }
    reserveSharedBuffers(m_driverBlock);
    setSampleRate(m_driverRate);
    setBlockSize(m_driverBlock, sliceSizeFor(m_driverRate, m_driverBlock));
    ZykProcessTimer::getInstance().setSampleRate(m_driverRate);
    m_clockBlock.store(m_driverBlock, std::memory_order_release);
    // Whatever wrote into the silent buffer by mistake is undone here, before anyone reads it again.
    std::memset(silentBuffer(), 0, static_cast<size_t>(m_driverBlock) * sizeof(float));
    // This resume is the rebuild that was asked for; a unit whose latency moves while it prepares
    // asks for the next one.
    m_rebuildPending = false;
    m_resuming = true;
    resume();
    m_resuming = false;
    m_firstBlockPending = m_processing;
    m_driverStopped.store(false, std::memory_order_release);
    m_resumed.store(true, std::memory_order_release);
    return true;
}

bool ZykProcessRoot::setUnitList(const std::vector<ZykProcessUnit*>& units)
{
    if (!waitForBlockEnd())
        return false;
    for (int32_t i = getChildCount() - 1; i >= 0; --i) {
        ZykProcessNode* child = getChild(i);
        if (std::find(units.begin(), units.end(), child) == units.end())
            removeChild(child);
    }
    for (ZykProcessUnit* unit : units)
        addChild(unit);
    m_mp.units = units;
    return true;
}

bool ZykProcessRoot::setProcessing(bool on)
{
    if (on == m_processing)
        return true;
    if (on) {
        m_processing = true;
        m_driverStopped.store(false, std::memory_order_release);
        m_stopPending.store(false, std::memory_order_release);
        start();
        settleUnits();
        m_firstBlockPending = true;
        startPrefetch();
    } else {
        m_stopConfirmed.store(false, std::memory_order_release);
        m_stopPending.store(true, std::memory_order_release);
        if (m_driverRunning.load(std::memory_order_acquire) && isResumed()) {
            // The driver's next block fades out; stopping before it played would cut the sound.
            const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_stopWaitMs);
            while (!m_stopConfirmed.load(std::memory_order_acquire) && std::chrono::steady_clock::now() < limit)
                Orvantide::threadSleep(1);
            // A block still running (or a driver that went quiet without saying so): the stop stays
            // requested and nothing below the root is stopped under a block that may still use it.
            if (!m_stopConfirmed.load(std::memory_order_acquire) && m_inBlock.load()) {
                m_stalls.fetch_add(1, std::memory_order_acq_rel);
                return false;
            }
        }
        stopPrefetch();
        stop();
        settleUnits();
        m_processing = false;
        m_stopPending.store(false, std::memory_order_release);
    }
    return true;
}

void ZykProcessRoot::settleUnits()
{
    for (int32_t i = 0; i < getChildCount(); ++i)
        if (getChild(i)->isA(ZykProcessUnit::kClassName))
            static_cast<ZykProcessUnit*>(getChild(i))->isSettled();
}

bool ZykProcessRoot::notePreloadPosition(double seconds)
{
    if (!std::isfinite(seconds))
        return false;
    const bool changed = m_projectChanged.exchange(false, std::memory_order_acq_rel);
    if (!changed && std::fabs(seconds - m_preloadSeconds) <= kMaterialMoveSeconds)
        return false;
    m_preloadSeconds = seconds;
    m_materialStart.store(seconds - kMaterialWindowSeconds, std::memory_order_release);
    m_materialEnd.store(seconds + kMaterialWindowSeconds, std::memory_order_release);
    return true;
}

bool ZykProcessRoot::driverCallback()
{
    m_inBlock.store(true);
    struct InBlock {
        std::atomic<bool>& flag;
        ~InBlock() { flag.store(false); }
    } inBlock{m_inBlock};
    if (!isResumed())
        return false;
    ZykFlushToZero flushToZero;
    const platform::Clock& clock = m_loadClock ? *m_loadClock : platform::systemClock();
    const int64_t started = clock.nanoseconds();
    bool stopping = false;
    if (m_firstBlockPending) {
        m_firstBlockPending = false;
        firstBlock();
    } else if (m_stopPending.exchange(false, std::memory_order_acq_rel)) {
        lastBlock();
        stopping = true;
    }
    const bool processed = process();
    if (m_sampleRate > 0.0)
        ZykProcessLoad::instance().noteBlock(clock.nanoseconds() - started,
                                             static_cast<int64_t>(double(m_blockSize) * 1e9 / m_sampleRate));
    if (stopping) {
        m_driverStopped.store(true, std::memory_order_release);
        m_stopConfirmed.store(true, std::memory_order_release);
    }
    return processed;
}

void ZykProcessRoot::runUnits()
{
    if (!m_workers.empty()) {
        m_mp.nextUnit.store(0, std::memory_order_release);
        m_mp.pendingWorkers.store(getWorkerCount(), std::memory_order_release);
        m_mp.generation.fetch_add(1, std::memory_order_seq_cst);
        for (const auto& worker : m_workers)
            worker->release();
        m_mp.takeUnits(0);
        m_mp.waitForWorkers();
        // The last worker released the semaphore just before it went idle; wait for the others'
        // idle flags too, but never long.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(20);
        for (;;) {
            bool allIdle = true;
            for (const auto& worker : m_workers)
                allIdle = allIdle && worker->isIdle();
            if (allIdle || std::chrono::steady_clock::now() > limit)
                break;
            Orvantide::threadSleep(0);
        }
        return;
    }
    for (ZykProcessUnit* unit : m_mp.units) {
        if (unit->isTerminatorBarrier())
            break;
        // Alone, the block thread would wait at a barrier for threads that do not exist.
        if (unit->isBarrier())
            continue;
        if (unit->runsInBlock()) {
            // Running first, then the edit request: an edit bracket that set its request before
            // this saw it, and one that set it after sees the unit running and waits.
            unit->markRunning(true);
            if (unit->isEditRequested()) {
                unit->markRunning(false);
                continue;
            }
            unit->setRunningThread(0);
            unit->process();
            unit->markRunning(false);
        }
    }
}

bool ZykProcessRoot::process()
{
    if (!isResumed() || m_blockSize < 1)
        return false;
    // Rendering offline runs on the root's own clock: the driver's clock and receivers stay out.
    // The units read the running position of the block they process; the clock moves it on after.
    if (!m_offline)
        ZykProcessTimer::getInstance().placeBlock();
    runUnits();
    if (!m_offline)
        ZykProcessTimer::getInstance().clockBlock(m_sampleCounter.load(std::memory_order_acquire), m_blockSize);
    m_samplePosition.fetch_add(m_blockSize, std::memory_order_acq_rel);
    m_sampleCounter.fetch_add(m_blockSize, std::memory_order_acq_rel);
    if (m_prefetch && m_prefetch->isIdle())
        m_prefetch->wake();
    return true;
}

void ZykProcessRoot::setOffline(bool offline)
{
    suspendEngine();
    m_offline = offline;
    setProcessMode(offline ? 2 : 0);
    (void)requestResume();
}

bool ZykProcessRoot::processOneBlock()
{
    m_inBlock.store(true);
    struct InBlock {
        std::atomic<bool>& flag;
        ~InBlock() { flag.store(false); }
    } inBlock{m_inBlock};
    if (!isResumed())
        return false;
    ZykFlushToZero flushToZero;
    return process();
}

void ZykProcessRoot::requestRebuild()
{
    m_rebuildPending = true;
    if (isSuspended() || m_resuming)
        return;
    suspendEngine();
    (void)requestResume();
}

int64_t ZykProcessRoot::getPosition() const
{
    const ZykProcessTimer& timer = ZykProcessTimer::getInstance();
    if (m_offline || !timer.isRunning())
        return getSamplePosition();
    return timer.isPositionValid() ? timer.getRunningPosition() : timer.getStartPosition();
}

void ZykProcessRoot::contextAt(ZykProcessContext& out, double seconds) const
{
    out = m_context;
    out.advance(seconds);
}

int64_t ZykProcessRoot::getEnginePosition() const
{
    if (m_offline)
        return getSamplePosition();
    const ZykProcessTimer& timer = ZykProcessTimer::getInstance();
    return timer.isReferenceSet() ? timer.getEngineTime() : timer.getReferenceEngineTime();
}

int64_t ZykProcessRoot::getCurrentEnginePosition() const
{
    return m_offline ? getSamplePosition() : ZykProcessTimer::getInstance().getEngineTime();
}

bool ZykProcessRoot::hasValidTime() const
{
    return m_offline || ZykProcessTimer::getInstance().isSynchronised();
}

int64_t ZykProcessRoot::getRunningPosition() const
{
    return ZykProcessTimer::getInstance().getRunningPosition();
}

bool ZykProcessRoot::isPositionValid() const
{
    // A block that placed the position just as the transport stopped leaves it marked valid.
    const ZykProcessTimer& timer = ZykProcessTimer::getInstance();
    return m_offline || (timer.isRunning() && timer.isPositionValid());
}

bool ZykProcessRoot::isPlaying() const
{
    return m_offline || ZykProcessTimer::getInstance().isRunning();
}

int64_t ZykProcessRoot::getBlockPosition(const ZykOperator* op) const
{
    if (op && op->usesRootOffset())
        return m_prefetchBlock.load(std::memory_order_acquire);
    return getSampleCounter();
}

void ZykProcessRoot::publishPrefetch(int64_t position, int64_t lead)
{
    m_prefetchPosition.store(position, std::memory_order_release);
    m_offset.store(lead, std::memory_order_release);
}

ZykAudioProcessThread* ZykProcessRoot::getWorker(int32_t index) const
{
    if (index < 0 || index >= getWorkerCount())
        return nullptr;
    return m_workers[static_cast<size_t>(index)].get();
}

int32_t ZykProcessRoot::setWorkerCount(int32_t workers)
{
    workers = std::clamp(workers, 0, kMaxWorkers);
    if (workers == getWorkerCount())
        return workers;
    stopWorkers();
    if (workers == 0)
        return 0;
    for (int32_t i = 0; i < workers; ++i) {
        auto worker = std::make_unique<ZykAudioProcessThread>(m_mp, i + 1);
        char name[32];
        std::snprintf(name, sizeof name, "ZykAudioProcessThread%d", static_cast<int>(i));
        if (!worker->start(name))
            break;
        // The loop must be in place before the first block counts on it.
        for (int32_t step = 0; step < 100 && !worker->isLoopRunning(); ++step)
            Orvantide::threadSleep(20);
        m_workers.push_back(std::move(worker));
    }
    // Only the workers that did start take part: the pending count never waits for one that never came.
    return getWorkerCount();
}

void ZykProcessRoot::stopWorkers()
{
    if (m_workers.empty())
        return;
    for (const auto& worker : m_workers)
        worker->quit();
    m_mp.generation.fetch_add(1, std::memory_order_seq_cst);
    for (const auto& worker : m_workers)
        worker->release();
    for (const auto& worker : m_workers)
        (void)worker->waitForEnd(2000);
    m_workers.clear();
}

void ZykProcessRoot::startPrefetch()
{
    if (m_prefetch || m_lookAheadBlocks < 1 || m_blockSize < 1)
        return;
    for (ZykProcessUnit* unit : m_mp.units)
        if (unit->isPrefetchable())
            unit->setRunInBlock(false);
    m_prefetch = std::make_unique<ZykPrefetchThread>(*this, 0, m_lookAheadBlocks, m_blockSize);
    if (!m_prefetch->start("ZykAudioPrefetchThread")) {
        m_prefetch.reset();
        for (ZykProcessUnit* unit : m_mp.units)
            unit->setRunInBlock(true);
        return;
    }
    for (int32_t step = 0; step < 100 && !m_prefetch->isLoopRunning(); ++step)
        Orvantide::threadSleep(1);
    requestActivation();
    m_prefetch->wake();
    // The first look-ahead is rendered before the driver starts, within reason.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
    while (!m_prefetch->isIdle() && std::chrono::steady_clock::now() < limit)
        Orvantide::threadSleep(0);
}

void ZykProcessRoot::stopPrefetch()
{
    if (!m_prefetch)
        return;
    m_prefetch->quit();
    m_prefetch->wake();
    (void)m_prefetch->waitForEnd(2000);
    m_prefetch.reset();
    for (ZykProcessUnit* unit : m_mp.units) {
        unit->setPrefetchActive(false);
        unit->setRunInBlock(true);
    }
}
