#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "studio/engine/abufferpool.h"
#include "studio/engine/zykprocessnode.h"

namespace platform {
class Clock;
}
class ZykOpBus;
class ZykOperator;
class ZykProcessRoot;

// A process unit: the operators of one channel's chain, run in the order they were added, with the
// buffer pool they take their buffers from. The root runs units in its unit list, on the block
// thread or a worker (multi-processor mode), or on the prefetch thread when the unit is
// prefetchable. A unit runs on one thread per block.
//
// Threads: configuration while the root is suspended; process on whichever engine thread takes it.
class ZykProcessUnit : public ZykProcessNode {
    CM_DECLARE_CLASS(ZykProcessUnit, ZykProcessNode)
public:
    explicit ZykProcessUnit(const char* name = nullptr);
    ~ZykProcessUnit() override;

    // Runs the child operators in order; answers true.
    bool process() override;
    void resume() override;

    // A barrier between the worker threads' passes; asked on the block thread, so no name compare.
    virtual bool isBarrier() const { return false; }
    // Ends a thread's pass through the unit list (the terminator barrier).
    virtual bool isTerminatorBarrier() const { return false; }
    // Called once by the prefetch thread before it first renders the unit.
    virtual void activate() {}
    // The unit's latency in whole frames (0 here; channels and buses answer their chain's).
    virtual int32_t getLatency() { return 0; }
    // Compares the latency with the one the graph was last built with; a change is remembered and
    // asks the root for a rebuild (order and delay compensation follow at the next resume).
    bool checkLatency();
    int32_t getCachedLatency() const { return m_cachedLatency; }
    // The delay-compensation offset in samples this unit's output needs (0 here).
    virtual int64_t getTimeOffset(ZykOperator* source) { (void)source; return 0; }

    // --- an instrument's unit (other units have none): its instrument, its outputs, the freeze
    // bus an output renders into while it freezes and the player that replaces it once frozen
    virtual ZykOperator* getInstrument() const { return nullptr; }
    virtual int32_t getOutputCount() const { return 0; }
    virtual ZykOperator* getOutputOperator(int32_t output) const { (void)output; return nullptr; }
    virtual bool setOutputFreezeBus(int32_t output, ZykOpBus* bus) { (void)output; (void)bus; return false; }
    virtual bool freezeOutput(int32_t output, ZykOperator* player) { (void)output; (void)player; return false; }

    // Adopts the start state of every output patcher below; true when their rings are drained.
    virtual bool isSettled();
    // Rebuilds every operator's tables for the unit's buffer-set count and prepares each set.
    void prepareOperators();
    void setUnitBufferSetCount(int32_t count) { m_unitBufferSets = count < 1 ? 1 : count; }
    ABufferPool& getBufferPool() { return m_pool; }
    ZykProcessRoot* getProcessRoot();

    // --- the graph between units (the channel kinds say who feeds whom)
    virtual int32_t getSourceCount() const { return 0; }
    virtual ZykProcessUnit* getSource(int32_t index) const { (void)index; return nullptr; }
    virtual int32_t getDestinationCount() const { return 0; }
    virtual ZykProcessUnit* getDestination(int32_t index) const { (void)index; return nullptr; }
    // Appends the unit after all its sources (post-order); a unit already listed, one without a
    // root and, after its sources, a disabled one are not appended. A loop ends at the listed unit.
    virtual void collectInto(std::vector<ZykProcessUnit*>& list);
    // Every unit this one depends on, itself included.
    void collectUpstream(std::vector<ZykProcessUnit*>& collection);
    // Whether unit is this one or feeds it, however indirectly; ends on a loop.
    bool dependsOn(const ZykProcessUnit* unit) const;

    // --- activity that follows the sources: a unit is active only while all its sources are
    // Activating refuses (false, nothing changes) while an operator is not ready or a source is
    // inactive; with propagate the destinations follow. Deactivating with propagate deactivates
    // everything downstream; a loop of units ends where it started.
    bool setActive(bool active, bool propagate);
    bool isActive() const { return m_active; }
    // Whether every operator of the unit is ready to run.
    bool childrenReady();

    // --- the edit bracket: the user interface changes one unit while the others play on
    // Waits (polling every 50 ms) while the unit runs, unless the root is between blocks and the
    // unit is idle; after 1000 ms it gives up and answers false. Then stops the unit.
    bool beginEdit();
    // Starts the unit again unless the root is suspended.
    void endEdit();
    bool isEditRequested() const { return m_editRequested.load(); }
    bool isRunning() const { return m_running.load(); }
    // Sequentially consistent against the edit request (the block thread marks, then checks).
    void markRunning(bool running) { m_running.store(running); }
    void setRunning(bool running) { markRunning(running); }
    virtual bool isIdle() { return true; }
    bool isStopped() const { return m_stopped; }
    void start() override;
    void stop() override;
    static constexpr int32_t kEditWaitMs = 1000;
    static constexpr int32_t kEditPollMs = 50;
    // The clock and sleep the bracket waits with (tests: a manual clock that the sleep advances).
    static void setEditClock(const platform::Clock* clock, void (*sleep)(int32_t milliseconds));

    // Prefetching: a prefetchable unit is left to the prefetch thread, which renders it ahead and
    // advances its render position by one block per pass.
    bool isPrefetchable() const { return m_prefetchable.load(std::memory_order_acquire); }
    void setPrefetchable(bool flag) { m_prefetchable.store(flag, std::memory_order_release); }
    bool isPrefetchActive() const { return m_prefetchActive.load(std::memory_order_acquire); }
    void setPrefetchActive(bool flag) { m_prefetchActive.store(flag, std::memory_order_release); }
    int64_t getRenderPosition() const { return m_renderPosition.load(std::memory_order_acquire); }
    void setRenderPosition(int64_t position) { m_renderPosition.store(position, std::memory_order_release); }
    // Whether the block pass (the block thread or a worker) runs this unit.
    bool runsInBlock() const { return m_runInBlock.load(std::memory_order_acquire); }
    void setRunInBlock(bool flag) { m_runInBlock.store(flag, std::memory_order_release); }
    int32_t getRunningThread() const { return m_runningThread.load(std::memory_order_relaxed); }
    void setRunningThread(int32_t index) { m_runningThread.store(index, std::memory_order_relaxed); }

protected:
    // The walk of collectInto up to the unit's own place: false when the unit is listed already or
    // has no root, else every source has been collected.
    bool collectSourcesInto(std::vector<ZykProcessUnit*>& list);

    ABufferPool m_pool;
    int32_t m_unitBufferSets = 1;
    std::atomic<int64_t> m_renderPosition{0};
    std::atomic<bool> m_prefetchable{false};
    std::atomic<bool> m_prefetchActive{false};
    std::atomic<bool> m_runInBlock{true};
    std::atomic<int32_t> m_runningThread{-1};
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_editRequested{false};
    int32_t m_cachedLatency = 0;
    bool m_stopped = true;
    bool m_active = false;
};
