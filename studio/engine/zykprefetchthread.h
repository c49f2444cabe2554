#pragma once

#include <atomic>
#include <cstdint>

#include "foundation/thread/fthread.h"
#include "foundation/thread/fthreadevent.h"

class ZykProcessRoot;

// Renders the prefetchable units of the root's list up to a number of blocks ahead of the root's
// position. The root wakes it after each block; it renders what is missing and sleeps again.
//
// Threads: made, woken, quit and joined by the root (woken from the block thread); the loop on its
// own thread. Positions and flags are atomics with one writer each.
class ZykPrefetchThread : public Orvantide::FThread {
public:
    ZykPrefetchThread(ZykProcessRoot& root, int32_t processor, int32_t lookAheadBlocks, int32_t blockSize);
    ~ZykPrefetchThread() override;

    int32_t run() override;
    // Block thread or configuration thread; never blocks.
    void wake();
    bool isIdle() const;
    bool isLoopRunning() const { return m_running.load(std::memory_order_acquire); }
    // The owner then wakes the thread and joins it.
    void quit() { m_running.store(false, std::memory_order_release); }

    int64_t getPrefetchPosition() const { return m_prefetchPosition.load(std::memory_order_acquire); }
    int32_t getLookAheadBlocks() const { return m_lookAheadBlocks; }
    // Units processed since the thread started (for tests and the load meter).
    int64_t getRenderedCount() const { return m_rendered.load(std::memory_order_acquire); }

private:
    void renderAhead();

    ZykProcessRoot& m_root;
    FThreadEvent m_wakeEvent;
    const int32_t m_processor;
    const int32_t m_lookAheadBlocks;
    const int32_t m_blockSize;
    std::atomic<int64_t> m_prefetchPosition{0};
    std::atomic<int64_t> m_rendered{0};
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_started{false};
    std::atomic<bool> m_woken{false};
    std::atomic<bool> m_idle{true};
};
