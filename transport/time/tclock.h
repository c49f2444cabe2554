#pragma once

#include <cstdint>

#include "foundation/object/cmobject.h"
#include "transport/time/ttime.h"

class TTimer;

// A clock that ticks at a period through a TTimer, and a chain of dependent clocks ordered by
// descending priority. The base tick does nothing; subclasses (the transport's clock) do the work.
//
// A clock makes and owns its timer on first start unless one was lent to it beforehand.
// Threads: the owner's thread starts and stops the clock; tick runs on the timer's thread.
class TClock : public CmObject {
    CM_DECLARE_CLASS(TClock, CmObject)

public:
    using TickFunction = void (*)(TClock* clock);

    explicit TClock(double period = 0.0, bool running = false);
    // Copies the links, interval, period, flags and priority; the timer is shared as lent, never
    // owned, so that only the original deletes it.
    TClock(const TClock& other);
    TClock& operator=(const TClock&) = delete;
    ~TClock() override;

    virtual void tick() {}
    virtual TickFunction getTickFunction() const;
    // Inserts into the chain after this clock, by descending priority, after those of equal
    // priority; true.
    virtual bool addClock(TClock* clock);
    virtual bool start();
    virtual bool stop();
    virtual void setRunning(bool running);
    virtual bool isRunning() const { return m_running; }
    // Stores the interval and sets the period to its seconds.
    virtual void setInterval(const TTime& interval);
    // Hands the period to the timer when there is one.
    virtual void setPeriod(double seconds);
    virtual bool getInterval(TTime& out) const;
    virtual double getPeriod() const { return m_period; }
    virtual void setPriority(int32_t priority);
    virtual int32_t getPriority() const { return m_priority; }
    // The timer's system time, 0 without a timer.
    virtual double getSystemTime() const;

    // A timer for the clock to use, only while the clock has none: setTimer hands the holder's
    // reference to the clock (released with it); lendTimer only lends, the caller keeps it alive.
    void setTimer(Orvantide::IPtr<TTimer> timer);
    void lendTimer(TTimer* timer);
    TTimer* getTimer() const { return m_timer; }
    TClock* getNextClock() const { return m_nextClock; }
    TClock* getPreviousClock() const { return m_previousClock; }

private:
    TClock* m_nextClock = nullptr;
    TClock* m_previousClock = nullptr;
    TTimer* m_timer = nullptr;
    TTime m_interval;
    double m_period = 0.0;
    bool m_running = false;
    bool m_ownsTimer = false;
    int32_t m_priority = 0;
};
