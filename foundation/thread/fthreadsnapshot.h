#pragma once

#include <cstdint>

// Finds the threads that a call creates (a driver opening its own threads, so that the caller can
// raise their priority): snapshot before, collect after. One thread at a time.
class FThreadSnapshot {
public:
    static constexpr int32_t kMaxThreads = 256;
    static constexpr int32_t kMaxNewThreads = 32;

    // Records the ids of this process's threads (at most 256); false when none could be read.
    [[nodiscard]] bool takeSnapshot();
    // Appends the ids not in the snapshot to the new threads (at most 32 in all); answers the
    // number of threads now in the process, or -1 when they could not be read.
    int32_t collectNewThreads();
    int32_t newThreadCount() const { return m_newCount; }
    // The kernel id of a new thread, for setting its priority; 0 for a bad index.
    int32_t openNewThread(int32_t index) const;

private:
    int32_t m_ids[kMaxThreads] = {};
    int32_t m_count = 0;
    int32_t m_newIds[kMaxNewThreads] = {};
    int32_t m_newCount = 0;
};
