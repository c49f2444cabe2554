#pragma once

#include <atomic>
#include <cstdint>

#include "studio/engine/abufferpool.h"
#include "studio/engine/zykprocessnode.h"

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

    // Ends a thread's pass through the unit list (the terminator barrier).
    virtual bool isTerminatorBarrier() const { return false; }
    // Called once by the prefetch thread before it first renders the unit.
    virtual void activate() {}
    // The delay-compensation offset in samples this unit's output needs (0 here).
    virtual int64_t getTimeOffset(ZykOperator* source) { (void)source; return 0; }

    // Adopts the start state of every output patcher below; true when their rings are drained.
    virtual bool isSettled();
    // Rebuilds every operator's tables for the unit's buffer-set count and prepares each set.
    void prepareOperators();
    void setUnitBufferSetCount(int32_t count) { m_unitBufferSets = count < 1 ? 1 : count; }
    ABufferPool& getBufferPool() { return m_pool; }
    ZykProcessRoot* getProcessRoot();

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
    ABufferPool m_pool;
    int32_t m_unitBufferSets = 1;
    std::atomic<int64_t> m_renderPosition{0};
    std::atomic<bool> m_prefetchable{false};
    std::atomic<bool> m_prefetchActive{false};
    std::atomic<bool> m_runInBlock{true};
    std::atomic<int32_t> m_runningThread{-1};
};
