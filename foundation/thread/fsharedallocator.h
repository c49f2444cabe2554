#pragma once

#include "foundation/thread/fallocator.h"

// A registered variant of FAllocator with the same operations; nothing allocates through it yet.
// Its one instance lives until exit. Any thread.
class FSharedAllocator : public FAllocator {
    CM_DECLARE_CLASS(FSharedAllocator, FAllocator)
public:
    static FSharedAllocator* instance();
};
