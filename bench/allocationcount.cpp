// The program-wide operator new: malloc underneath, counted. One relaxed increment per allocation
// costs every benchmark next to nothing.
#include "bench/allocationcount.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<int64_t> s_allocations{0};
}

int64_t benchAllocationCount()
{
    return s_allocations.load(std::memory_order_relaxed);
}

void* operator new(std::size_t size)
{
    s_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

// The replacement pair is malloc and free underneath; GCC cannot see that they match.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
#pragma GCC diagnostic pop
