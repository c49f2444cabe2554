#include "project/marrayaccessor.h"

#include <algorithm>

#include "foundation/object/cmclassinfo.h"
#include "project/marraynode.h"
#include "project/mnodelock.h"

CM_REGISTER_CLASS(MArrayAccessor, 0)

MArrayAccessor::MArrayAccessor(MArrayNode* node, MLockMode mode) : MAccessor(mode), m_node(node)
{
    if (m_node)
        m_node->addReference();
    takeLock();
    // Read under the lock: a writer may be inserting until then.
    if (m_node)
        m_index = m_node->getCount() > 0 ? 0 : -1;
}

MArrayAccessor::MArrayAccessor(const MArrayAccessor& other) : MAccessor(other), m_node(other.m_node), m_index(other.m_index)
{
    if (m_node)
        m_node->addReference();
    takeLock();
}

MArrayAccessor::~MArrayAccessor()
{
    MNodeLock::give(m_lock, m_mode);
    if (m_node) {
        // Announced after the lock is free, once for everything done through this accessor.
        if (m_mode == MLockMode::kWrite)
            m_node->commitChanges();
        m_node->releaseReference();
    }
}

void MArrayAccessor::takeLock()
{
    m_lock = m_node ? m_node->getLock() : nullptr;
    MNodeLock::take(m_lock, m_mode);
}

int32_t MArrayAccessor::eventCount() const
{
    return m_node ? m_node->events().count() : 0;
}

MEvent* MArrayAccessor::eventAt(int32_t index) const
{
    return m_node ? m_node->events().eventAt(index) : nullptr;
}

bool MArrayAccessor::isDone()
{
    return m_index < 0 || m_index >= eventCount();
}

MEvent* MArrayAccessor::next()
{
    const int32_t i = m_index;
    m_index = i + 1;
    MEvent* answer = eventAt(i);
    if (m_filter)
        while (!isDone() && !accepts(eventAt(m_index)))
            ++m_index;
    return answer;
}

MEvent* MArrayAccessor::previous()
{
    const int32_t i = m_index;
    m_index = i - 1;
    MEvent* answer = eventAt(i);
    if (m_filter)
        while (!isDone() && !accepts(eventAt(m_index)))
            --m_index;
    return answer;
}

MEvent* MArrayAccessor::current()
{
    return eventAt(m_index);
}

void MArrayAccessor::first()
{
    m_index = 0;
    if (m_filter && !isDone() && !accepts(current()))
        next();
}

void MArrayAccessor::last()
{
    m_index = std::max(eventCount() - 1, 0);
    if (m_filter && !isDone() && !accepts(current()))
        previous();
}

int32_t MArrayAccessor::count()
{
    if (!m_filter)
        return eventCount();
    int32_t accepted = 0;
    for (int32_t i = 0; i < eventCount(); ++i)
        accepted += accepts(eventAt(i)) ? 1 : 0;
    return accepted;
}

MEvent* MArrayAccessor::getAt(int32_t index)
{
    if (!m_filter)
        return eventAt(index);
    int32_t counter = -1;
    for (int32_t i = 0; i < eventCount(); ++i) {
        MEvent* event = eventAt(i);
        if (accepts(event) && ++counter == index)
            return event;
    }
    return nullptr;
}

int32_t MArrayAccessor::indexOf(MEvent* event)
{
    if (!m_node)
        return -1;
    if (!m_filter)
        return m_node->indexOf(event);
    int32_t counter = -1;
    for (int32_t i = 0; i < eventCount(); ++i) {
        MEvent* element = eventAt(i);
        if (accepts(element))
            ++counter;
        if (element == event)
            return counter;
    }
    return -1;
}

void MArrayAccessor::seek(MEvent* event)
{
    m_index = 0;
    while (!isDone() && eventAt(m_index) != event)
        ++m_index;
}

void MArrayAccessor::seekTime(double time)
{
    const int32_t n = eventCount();
    if (n <= 2) {
        if (n == 2)
            MAccessor::seekTime(time);
        else
            m_index = n == 1 ? 0 : -1;
        return;
    }
    if (isDone())
        first();
    if (MEvent* event = current(); event && event->getStart() == time)
        return;
    const MEventArray& events = m_node->events();
    int32_t low = 0;
    int32_t high = n - 1;
    while (low <= high) {
        // An arithmetic halving: low 0 and high -1 give -1.
        const int32_t mid = (low + high) >> 1;
        const double start = events.eventAt(mid)->getStart();
        if (start == time) {
            int32_t runStart = mid;
            while (runStart > 0 && eventAt(runStart - 1)->getStart() == time)
                --runStart;
            m_index = runStart;
            return;
        }
        if (time < start)
            high = mid - 1;
        else
            low = mid + 1;
    }
    // The last event that starts before the time.
    m_index = std::clamp(high, 0, n - 1);
}

bool MArrayAccessor::removeIndex(int32_t index)
{
    MEvent* event = eventAt(index);
    if (!event)
        return false;
    m_node->includeEvent(event, true);
    return m_node->removeAtUnlocked(index);
}

bool MArrayAccessor::removeCurrent()
{
    return removeIndex(m_index);
}

bool MArrayAccessor::remove(MEvent* event)
{
    if (!m_node)
        return false;
    const int32_t index = m_node->indexOf(event);
    return index >= 0 && removeIndex(index);
}

bool MArrayAccessor::insert(MEvent* event)
{
    if (!m_node || !m_node->insertUnlocked(event))
        return false;
    if (!event->hasFlag(MEvent::kRecord))
        m_node->includeEvent(event, true);
    return true;
}

bool MArrayAccessor::contains(MEvent* event)
{
    return m_node && event && m_node->events().contains(event);
}

bool MArrayAccessor::removeAll()
{
    int32_t i = 0;
    while (i < eventCount()) {
        MEvent* event = eventAt(i);
        if (!accepts(event)) {
            ++i;
            continue;
        }
        if (!removeIndex(i))
            return false;
        event->releaseReference();
    }
    return true;
}
