#pragma once

#include <cstdint>

#include "foundation/object/cmobject.h"

// The default allocator of audio and engine buffers: blocks aligned to 16 bytes for vectorised
// code, taken from the C heap. Its one program-wide instance lives until exit and is reached
// through instance(). Any thread; takes no lock of its own.
class FAllocator : public CmObject {
    CM_DECLARE_CLASS(FAllocator, CmObject)
public:
    static constexpr int64_t kAlignment = 16;

    static FAllocator* instance();

    // At least size bytes at an address divisible by 16 (also for size 0); null for a negative
    // size or when the heap has no room.
    [[nodiscard]] virtual void* allocate(int64_t size);
    // Not offered: always null. Callers free the old block and allocate a new one.
    [[nodiscard]] virtual void* reallocate(void* block, int64_t size);
    // A block of allocate(), or null. Answers true.
    virtual bool free(void* block);
};
