#include "foundation/message/fidset.h"

#include <limits>

FIDSet::FIDSet(int32_t firstID, int32_t growStep) : m_firstID(firstID), m_growStep(growStep > 0 ? growStep : 1)
{
}

int32_t FIDSet::takeID()
{
    std::size_t position = m_lowestFree;
    while (position < m_used.size() && m_used[position])
        ++position;
    if (position == m_used.size()) {
        // Identifiers past INT32_MAX cannot be handed out.
        const int64_t room = int64_t(std::numeric_limits<int32_t>::max()) - m_firstID - int64_t(m_used.size()) + 1;
        if (room <= 0)
            return -1;
        m_used.resize(m_used.size() + static_cast<std::size_t>(room < m_growStep ? room : m_growStep), false);
    }
    m_used[position] = true;
    m_lowestFree = position + 1;
    ++m_usedCount;
    return static_cast<int32_t>(m_firstID + static_cast<int64_t>(position));
}

void FIDSet::releaseID(int32_t id)
{
    if (!isUsed(id))
        return;
    const std::size_t position = static_cast<std::size_t>(int64_t(id) - m_firstID);
    m_used[position] = false;
    --m_usedCount;
    if (position < m_lowestFree)
        m_lowestFree = position;
}

bool FIDSet::isUsed(int32_t id) const
{
    const int64_t position = int64_t(id) - m_firstID;
    return position >= 0 && position < int64_t(m_used.size()) && m_used[static_cast<std::size_t>(position)];
}
