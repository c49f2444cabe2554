#include "foundation/thread/fsharedallocator.h"

#include "foundation/object/cmclassinfo.h"

CM_REGISTER_CLASS(FSharedAllocator, 0)

namespace {
[[maybe_unused]] FSharedAllocator* const s_fsharedallocatorEarly = FSharedAllocator::instance();
}

FSharedAllocator* FSharedAllocator::instance()
{
    static FSharedAllocator s_allocator;
    return &s_allocator;
}
