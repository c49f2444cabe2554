#pragma once

#include <atomic>
#include <cstdint>

// The program's process-load meter: how much of each block's time the engine spent processing it,
// averaged over the last 8 blocks and clamped to 0..1.1. It starts zeroed.
//
// Threads: the driver callback notes every block (one writer, no lock, no allocation); any thread
// reads the load.
class ZykProcessLoad {
public:
    static constexpr int32_t kBlocks = 8;
    static constexpr float kMaxLoad = 1.1f;

    static ZykProcessLoad& instance();

    // Zeroes the history (configuration thread, while no block runs).
    void reset();
    // One block: the nanoseconds spent processing it and the nanoseconds it lasts.
    void noteBlock(int64_t processingNanoseconds, int64_t blockNanoseconds);
    float getLoad() const { return m_load.load(std::memory_order_acquire); }

private:
    double m_ratios[kBlocks] = {};
    int32_t m_next = 0;
    std::atomic<float> m_load{0.0f};
};
