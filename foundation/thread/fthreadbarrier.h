#pragma once

#include <cstdint>

#include "platform/sync.h"

// Holds a fixed number of threads until all have arrived, then lets them all go; usable again
// for the next round at once. Rounds are counted, so a fast thread that arrives for the next
// round cannot take the place of a slow one still leaving this round. Any thread.
class FThreadBarrier {
public:
    explicit FThreadBarrier(int32_t threadCount) : m_barrier(threadCount) {}
    FThreadBarrier(const FThreadBarrier&) = delete;
    FThreadBarrier& operator=(const FThreadBarrier&) = delete;

    // True for the one thread that completed the round.
    bool wait() { return m_barrier.wait(); }
    uint64_t rounds() const { return m_barrier.generation(); }

private:
    platform::Barrier m_barrier;
};
