#pragma once

#include <zlib.h>

// zlib's memory comes from the program's allocation, without raising: zlib is C, so an exception
// must not pass through it; a failed allocation reaches the caller as Z_MEM_ERROR.
void* zlibAllocate(void* opaque, uInt items, uInt size);
void zlibFree(void* opaque, void* address);
