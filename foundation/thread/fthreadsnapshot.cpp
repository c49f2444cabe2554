#include "foundation/thread/fthreadsnapshot.h"

#include <algorithm>
#include <vector>

#include "platform/thread.h"

bool FThreadSnapshot::takeSnapshot()
{
    m_count = 0;
    m_newCount = 0;
    std::vector<int32_t> ids;
    if (!platform::listThreadIds(ids) || ids.empty())
        return false;
    for (const int32_t id : ids) {
        if (m_count == kMaxThreads)
            break;
        m_ids[m_count++] = id;
    }
    return true;
}

int32_t FThreadSnapshot::collectNewThreads()
{
    std::vector<int32_t> ids;
    if (!platform::listThreadIds(ids))
        return -1;
    const int32_t* knownEnd = m_ids + m_count;
    for (const int32_t id : ids) {
        if (m_newCount == kMaxNewThreads)
            break;
        const int32_t* newEnd = m_newIds + m_newCount;
        if (std::find(static_cast<const int32_t*>(m_ids), knownEnd, id) == knownEnd && std::find(static_cast<const int32_t*>(m_newIds), newEnd, id) == newEnd)
            m_newIds[m_newCount++] = id;
    }
    return static_cast<int32_t>(ids.size());
}

int32_t FThreadSnapshot::openNewThread(int32_t index) const
{
    if (index < 0 || index >= m_newCount)
        return 0;
    return m_newIds[index];
}
