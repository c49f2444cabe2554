#include "foundation/thread/fhostallocator.h"

#include <cstdlib>
#include <cstring>

#include "foundation/object/cminterfaces.h"
#include "foundation/object/fhostclasses.h"

using Orvantide::tresult;
using Orvantide::TUID;

const TUID Orvantide::IMemoryAllocator::iid = {0xA6, 0x27, 0x66, 0x30, 0xD0, 0x94, 0x79, 0x48,
                                               0x82, 0x8E, 0x02, 0x15, 0x64, 0x7E, 0xA9, 0xA3};

namespace {

Orvantide::FUnknown* hostAllocator()
{
    return FHostAllocator::instance();
}

[[maybe_unused]] const int32_t s_fhostallocatorRegistration = registerStartupFunction(
    0, [] { (void)registerHostClass(FUID(Orvantide::IMemoryAllocator::iid), &hostAllocator); });

using Orvantide::sameIid;

} // namespace

FHostAllocator* FHostAllocator::instance()
{
    // Trivially destructible, so it still answers while other statics are destroyed.
    static FHostAllocator s_allocator;
    return &s_allocator;
}

tresult FHostAllocator::queryInterface(const TUID iid, void** obj)
{
    auto* allocator = static_cast<Orvantide::IMemoryAllocator*>(this);
    return Orvantide::answerInterface(
        iid, obj, this,
        {{Orvantide::FUnknown::iid, allocator}, {Orvantide::IMemoryAllocator::iid, allocator}});
}

void* FHostAllocator::allocate(int64_t size)
{
    if (size < 0 || static_cast<uint64_t>(size) > SIZE_MAX)
        return nullptr;
    return std::malloc(static_cast<size_t>(size));
}

void* FHostAllocator::reallocate(void* block, int64_t size)
{
    if (size < 0 || static_cast<uint64_t>(size) > SIZE_MAX)
        return nullptr;
    if (size == 0) {
        std::free(block);
        return nullptr;
    }
    return std::realloc(block, static_cast<size_t>(size));
}

void FHostAllocator::free(void* block)
{
    std::free(block);
}
