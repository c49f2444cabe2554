#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A set of integer identifiers handed out lowest first: takeID answers the lowest free one and
// marks it used, releaseID frees it again. The set grows by its step when every identifier is in
// use. A plain value: its owner guards it when threads share it.
class FIDSet {
public:
    FIDSet(int32_t firstID, int32_t growStep);

    // The lowest free identifier, now used; -1 only when the range up to INT32_MAX is used up.
    int32_t takeID();
    // Frees an identifier; one that is not in use is ignored.
    void releaseID(int32_t id);

    bool isUsed(int32_t id) const;
    int32_t getUsedCount() const { return m_usedCount; }

private:
    int32_t m_firstID;
    int32_t m_growStep;
    int32_t m_usedCount = 0;
    std::size_t m_lowestFree = 0;   // no free position lies below it
    std::vector<bool> m_used;
};
