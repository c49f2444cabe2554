// Keeps freed memory inside the process, so that a block a benchmark's work allocates anew in each
// iteration comes back warm. Large blocks would otherwise be mapped fresh from the system and unmapped
// again on free, and touching fresh pages costs microseconds each on these machines: the figure would
// measure page faults, not the code. Included by every benchmark whose work (or anchor's) allocates
// per iteration; it holds for both sides alike.
#pragma once

#if defined(__GLIBC__)
#include <climits>
#include <malloc.h>

namespace {

[[maybe_unused]] const bool s_warmHeap = [] {
    // Every block from the heap proper, and the heap's top never handed back.
    return mallopt(M_MMAP_MAX, 0) == 1 && mallopt(M_TRIM_THRESHOLD, INT_MAX) == 1;
}();

} // namespace
#endif
