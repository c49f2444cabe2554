#pragma once

#include <cstdint>
#include <vector>

// The processors the audio engine's worker threads may use: how many the system has and which of
// them the process's affinity set allows, over the whole set (not only its first 32 processors).
// A plain value read when made; any thread, one at a time per object.
class ProcessorInfo {
public:
    // Reads the system now; no usable processor when the affinity set cannot be read.
    ProcessorInfo();
    // A given state, for callers that already know it.
    ProcessorInfo(int32_t processorCount, std::vector<int32_t> usable);

    int32_t getProcessorCount() const { return m_processorCount; }
    int32_t getUsableCount() const { return static_cast<int32_t>(m_usable.size()); }
    // False for an index outside 0..processor count - 1 or outside the affinity set.
    bool isProcessorUsable(int32_t index) const;

private:
    int32_t m_processorCount = 0;
    std::vector<int32_t> m_usable; // ascending
};
