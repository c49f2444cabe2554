#include "studio/pluginhost/schangering.h"

#include <algorithm>

void SChangeRing::allocate(int32_t n)
{
    m_capacity = std::clamp(n, 0, kMaxCapacity);
    m_slots.reset();
    if (m_capacity > 0)
        m_slots = std::make_unique<SChange[]>(static_cast<size_t>(m_capacity));
    m_read = 0;
    m_write = 0;
    m_pending.store(0, std::memory_order_release);
}

bool SChangeRing::push(int32_t id, float value, double time)
{
    if (m_capacity == 0)
        return false;
    SChange& slot = m_slots[static_cast<size_t>(m_write)];
    if (slot.time.load(std::memory_order_acquire) != SChange::kEmpty)
        return false;
    slot.id = id;
    slot.value = value;
    slot.time.store(time, std::memory_order_release);
    m_write = m_write + 1 == m_capacity ? 0 : m_write + 1;
    m_pending.fetch_add(1, std::memory_order_acq_rel);
    return true;
}

bool SChangeRing::popDue(double now, int32_t& id, float& value)
{
    if (m_capacity == 0)
        return false;
    SChange& slot = m_slots[static_cast<size_t>(m_read)];
    const double time = slot.time.load(std::memory_order_acquire);
    if (time == SChange::kEmpty || time > now)
        return false;
    id = slot.id;
    value = slot.value;
    slot.time.store(SChange::kEmpty, std::memory_order_release);
    m_read = m_read + 1 == m_capacity ? 0 : m_read + 1;
    m_pending.fetch_sub(1, std::memory_order_acq_rel);
    return true;
}
