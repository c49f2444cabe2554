#include "foundation/object/cmbitset.h"

#include "foundation/object/cmclassinfo.h"

CM_CLASS_WITHOUT_RECORD(CmBitSet)

CmBitSet::CmBitSet(int32_t count)
    : m_words(count > 0 ? (static_cast<size_t>(count) + 31) / 32 : 0, 0u)
{
}

bool CmBitSet::test(int32_t bit) const
{
    if (bit < 0 || bit >= size())
        return false;
    return (m_words[static_cast<size_t>(bit) / 32] >> (bit % 32)) & 1u;
}

bool CmBitSet::set(int32_t bit, bool on)
{
    if (bit < 0)
        return false;
    const size_t word = static_cast<size_t>(bit) / 32;
    if (word >= m_words.size()) {
        if (!on)
            return true;
        m_words.resize(word + 1, 0u);
    }
    const uint32_t mask = 1u << (bit % 32);
    m_words[word] = on ? (m_words[word] | mask) : (m_words[word] & ~mask);
    return true;
}
