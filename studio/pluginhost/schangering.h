#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

// A parameter change that came out of the block thread, with the system time (nanoseconds) at which
// the user interface is to show it. A slot whose time is kEmpty is free.
struct SChange {
    static constexpr double kEmpty = 9999999999999998.0;

    std::atomic<double> time{kEmpty};
    int32_t id = -1;
    float value = 0.0f;
};

// The return ring of a plug-in device: the block thread pushes, the user-interface thread pops what
// is due. One writer and one reader; a slot's time publishes it (release after ID and value) and
// frees it (release after they were read). Sized while neither side runs.
class SChangeRing {
public:
    static constexpr int32_t kMaxCapacity = 128;

    // capacity = min(n, 128) empty slots; positions and pending count back to 0.
    void allocate(int32_t n);
    int32_t getCapacity() const { return m_capacity; }
    int32_t getPending() const { return m_pending.load(std::memory_order_acquire); }

    // Block thread. False (the entry is dropped) when the slot at the write position is occupied.
    bool push(int32_t id, float value, double time);
    // User-interface thread. False when the slot at the read position is free or not due at now.
    bool popDue(double now, int32_t& id, float& value);

private:
    std::unique_ptr<SChange[]> m_slots;
    int32_t m_capacity = 0;
    int32_t m_read = 0;
    int32_t m_write = 0;
    std::atomic<int32_t> m_pending{0};
};
