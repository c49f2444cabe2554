#include "foundation/thread/flockedallocator.h"

#include "foundation/object/cmclassinfo.h"

CM_REGISTER_CLASS(FLockedAllocator, 0)

namespace {
[[maybe_unused]] FLockedAllocator* const s_flockedallocatorEarly = FLockedAllocator::instance();
}

FLockedAllocator* FLockedAllocator::instance()
{
    static FLockedAllocator s_allocator;
    return &s_allocator;
}
