#include "files/system/farchivehooks.h"

#include <atomic>

namespace {

// Constant-initialised, so the registry may install its hooks from a static initialiser.
std::atomic<const FArchiveHooks*> s_archiveHooks{nullptr};

} // namespace

const FArchiveHooks* fSetArchiveHooks(const FArchiveHooks* hooks)
{
    return s_archiveHooks.exchange(hooks, std::memory_order_acq_rel);
}

const FArchiveHooks* fArchiveHooks()
{
    return s_archiveHooks.load(std::memory_order_acquire);
}
