#include "foundation/util/zlibmemory.h"

#include <cstddef>
#include <limits>
#include <new>

void* zlibAllocate(void* opaque, uInt items, uInt size)
{
    (void)opaque;
    if (size != 0 && items > std::numeric_limits<std::size_t>::max() / size)
        return Z_NULL;
    return ::operator new(static_cast<std::size_t>(items) * size, std::nothrow);
}

void zlibFree(void* opaque, void* address)
{
    (void)opaque;
    ::operator delete(address);
}
