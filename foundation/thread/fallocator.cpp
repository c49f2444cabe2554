#include "foundation/thread/fallocator.h"

#include <cstdlib>
#include <cstring>

#include "foundation/object/cmclassinfo.h"

CM_REGISTER_CLASS(FAllocator, 0)

namespace {

// Room to step back to a 16-byte boundary and keep the heap's own pointer in front of the block.
constexpr int64_t kOverhead = 32;

[[maybe_unused]] FAllocator* const s_fallocatorEarly = FAllocator::instance();

} // namespace

FAllocator* FAllocator::instance()
{
    static FAllocator s_allocator;
    return &s_allocator;
}

void* FAllocator::allocate(int64_t size)
{
    if (size < 0 || size > INT64_MAX - kOverhead || static_cast<uint64_t>(size) > SIZE_MAX - kOverhead)
        return nullptr;
    void* raw = std::malloc(static_cast<size_t>(size + kOverhead));
    if (!raw)
        return nullptr;
    const uintptr_t start = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t aligned = (start & ~static_cast<uintptr_t>(kAlignment - 1)) + kOverhead;
    void* block = reinterpret_cast<void*>(aligned);
    std::memcpy(static_cast<uint8_t*>(block) - sizeof(void*), &raw, sizeof(void*));
    return block;
}

void* FAllocator::reallocate(void* block, int64_t size)
{
    (void)block;
    (void)size;
    return nullptr;
}

bool FAllocator::free(void* block)
{
    if (!block)
        return true;
    void* raw = nullptr;
    std::memcpy(&raw, static_cast<uint8_t*>(block) - sizeof(void*), sizeof(void*));
    std::free(raw);
    return true;
}
