#pragma once

#include <atomic>
#include <cstdint>

// Atomic operations on a plain 32-bit integer shared between threads (reference counts, the audio
// workers' counters). Each is one locked processor operation and may be called from any thread, the
// audio thread included. The integer must be suitably aligned and touched only through these while
// it is shared.

// Adds 1; answers the previous value.
inline int32_t atomicIncrement(int32_t& value)
{
    return std::atomic_ref<int32_t>(value).fetch_add(1, std::memory_order_acq_rel);
}

// Subtracts 1; answers the previous value.
inline int32_t atomicDecrement(int32_t& value)
{
    return std::atomic_ref<int32_t>(value).fetch_sub(1, std::memory_order_acq_rel);
}

// Adds n; answers the previous value.
inline int32_t atomicAdd(int32_t& value, int32_t n)
{
    return std::atomic_ref<int32_t>(value).fetch_add(n, std::memory_order_acq_rel);
}

// Stores the new value when the current one equals the expected one; true when it did.
inline bool atomicCompareExchange(int32_t& value, int32_t expected, int32_t newValue)
{
    return std::atomic_ref<int32_t>(value).compare_exchange_strong(expected, newValue,
                                                                   std::memory_order_acq_rel);
}
