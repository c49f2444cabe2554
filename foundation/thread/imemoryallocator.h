#pragma once

#include <cstdint>

#include "foundation/object/funknown.h"

namespace Orvantide {

// The C heap as components see it. The host class registry hands out the program's one allocator
// object under this identifier; its references count nothing. Any thread.
class IMemoryAllocator : public FUnknown {
public:
    // Null for a negative size or when the heap has no room.
    virtual void* allocate(int64_t size) = 0;
    // C realloc: null block allocates; size 0 frees the block and answers null; on failure null
    // and the old block stays valid.
    virtual void* reallocate(void* block, int64_t size) = 0;
    // Null is accepted.
    virtual void free(void* block) = 0;

    static const TUID iid; // 306627A6 94D04879 828E0215 647EA9A3
};

} // namespace Orvantide
