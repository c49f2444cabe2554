#include "project/meventidtable.h"

int32_t MEventIdTable::issue(MEvent* event)
{
    if (!event)
        return 0;
    if (auto found = m_keys.find(event); found != m_keys.end())
        return found->second;
    const int32_t key = freeKey();
    m_events.emplace(key, event);
    m_keys.emplace(event, key);
    return key;
}

int32_t MEventIdTable::freeKey()
{
    const int32_t next = m_events.empty() ? 1 : m_events.rbegin()->first + 1;
    if (next <= kMaxKey) {
        m_released.erase(next);
        return next;
    }
    // Every 16-bit key was issued once: take the lowest one no event holds any more.
    if (!m_gapsKnown) {
        int32_t expected = 1;
        for (const auto& entry : m_events) {
            if (entry.first > kMaxKey)
                break;
            for (; expected < entry.first; ++expected)
                m_released.insert(expected);
            expected = entry.first + 1;
        }
        for (; expected <= kMaxKey; ++expected)
            m_released.insert(expected);
        m_gapsKnown = true;
    }
    if (m_released.empty())
        return next;
    const int32_t key = *m_released.begin();
    m_released.erase(m_released.begin());
    return key;
}

MEvent* MEventIdTable::find(int32_t key) const
{
    auto found = m_events.find(key);
    return found == m_events.end() ? nullptr : found->second;
}

int32_t MEventIdTable::keyOf(const MEvent* event) const
{
    auto found = m_keys.find(event);
    return found == m_keys.end() ? 0 : found->second;
}

bool MEventIdTable::add(int32_t key, MEvent* event)
{
    if (!event || key < 1 || m_keys.count(event) != 0)
        return false;
    if (!m_events.emplace(key, event).second)
        return false;
    m_keys.emplace(event, key);
    m_released.erase(key);
    m_gapsKnown = false;
    return true;
}

int32_t MEventIdTable::purge(const std::unordered_set<const MEvent*>& alive)
{
    int32_t removed = 0;
    for (auto entry = m_events.begin(); entry != m_events.end();) {
        if (alive.count(entry->second) != 0) {
            ++entry;
            continue;
        }
        m_keys.erase(entry->second);
        if (entry->first <= kMaxKey)
            m_released.insert(entry->first);
        entry = m_events.erase(entry);
        ++removed;
    }
    return removed;
}

void MEventIdTable::clear()
{
    m_events.clear();
    m_keys.clear();
    m_released.clear();
    m_gapsKnown = true;
}
