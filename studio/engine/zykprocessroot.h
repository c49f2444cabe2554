#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "studio/engine/wexil/wexilinterfaces.h"
#include "studio/engine/zykaudioprocessthread.h"
#include "studio/engine/zykprocesscontext.h"
#include "studio/engine/zykprocessnode.h"

namespace platform {
class Clock;
}
class ZykOperator;
class ZykPrefetchThread;
class ZykProcessUnit;

// The top of the process tree, named "processing root". It keeps the driver's format, the nested
// suspension that configuration happens under, the unit list it runs per block, the 64-bit sample
// counter and position, the engine's shared buffers, and the engine threads: up to 31 workers that
// share a block's units with the block thread, and the prefetch thread that renders prefetchable
// units ahead.
//
// Design: configuration (format, units, worker count, offline mode) runs on the configuration
// thread between suspendEngine and requestResume. The last resume checks the format, sizes the
// shared buffers, sets block and slice sizes and rate down the tree and sends resume, which lets
// every unit prepare its operators. driverCallback runs on the driver's thread once per block and
// never allocates or locks; while suspended (or never resumed with a valid format) it does nothing.
//
// Positions: the sample counter counts the samples processed since the engine was made; it is the
// block position that output patchers stamp their blocks with and that buses ask for. Operators
// rendered by the prefetch thread (useRootOffset) see the prefetch thread's block position instead.
class ZykProcessRoot : public ZykProcessNode, public Orvantide::Wexil::IProcessor {
    CM_DECLARE_CLASS(ZykProcessRoot, ZykProcessNode)
public:
    static constexpr int32_t kMaxWorkers = 31;

    ZykProcessRoot();
    ~ZykProcessRoot() override;

    // The program's root, made by the start-up step "ZykProcessRoot" and released at shut-down;
    // null before and after.
    static ZykProcessRoot* getProgramRoot();

    // The engine's shared buffers of at least the largest block asked for so far: silent (zeros,
    // only read), scratch (written, never read) and work. They only grow, and a block handed out
    // once stays valid until the program ends, so no operator ever holds a stale pointer.
    static float* silentBuffer();
    static float* scratchBuffer();
    static float* workBuffer();
    static void reserveSharedBuffers(int32_t frames);
    // min(block, whole part of rate x 0.005) rounded down to a multiple of 4.
    static int32_t sliceSizeFor(double rate, int32_t blockSize);

    // The driver's rate and block, taken at the next last resume.
    void setDriverFormat(double rate, int32_t blockSize);
    void suspendEngine();
    // Undoes one suspension. The last one resumes the tree and answers true; with a block size
    // below 1 or a rate that is not a positive number it resumes nothing and answers false (the
    // root then processes nothing until a valid format is resumed).
    [[nodiscard]] bool requestResume();
    bool isSuspended() const { return m_suspendCount > 0; }
    bool isResumed() const { return m_resumed.load(std::memory_order_acquire); }

    // The units in block order; a barrier stands once per thread. Only while suspended.
    // Refused (false, nothing changes, a stall is counted) while a block that outlived the stop wait
    // may still run the units: they may be released only once it has left.
    bool setUnitList(const std::vector<ZykProcessUnit*>& units);
    // The units in processing order: every unit after all its enabled sources, collected from the
    // sinks (units without destinations) in child order; a feedback loop still ends. Only while
    // suspended.
    void buildProcessList();
    const std::vector<ZykProcessUnit*>& getUnitList() const { return m_mp.units; }

    // Processing on: start down the tree (and the prefetch thread when look-ahead is set);
    // off: the next block is the last one, then stop.
    // Switching off with a driver running waits (at most kStopWaitMs) for its callback to play the
    // last, faded block before the tree stops.
    // Answers false when the driver did not play the last block within the stop wait: the stop
    // request stays, the graph is left untouched and the stall is counted.
    bool setProcessing(bool on);
    static constexpr int32_t kStopWaitMs = 5000;
    void setStopWaitMs(int32_t ms) { m_stopWaitMs = ms < 0 ? 0 : ms; }
    // Suspensions and stops that gave up waiting for a block.
    int32_t getStallCount() const { return m_stalls.load(std::memory_order_acquire); }
    bool isInBlock() const { return m_inBlock.load(std::memory_order_acquire); }
    // The driver reported a reset: blocks are silent until the next resume.
    void setDeviceReset(bool reset) { m_deviceReset.store(reset, std::memory_order_release); }

    // Orvantide::Wexil::IProcessor: the driver's block. Offline it does nothing at all; otherwise
    // the timer hears the block, and a block that is not processed (suspended, stopped, reset)
    // leaves the driver outputs silent rather than replaying the last one.
    Orvantide::tresult processBlock(int64_t systemNanoseconds, int64_t samplePosition, int32_t reserved) override;
    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;
    uint32_t addRef() override { return CmObject::addRef(); }
    uint32_t release() override { return CmObject::release(); }

    // The reconfiguration pair, nested: the outermost activate applies the driver format and asks
    // for a rebuild. Each half suspends and leaves one resume pending.
    void deactivate();
    void activate();
    int32_t getConfigurationCount() const { return m_configurations; }
    // A resume to be done at the next idle step, after the caller's message handler returned.
    void addPendingResume() { ++m_pendingResumes; }
    int32_t getPendingResumes() const { return m_pendingResumes; }
    void performPendingResumes();
    int32_t getSuspendCount() const { return m_suspendCount; }
    // Told by the driver host: its thread calls driverCallback.
    void setDriverRunning(bool running) { m_driverRunning.store(running, std::memory_order_release); }
    // The clock the load meter measures the callback with (the system's by default; not owned).
    void setLoadClock(const platform::Clock* clock) { m_loadClock = clock; }
    // The running block's process context, stored by the block thread before the units run.
    void setBlockContext(const ZykProcessContext& context) { m_context = context; }
    // Where the block context's tempo, signature and cycle come from; each driver block refreshes
    // the context from the inputs published last (the record stays while no tempo track is).
    ZykContextProvider& getContextProvider() { return m_contextProvider; }
    // Offline: the offline position. Otherwise the engine clock's time once a reference is set,
    // else its reference time.
    int64_t getEnginePosition() const;
    // Offline: the offline position; otherwise the engine clock's running time.
    int64_t getCurrentEnginePosition() const;
    // Offline, or the engine clock is tied to the transport's reference.
    bool hasValidTime() const;
    // One offline block (exporters).
    bool processOffline() { return processOneBlock(); }
    // A copy of the block's context, advanced by seconds while playing.
    void contextAt(ZykProcessContext& out, double seconds) const;
    // Engine seconds to project seconds through the play-order (cycle) map.
    double mapPlayTime(double seconds) { return m_cycleMaps.mapToProject(seconds); }
    ZykCycleMaps& getCycleMaps() { return m_cycleMaps; }
    // The click counts from getPosition when set, else from getRunningPosition.
    void setClickFollowsPosition(bool flag) { m_clickFollowsPosition = flag; }
    bool clickFollowsPosition() const { return m_clickFollowsPosition; }
    bool isProcessing() const { return m_processing.load(std::memory_order_acquire); }
    // The next driver block is the last one: it carries lastBlock, and the driver's blocks after it
    // (processBlock) are silent until processing is switched on or resumed again. Any thread.
    void requestStop() { m_stopPending.store(true, std::memory_order_release); }
    // The driver's block: firstBlock after processing resumed, lastBlock when a stop is pending,
    // then process. Answers whether a block ran.
    bool driverCallback();
    // Runs the units (or the multi-processor pass), advances the position, wakes the prefetch thread.
    bool process() override;

    // Offline: units in process mode 2 and the root on its own clock. Under a suspension.
    void setOffline(bool offline);
    bool isOffline() const { return m_offline.load(std::memory_order_acquire); }
    // One offline block (1024 frames when no block size is set); false when not resumed.
    bool processOneBlock();
    // Marks the graph changed; suspends and resumes when neither suspended nor resuming already.
    void requestRebuild();
    bool isRebuildPending() const { return m_rebuildPending; }
    void clearRebuildPending() { m_rebuildPending = false; }

    int64_t getPosition() const;
    int64_t getRunningPosition() const;
    int64_t getSamplePosition() const { return m_samplePosition.load(std::memory_order_acquire); }
    // Offline export: where the next block starts. Under a suspension.
    void setSamplePosition(int64_t position) { m_samplePosition.store(position, std::memory_order_release); }
    bool isPositionValid() const;
    bool isPlaying() const;
    int64_t getSampleCounter() const { return m_sampleCounter.load(std::memory_order_acquire); }
    // The prefetch lead that operators with useRootOffset add.
    int64_t getOffset() const { return m_offset.load(std::memory_order_acquire); }
    // The position of the running block as an operator sees it.
    int64_t getBlockPosition(const ZykOperator* op) const;

    // Multi-processor mode: workers for processors 1 and up; 0 switches it off. Only while
    // suspended. Answers the number of workers running.
    int32_t setWorkerCount(int32_t workers);
    int32_t getWorkerCount() const { return static_cast<int32_t>(m_workers.size()); }
    ZykAudioProcessThread* getWorker(int32_t index) const;

    // Blocks the prefetch thread renders ahead; 0 runs no prefetch thread. Takes effect when
    // processing is switched on.
    void setLookAheadBlocks(int32_t blocks) { m_lookAheadBlocks = blocks < 0 ? 0 : blocks; }
    int32_t getLookAheadBlocks() const { return m_lookAheadBlocks; }
    ZykPrefetchThread* getPrefetchThread() const { return m_prefetch.get(); }
    // Asks the prefetch thread to activate prefetchable units at its next pass.
    void requestActivation() { m_activationWaiting.store(true, std::memory_order_release); }
    bool hasActivationRequest() const { return m_activationWaiting.load(std::memory_order_acquire); }
    void clearActivationRequest() { m_activationWaiting.store(false, std::memory_order_release); }
    // Written by the prefetch thread.
    void publishPrefetch(int64_t position, int64_t lead);
    void setPrefetchBlockPosition(int64_t position) { m_prefetchBlock.store(position, std::memory_order_release); }
    int64_t getPrefetchPosition() const { return m_prefetchPosition.load(std::memory_order_acquire); }

    // Every unit adopts its output patchers' start state (see ZykProcessUnit::isSettled).
    void settleUnits();

    // Where the preload works (seconds; the preload thread). The material window moves to
    // kMaterialWindowSeconds either side when the project changed or the position moved by more
    // than kMaterialMoveSeconds; answers whether it moved. A position that is not finite is ignored.
    static constexpr double kMaterialMoveSeconds = 1.5;
    static constexpr double kMaterialWindowSeconds = 3.0;
    bool notePreloadPosition(double seconds);
    // Any thread: the next noted position prepares the window again.
    void markProjectChanged() { m_projectChanged.store(true, std::memory_order_release); }
    double getMaterialStart() const { return m_materialStart.load(std::memory_order_acquire); }
    double getMaterialEnd() const { return m_materialEnd.load(std::memory_order_acquire); }

private:
    void stopWorkers();
    void startPrefetch();
    void stopPrefetch();
    void runUnits();
    void silenceOutputs();
    // Until no block runs; false (a stall counted) when the wait ran out.
    bool waitForBlockEnd();

    double m_driverRate = 0.0;
    int32_t m_driverBlock = 0;
    int32_t m_suspendCount = 0;
    std::atomic<bool> m_resumed{false};
    // Read by the driver's block as well.
    std::atomic<bool> m_processing{false};
    std::atomic<bool> m_offline{false};
    bool m_rebuildPending = false;
    bool m_resuming = false;
    bool m_firstBlockPending = false;
    std::atomic<bool> m_stopPending{false};
    std::atomic<bool> m_stopConfirmed{false};
    std::atomic<bool> m_driverRunning{false};
    const platform::Clock* m_loadClock = nullptr;
    bool m_clickFollowsPosition = false;
    ZykProcessContext m_context;
    ZykContextProvider m_contextProvider;
    ZykCycleMaps m_cycleMaps;
    int32_t m_lookAheadBlocks = 0;

    std::atomic<int64_t> m_samplePosition{0};
    std::atomic<int64_t> m_sampleCounter{0};
    std::atomic<int64_t> m_offset{0};
    std::atomic<int64_t> m_prefetchPosition{0};
    std::atomic<int64_t> m_prefetchBlock{0};
    std::atomic<bool> m_activationWaiting{false};
    std::atomic<bool> m_projectChanged{true};
    std::atomic<double> m_materialStart{0.0};
    std::atomic<double> m_materialEnd{0.0};
    double m_preloadSeconds = 0.0;

    std::atomic<bool> m_inBlock{false};
    // Set after the faded last block: driver blocks are silent until processing resumes.
    std::atomic<bool> m_driverStopped{false};
    std::atomic<bool> m_deviceReset{false};
    // The block size the engine clock advances by; the driver's block reads it even while suspended.
    std::atomic<int32_t> m_clockBlock{0};
    std::atomic<int32_t> m_stalls{0};
    int32_t m_stopWaitMs = kStopWaitMs;
    int32_t m_configurationDepth = 0;
    int32_t m_configurations = 0;
    int32_t m_pendingResumes = 0;

    ZykMpShared m_mp;
    std::vector<std::unique_ptr<ZykAudioProcessThread>> m_workers;
    std::unique_ptr<ZykPrefetchThread> m_prefetch;
};
