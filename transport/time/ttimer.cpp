#include "transport/time/ttimer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "foundation/message/fmessage.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/thread/fthread.h"
#include "platform/clock.h"
#include "transport/time/tclock.h"

CM_REGISTER_CLASS(TTimer, 0)

namespace {
std::atomic<TTimer*> s_mostRecentTimer{nullptr};

// Long periods sleep in slices so that a stop request is seen soon.
constexpr int64_t kMaxSleepSliceNs = 20'000'000;
constexpr int32_t kStopWaitMs = 1000;
} // namespace

// The body of a running TTimer: sleeps to the next point of its grid, stamps, ticks.
class TTimerThread : public Orvantide::FThread {
public:
    TTimerThread(TTimer& timer, int32_t sleepMs) : m_timer(timer), m_sleepMs(sleepMs) {}
    ~TTimerThread() override
    {
        requestStop();
        (void)waitForEnd(-1);
    }

    int32_t run() override
    {
        const int64_t period = static_cast<int64_t>(m_sleepMs) * 1'000'000;
        int64_t next = platform::monotonicNanoseconds() + period;
        while (!isStopRequested()) {
            for (int64_t now = platform::monotonicNanoseconds(); now < next && !isStopRequested();
                 now = platform::monotonicNanoseconds())
                std::this_thread::sleep_for(std::chrono::nanoseconds(std::min(next - now, kMaxSleepSliceNs)));
            if (isStopRequested())
                break;
            m_timer.stampSystemTime();
            m_timer.tick();
            next += period;
            // After a stall of more than a period, a new grid from now rather than a burst.
            const int64_t now = platform::monotonicNanoseconds();
            if (now - next >= period)
                next = now + period;
        }
        return 0;
    }

private:
    TTimer& m_timer;
    int32_t m_sleepMs;
};

TTimer::TTimer(TClock* clock, double period) : m_period(period), m_clock(clock)
{
    s_mostRecentTimer.store(this, std::memory_order_release);
}

TTimer::~TTimer()
{
    // The thread reads this timer: the destructor must outwait even a tick that overran stop.
    if (!stop())
        m_thread.reset();
    TTimer* self = this;
    s_mostRecentTimer.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
}

TTimer* TTimer::mostRecent()
{
    return s_mostRecentTimer.load(std::memory_order_acquire);
}

int32_t TTimer::notify(FMessage& message)
{
    if (message.hasName("Idle")) {
        if (TTimer* timer = mostRecent()) {
            timer->stampSystemTime();
            timer->tick();
        }
        return 1;
    }
    return CmObject::notify(message);
}

void TTimer::tick()
{
    if (m_running.load(std::memory_order_acquire) && m_clock)
        m_clock->tick();
}

void TTimer::setClock(TClock* clock)
{
    m_clock = clock;
}

int32_t TTimer::getSleepMilliseconds() const
{
    const double ms = std::trunc(getPeriod() * 1000.0);
    // A period that gives no whole millisecond would spin; one is the least the thread sleeps.
    if (!(ms >= 1.0))
        return 1;
    return ms > 1'000'000.0 ? 1'000'000 : static_cast<int32_t>(ms);
}

bool TTimer::start()
{
    if (m_running.load(std::memory_order_acquire))
        return true;
    m_userTime = 0.0;
    auto thread = std::make_unique<TTimerThread>(*this, getSleepMilliseconds());
    (void)thread->setPriority(3);
    m_running.store(true, std::memory_order_release);
    stampSystemTime();
    if (!thread->start("Timer")) {
        m_running.store(false, std::memory_order_release);
        return false;
    }
    m_thread = std::move(thread);
    return true;
}

bool TTimer::stop()
{
    if (!m_running.load(std::memory_order_acquire))
        return true;
    if (m_thread) {
        // Its own tick cannot join the thread it runs on.
        if (m_thread->isCurrentThread())
            return false;
        m_thread->requestStop();
        // Bounded, so that the user-interface thread stays responsive: a thread still in a long
        // tick keeps running (it is never discarded while it runs) and the caller hears false.
        if (!m_thread->waitForEnd(kStopWaitMs))
            return false;
        m_thread.reset();
    }
    m_running.store(false, std::memory_order_release);
    return true;
}

void TTimer::setUserTime(double time)
{
    m_userTime = time;
}

bool TTimer::setPeriod(double seconds)
{
    const bool wasRunning = isRunning();
    if (wasRunning)
        stop();
    m_period.store(seconds, std::memory_order_release);
    m_resolution = 20000000.0;
    if (wasRunning)
        (void)start();
    return true;
}

double TTimer::getSystemTime() const
{
    return getSystemNanoseconds() / 1e9;
}

void TTimer::setTimeSource(const platform::Clock* source)
{
    m_timeSource = source;
}

void TTimer::stampSystemTime()
{
    const int64_t ns = m_timeSource ? m_timeSource->nanoseconds() : platform::monotonicNanoseconds();
    m_systemNanoseconds.store(static_cast<double>(ns), std::memory_order_release);
}
