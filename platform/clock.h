#pragma once

#include <atomic>
#include <cstdint>

// Time for measuring intervals: the system's monotonic clock in 64-bit nanoseconds, never set back.
// Code that must be testable takes a Clock and is handed a ManualClock by its tests.
namespace platform {

// Nanoseconds of CLOCK_MONOTONIC; only differences mean anything. Any thread.
int64_t monotonicNanoseconds();

class Clock {
public:
    virtual ~Clock() = default;
    virtual int64_t nanoseconds() const = 0;
};

// The monotonic clock. Any thread.
class SystemClock : public Clock {
public:
    int64_t nanoseconds() const override;
};

// The program's one system clock.
Clock& systemClock();

// A clock that moves only when told to. Any thread may read it while one thread moves it.
class ManualClock : public Clock {
public:
    explicit ManualClock(int64_t start = 0) : m_now(start) {}

    int64_t nanoseconds() const override { return m_now.load(std::memory_order_acquire); }
    void set(int64_t now) { m_now.store(now, std::memory_order_release); }
    void advance(int64_t delta) { m_now.fetch_add(delta, std::memory_order_acq_rel); }

private:
    std::atomic<int64_t> m_now;
};

} // namespace platform
