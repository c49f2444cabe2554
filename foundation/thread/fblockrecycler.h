#pragma once

#include <atomic>
#include <cstdint>

#include "foundation/thread/flock.h"

// Keeps freed blocks of one size for reuse, so that frequent event objects stay off the C heap.
// Kept blocks form a list linked through their first word. Any thread: the list changes under the
// recycler's lock; get and put look at it before locking, so a thread may make a fresh block while
// another returns one, which is harmless.
class FBlockRecycler {
public:
    // Blocks smaller than a pointer are made pointer-sized; a negative maximum keeps none.
    FBlockRecycler(int32_t maxKept, int32_t blockSize);
    // Frees every kept block. Blocks still handed out belong to their users.
    ~FBlockRecycler();
    FBlockRecycler(const FBlockRecycler&) = delete;
    FBlockRecycler& operator=(const FBlockRecycler&) = delete;

    // The program's recyclers: 96-byte blocks of parameter events and 120-byte blocks of MIDI
    // events, each keeping at most 2000.
    static FBlockRecycler& paramEvents();
    static FBlockRecycler& midiEvents();

    // A kept block, or a new one from the heap (which raises when it has no room).
    [[nodiscard]] void* get();
    // Keeps the block while fewer than the maximum are kept, otherwise frees it. Null is ignored.
    void put(void* block);

    int32_t getBlockSize() const { return m_blockSize; }
    int32_t getMaxKept() const { return m_maxKept; }
    int32_t getKeptCount() const { return m_count.load(std::memory_order_relaxed); }

private:
    const int32_t m_maxKept;
    const int32_t m_blockSize;
    std::atomic<int32_t> m_count{0};
    std::atomic<void*> m_head{nullptr};
    FLock m_lock;
};
