#include "foundation/util/processorinfo.h"

#include <algorithm>

#include "platform/thread.h"

ProcessorInfo::ProcessorInfo() : m_processorCount(platform::processorCount())
{
    if (!platform::usableProcessors(m_usable))
        m_usable.clear();
    std::sort(m_usable.begin(), m_usable.end());
}

ProcessorInfo::ProcessorInfo(int32_t processorCount, std::vector<int32_t> usable)
    : m_processorCount(processorCount > 0 ? processorCount : 0), m_usable(std::move(usable))
{
    std::sort(m_usable.begin(), m_usable.end());
    m_usable.erase(std::unique(m_usable.begin(), m_usable.end()), m_usable.end());
}

bool ProcessorInfo::isProcessorUsable(int32_t index) const
{
    if (index < 0 || index >= m_processorCount)
        return false;
    return std::binary_search(m_usable.begin(), m_usable.end(), index);
}
