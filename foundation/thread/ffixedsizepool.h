#pragma once

#include <cstdint>

#include "foundation/object/cmtarray.h"
#include "foundation/thread/flock.h"

// Carves equal elements out of large chunks: one list operation per element, the heap touched once
// per chunk. Free elements form a list linked through their first word. Chunks go back to the heap
// only when the pool is destroyed. Any thread: every operation takes the pool's lock.
class FFixedSizePool {
public:
    // Elements are made at least pointer-sized and a multiple of 8 bytes, so each is aligned for
    // any member the program stores; at least one element per chunk.
    FFixedSizePool(int32_t elementsPerChunk, int32_t elementSize);
    // Frees every chunk, elements still in use included.
    ~FFixedSizePool();
    FFixedSizePool(const FFixedSizePool&) = delete;
    FFixedSizePool& operator=(const FFixedSizePool&) = delete;

    // The program's pool of automation curves: 500 elements of 72 bytes per chunk.
    static FFixedSizePool& automationCurves();

    // A free element; a new chunk from the heap when none is free (the heap raises when it has no
    // room).
    [[nodiscard]] void* allocate();
    // An element of this pool, or null.
    void free(void* element);

    int32_t getElementSize() const { return m_elementSize; }
    int32_t getElementsPerChunk() const { return m_elementsPerChunk; }
    int32_t countChunks() const;

private:
    const int32_t m_elementsPerChunk;
    const int32_t m_elementSize;
    void* m_freeList = nullptr;
    CmTArray<void*> m_chunks{0, 10};
    mutable FLock m_lock;
};
