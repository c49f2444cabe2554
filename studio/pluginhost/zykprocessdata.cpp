#include "studio/pluginhost/zykprocessdata.h"

#include <algorithm>

Orvantide::tresult ZykParamValueQueue::getPoint(int32_t index, int32_t* sampleOffset, double* value)
{
    if (index < 0 || index >= kMaxPoints)
        return Orvantide::kResultFalse;
    if (sampleOffset)
        *sampleOffset = m_points[index].sampleOffset;
    if (value)
        *value = m_points[index].value;
    return Orvantide::kResultOk;
}

Orvantide::tresult ZykParamValueQueue::addPoint(int32_t sampleOffset, double value, int32_t* index)
{
    const int32_t slot = m_count < kMaxPoints ? m_count : kMaxPoints - 1;
    m_points[slot].sampleOffset = sampleOffset;
    m_points[slot].value = static_cast<float>(value);
    if (m_count < kMaxPoints)
        ++m_count;
    if (index)
        *index = slot;
    return Orvantide::kResultOk;
}

ZykParamValueQueue* ZykParameterChanges::getParameterData(int32_t index)
{
    if (index < 0 || index >= m_count)
        return nullptr;
    return &m_queues[static_cast<size_t>(index)];
}

ZykParamValueQueue* ZykParameterChanges::addParameterData(uint32_t id, int32_t* index)
{
    if (m_count >= static_cast<int32_t>(m_queues.size()))
        return nullptr;
    ZykParamValueQueue& queue = m_queues[static_cast<size_t>(m_count)];
    queue.reset(id);
    if (index)
        *index = m_count;
    ++m_count;
    return &queue;
}

bool ZykParameterChanges::hasQueueFor(uint32_t id) const
{
    for (int32_t i = 0; i < m_count; ++i)
        if (m_queues[static_cast<size_t>(i)].id() == id)
            return true;
    return false;
}

ZykParamValueQueue* ZykParameterChanges::findParameterData(uint32_t id, int32_t* index)
{
    for (int32_t i = 0; i < m_count; ++i) {
        if (m_queues[static_cast<size_t>(i)].id() == id) {
            if (index)
                *index = i;
            return &m_queues[static_cast<size_t>(i)];
        }
    }
    return nullptr;
}

ZykParamValueQueue* ZykParameterChanges::findOrAddParameterData(uint32_t id, int32_t* index)
{
    if (ZykParamValueQueue* queue = findParameterData(id, index))
        return queue;
    return addParameterData(id, index);
}

void ZykParameterChanges::clear()
{
    for (int32_t i = 0; i < m_count; ++i)
        m_queues[static_cast<size_t>(i)].clearPoints();
    m_count = 0;
}

void ZykParameterChanges::allocateQueues(int32_t n)
{
    n = std::clamp(n, 0, kMaxQueues);
    m_queues.clear();
    m_queues.shrink_to_fit();
    m_queues.resize(static_cast<size_t>(n));
    m_count = 0;
}

ZykEventList::ZykEventList() : m_events(std::make_unique<ZykEvent[]>(kCapacity)) {}

Orvantide::tresult ZykEventList::getEvent(int32_t index, ZykEvent* event)
{
    if (!event || index < 0 || index >= m_count)
        return Orvantide::kResultFalse;
    *event = m_events[static_cast<size_t>(index)];
    return Orvantide::kResultOk;
}

Orvantide::tresult ZykEventList::addEvent(ZykEvent* event)
{
    if (!event)
        return Orvantide::kResultFalse;
    if (m_count + 1 >= kCapacity)
        return kOutOfMemory;
    m_events[static_cast<size_t>(m_count++)] = *event;
    return Orvantide::kResultOk;
}
