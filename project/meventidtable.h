#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>

class MEvent;

// The project root's table of event identifiers: small numbers that stored objects use to refer to
// events of the same project. The table holds no references (the tree owns the events) and keeps its
// entries in ascending key order, with a reverse index so that asking for an event's key never
// searches the table.
//
// Keys are stored in 16 bits. A new key is the last key plus one while that fits; past 65,535 the
// lowest key that a purge released is reused: a released key belonged to an event that left the
// tree, so nothing stored with the project can still refer to it. Only with more than 65,535 events
// alive does a key go beyond 16 bits; the binary form then refuses to store the table rather than
// cut keys short (fitsSixteenBits). User-interface thread.
class MEventIdTable {
public:
    static constexpr int32_t kMaxKey = 65535;

    // The event's key, issuing one when it has none; 0 for null.
    int32_t issue(MEvent* event);
    // The event under key, or null.
    MEvent* find(int32_t key) const;
    // The key of event, or 0.
    int32_t keyOf(const MEvent* event) const;
    // Enters a pair read from a file. False for a key below 1 or a key or event already entered (the
    // first pair wins).
    bool add(int32_t key, MEvent* event);
    // Removes every entry whose event is not in alive; answers how many went.
    int32_t purge(const std::unordered_set<const MEvent*>& alive);
    bool contains(const MEvent* event) const { return m_keys.count(event) != 0; }
    void clear();

    int32_t count() const { return static_cast<int32_t>(m_events.size()); }
    // Whether every key can be stored in 16 bits.
    bool fitsSixteenBits() const { return m_events.empty() || m_events.rbegin()->first <= kMaxKey; }
    bool empty() const { return m_events.empty(); }
    // Ascending key order.
    const std::map<int32_t, MEvent*>& entries() const { return m_events; }

private:
    int32_t freeKey();

    std::map<int32_t, MEvent*> m_events;               // not referenced
    std::unordered_map<const MEvent*, int32_t> m_keys; // the reverse index
    // 16-bit keys not in use below the last key: released by purges and, once the last key passed
    // the limit, the gaps of a table read from a file (found then, once).
    std::set<int32_t> m_released;
    bool m_gapsKnown = true;
};
