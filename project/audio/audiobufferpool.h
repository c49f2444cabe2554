#pragma once

#include <cstdint>
#include <vector>

#include "foundation/thread/frecursivelock.h"

class AudioBuffer;

// Scratch memory waiting for reuse, shared by every thread that reads or writes audio. acquire
// searches the most recently returned blocks first and takes any large enough; release keeps at most
// `limit` blocks (0 or below: no limit), the smallest leaving first. The pool keeps bare blocks in
// a list reserved ahead, so that a steady stream of equal requests allocates nothing.
//
// Threads: any; every call holds the pool's recursive lock while it searches or changes the list,
// and allocates only after leaving it.
class AudioBufferPool {
public:
    explicit AudioBufferPool(int32_t limit);
    ~AudioBufferPool();
    AudioBufferPool(const AudioBufferPool&) = delete;
    AudioBufferPool& operator=(const AudioBufferPool&) = delete;

    // Gives the buffer at least bytes; a buffer that owns memory only grows. False when memory ran out.
    bool acquire(AudioBuffer& buffer, uint64_t bytes);
    // Takes the buffer's memory back; the buffer is left empty.
    void release(AudioBuffer& buffer);
    // Frees blocks from the end until at most count remain; negative counts do nothing.
    void trimTo(int32_t count);
    // Adds blocks of bytes each until count are pooled.
    void prefill(int32_t count, uint64_t bytes);

    int32_t count() const;
    // The capacities, first to last (for tests and diagnostics).
    std::vector<uint64_t> capacities() const;

    // The pool of accessors and converters (limit 15): made by the start-up step "AudioAccessor",
    // gone after its exit step. Null outside that span; callers then allocate for themselves.
    static AudioBufferPool* global();
    static void createGlobal();
    static void destroyGlobal();

    static constexpr int32_t kGlobalLimit = 15;

private:
    struct Block {
        uint8_t* data;
        uint64_t capacity;
    };

    mutable FRecursiveLock m_lock;
    std::vector<Block> m_blocks; // guarded by m_lock
    int32_t m_limit;
};
