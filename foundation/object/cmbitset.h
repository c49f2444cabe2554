#pragma once

#include <cstdint>
#include <vector>

#include "foundation/object/cmobject.h"

// A set of numbered bits that grows as bits are set. Bits outside the set read as clear. One thread
// at a time.
class CmBitSet : public CmObject {
    CM_DECLARE_CLASS(CmBitSet, CmObject)
public:
    CmBitSet() = default;
    // Room for `count` bits, all clear.
    explicit CmBitSet(int32_t count);
    CmBitSet(const CmBitSet& other) = default;

    // True when the bit lies inside the set and is set; false for a negative bit.
    bool test(int32_t bit) const;
    // Grows the set to hold the bit; a negative bit is refused (false).
    bool set(int32_t bit, bool on = true);
    // The number of bits the set holds.
    int32_t size() const { return static_cast<int32_t>(m_words.size() * 32); }

private:
    std::vector<uint32_t> m_words;
};
