#pragma once

#include <cstdint>

#include "foundation/object/cmtarray.h"
#include "foundation/thread/flock.h"

// A first-fit heap of blocks of varying size inside large chunks. Inside a chunk each block has an
// 8-byte header {size, 32-bit; in-use flag, 8-bit} before its bytes; a header of size 0 marks the
// untouched rest. Free blocks are merged with a free neighbour only when an allocation needs it;
// chunks go back to the C heap only when the heap is destroyed. Any thread: every operation takes
// the heap's lock.
class FChunkHeap {
public:
    struct Chunk {
        uint32_t size = 0;
        uint8_t* memory = nullptr;
        bool operator==(const Chunk& other) const { return size == other.size && memory == other.memory; }
    };

    static constexpr int32_t kHeaderSize = 8;
    // Sizes are rounded up to a multiple of 8 so that every block is aligned for pointers.
    static constexpr int32_t kGranule = 8;
    static constexpr int32_t kMaxBlockSize = 0x40000000;

    explicit FChunkHeap(int32_t chunkSize);
    ~FChunkHeap();
    FChunkHeap(const FChunkHeap&) = delete;
    FChunkHeap& operator=(const FChunkHeap&) = delete;

    // The program's heap of automation curve list arrays, chunks of 196608 bytes at first.
    static FChunkHeap& automationCurveLists();

    // At least size bytes, 8-byte aligned; null for a negative or too large size, or when the C
    // heap has no room for a new chunk.
    [[nodiscard]] void* allocate(int32_t size);
    // A block of this heap, or null; false (nothing changed) for anything else.
    bool free(void* block);

    int32_t countChunks() const;
    // The size of the chunk at the index, 0 outside.
    uint32_t getChunkSize(int32_t index) const;
    // The size new chunks get.
    uint32_t getCurrentChunkSize() const;
    // The size of a block of this heap.
    static uint32_t getBlockSize(const void* block);

private:
    uint8_t* findInChunk(const Chunk& chunk, uint32_t size);

    CmTArray<Chunk> m_chunks{0, 10};
    uint32_t m_chunkSize;
    mutable FLock m_lock;
};
