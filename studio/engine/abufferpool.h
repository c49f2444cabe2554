#pragma once

#include <cstdint>
#include <vector>

// The sample buffers that one process unit hands its operators while they prepare. Each request
// answers a 16-byte-aligned block of at least the pool's block size, distinct from every other
// request since the last reset, and valid until the unit prepares again (the next reset). Buffers are
// kept and reused across resets, so a steady graph allocates nothing after its first preparation.
// Configuration thread only; the block thread only reads the buffers.
class ABufferPool {
public:
    ABufferPool() = default;
    ~ABufferPool();
    ABufferPool(const ABufferPool&) = delete;
    ABufferPool& operator=(const ABufferPool&) = delete;

    // Starts a new preparation: every buffer may be handed out again. A larger block size drops the
    // buffers kept so far.
    void reset(int32_t blockSize);
    // Null only when the heap has no room.
    float* take();

    int32_t getBlockSize() const { return m_blockSize; }
    int32_t getTakenCount() const { return m_taken; }

private:
    void releaseAll();

    std::vector<float*> m_buffers;
    int32_t m_taken = 0;
    int32_t m_blockSize = 0;
    int32_t m_capacity = 0;   // floats per kept buffer
};
