#pragma once

#include <cstdint>

#include "platform/sync.h"

// A counting semaphore, ceiling 2147483647. Any thread.
class FThreadSemaphore {
public:
    explicit FThreadSemaphore(int32_t initialCount = 0) : m_semaphore(initialCount, INT32_MAX) {}
    FThreadSemaphore(const FThreadSemaphore&) = delete;
    FThreadSemaphore& operator=(const FThreadSemaphore&) = delete;

    // A negative time waits without limit; true when a count was taken.
    [[nodiscard]] bool wait(int32_t milliseconds) { return m_semaphore.wait(milliseconds); }
    // False, adding nothing, for a count below 1 or one that would pass the ceiling.
    [[nodiscard]] bool release(int32_t count = 1) { return m_semaphore.release(count); }
    int32_t count() const { return m_semaphore.count(); }

private:
    platform::Semaphore m_semaphore;
};
