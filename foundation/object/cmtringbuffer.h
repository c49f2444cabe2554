#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>

namespace Orvantide {

// A ring of N entries holding at most N - 1 (equal indexes mean empty). One producer thread and one
// consumer thread share it without a lock: the producer moves only the write index, the consumer
// only the read index, each publishing with release and reading the other's with acquire. Resizing
// and reset belong to whoever owns the ring while neither side runs.
template <class T>
class CmTRingBuffer {
    static_assert(std::is_trivially_copyable_v<T>, "entries are copied as bytes");

public:
    CmTRingBuffer() = default;
    explicit CmTRingBuffer(int32_t capacity) { setCapacity(capacity); }
    CmTRingBuffer(const CmTRingBuffer&) = delete;
    CmTRingBuffer& operator=(const CmTRingBuffer&) = delete;

    // Drops the content and the old storage; a capacity of 0 or less leaves the ring without storage.
    void setCapacity(int32_t capacity)
    {
        m_values.reset();
        m_capacity = 0;
        if (capacity > 0) {
            m_values = std::make_unique<T[]>(static_cast<size_t>(capacity));
            m_capacity = capacity;
        }
        reset();
    }
    int32_t getCapacity() const { return m_capacity; }
    void reset()
    {
        m_write.store(0, std::memory_order_relaxed);
        m_read.store(0, std::memory_order_relaxed);
    }

    // Entries stored; either side may ask (the other side's index may move meanwhile).
    int32_t count() const
    {
        const int32_t w = m_write.load(std::memory_order_acquire);
        const int32_t r = m_read.load(std::memory_order_acquire);
        return w >= r ? w - r : w - r + m_capacity;
    }
    // The capacity when empty, otherwise the capacity minus the entries stored.
    int32_t freeSpace() const { return m_capacity - count(); }

    // Producer side. False (nothing stored) when the ring is full.
    bool push(const T& value)
    {
        const int32_t w = m_write.load(std::memory_order_relaxed);
        const int32_t next = w + 1 == m_capacity ? 0 : w + 1;
        if (m_capacity == 0 || next == m_read.load(std::memory_order_acquire))
            return false;
        m_values[static_cast<size_t>(w)] = value;
        m_write.store(next, std::memory_order_release);
        return true;
    }
    // Producer side. Stores up to n values; answers how many it stored.
    int32_t push(const T* values, int32_t n)
    {
        if (n <= 0 || m_capacity == 0)
            return 0;
        const int32_t w = m_write.load(std::memory_order_relaxed);
        const int32_t r = m_read.load(std::memory_order_acquire);
        const int32_t room = (r > w ? r - w : r - w + m_capacity) - 1;
        const int32_t taken = std::min(n, room);
        const int32_t first = std::min(taken, m_capacity - w);
        std::memcpy(&m_values[static_cast<size_t>(w)], values, sizeof(T) * static_cast<size_t>(first));
        std::memcpy(&m_values[0], values + first, sizeof(T) * static_cast<size_t>(taken - first));
        const int32_t next = w + taken;
        m_write.store(next >= m_capacity ? next - m_capacity : next, std::memory_order_release);
        return taken;
    }

    // Consumer side. One value; false when the ring is empty.
    bool pop(T& out)
    {
        const int32_t r = m_read.load(std::memory_order_relaxed);
        if (m_capacity == 0 || r == m_write.load(std::memory_order_acquire))
            return false;
        out = m_values[static_cast<size_t>(r)];
        m_read.store(r + 1 == m_capacity ? 0 : r + 1, std::memory_order_release);
        return true;
    }

    // Consumer side. Copies up to n values into out (or drops them when out is null); answers how
    // many it took.
    int32_t pop(T* out, int32_t n)
    {
        if (n <= 0 || m_capacity == 0)
            return 0;
        const int32_t r = m_read.load(std::memory_order_relaxed);
        const int32_t w = m_write.load(std::memory_order_acquire);
        const int32_t stored = w >= r ? w - r : w - r + m_capacity;
        const int32_t taken = std::min(n, stored);
        if (out) {
            const int32_t first = std::min(taken, m_capacity - r);
            std::memcpy(out, &m_values[static_cast<size_t>(r)], sizeof(T) * static_cast<size_t>(first));
            std::memcpy(out + first, &m_values[0], sizeof(T) * static_cast<size_t>(taken - first));
        }
        const int32_t next = r + taken;
        m_read.store(next >= m_capacity ? next - m_capacity : next, std::memory_order_release);
        return taken;
    }

private:
    std::unique_ptr<T[]> m_values;
    int32_t m_capacity = 0;
    std::atomic<int32_t> m_write{0};
    std::atomic<int32_t> m_read{0};
};

} // namespace Orvantide
