#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "foundation/object/cmobject.h"

namespace platform {
class Clock;
}
class TClock;
class TTimerThread;

// Ticks a TClock from its own "Timer" thread (priority level 3): every period the thread stamps the
// system time and calls the clock's tick. The thread keeps to a fixed grid of periods, so a slow
// tick does not push the later ones back; after a stall longer than a period it starts a new grid
// rather than catching up with a burst of ticks.
//
// A timer that is registered as an idle handler also ticks from the user-interface thread: the
// message "Idle" stamps and ticks the most recently constructed timer.
//
// The system time comes from a time source (the system's monotonic clock unless a test gives a
// manual one). Threads: the owner's thread starts and stops the timer (stop joins the thread,
// waiting at most a second);
// getSystemTime may be read from any thread.
class TTimer : public CmObject {
    CM_DECLARE_CLASS(TTimer, CmObject)

public:
    explicit TTimer(TClock* clock = nullptr, double period = 0.02);
    TTimer(const TTimer&) = delete;
    TTimer& operator=(const TTimer&) = delete;
    ~TTimer() override;

    // "Idle": stamps and ticks the most recent timer; answers 1.
    int32_t notify(FMessage& message) override;

    // The clock's tick, while running and with a clock.
    virtual void tick();
    // Not counted.
    virtual void setClock(TClock* clock);
    // Starts the thread with a sleep of trunc(period × 1000) ms; true when running (also before).
    virtual bool start();
    // Stops and joins the thread; true. False when the thread, asked to stop, is still in a tick
    // after 1000 ms: it keeps running until that tick ends (never discarded while it runs), ticks
    // no more, and a later stop (or the destructor, without a limit) joins it. False, nothing
    // done, from the timer's own thread (a timer is never stopped or destroyed from its own tick).
    virtual bool stop();
    virtual void setUserTime(double time);
    // Restarts a running timer with the new period; true.
    virtual bool setPeriod(double seconds);
    virtual double getPeriod() const { return m_period.load(std::memory_order_acquire); }
    virtual double getResolution() const { return m_resolution; }
    virtual double getUserTime() const { return m_userTime; }
    // The last stamped system time in seconds; 0 before the first stamp.
    virtual double getSystemTime() const;

    // Null: the system clock. Set before start.
    void setTimeSource(const platform::Clock* source);
    // Reads the time source into the system time.
    void stampSystemTime();
    // The last stamp in nanoseconds.
    double getSystemNanoseconds() const { return m_systemNanoseconds.load(std::memory_order_acquire); }
    bool isRunning() const { return m_running.load(std::memory_order_acquire); }
    // The thread's sleep for the current period, in milliseconds.
    int32_t getSleepMilliseconds() const;
    // The most recently constructed timer still alive, or null.
    static TTimer* mostRecent();

private:
    friend class TTimerThread;

    std::atomic<double> m_period;
    double m_resolution = 20000000.0;
    double m_userTime = 0.0;
    std::atomic<double> m_systemNanoseconds{0.0};
    TClock* m_clock = nullptr;
    const platform::Clock* m_timeSource = nullptr;
    std::unique_ptr<TTimerThread> m_thread;
    std::atomic<bool> m_running{false};
};
