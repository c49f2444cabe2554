#pragma once

#include "foundation/thread/fallocator.h"

// A registered variant of FAllocator with the same operations; nothing allocates through it yet.
// Its one instance lives until exit. Any thread.
class FLockedAllocator : public FAllocator {
    CM_DECLARE_CLASS(FLockedAllocator, FAllocator)
public:
    static FLockedAllocator* instance();
};
