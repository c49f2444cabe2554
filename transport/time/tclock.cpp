#include "transport/time/tclock.h"

#include "foundation/object/cmclassinfo.h"
#include "transport/time/ttimer.h"

CM_REGISTER_CLASS(TClock, 0)

namespace {
void tickClock(TClock* clock)
{
    if (clock)
        clock->tick();
}
} // namespace

TClock::TClock(double period, bool running)
    : m_interval(gSecondsDomain, 0.0), m_period(period), m_running(running)
{
}

TClock::TClock(const TClock& other)
    : CmObject(other), m_nextClock(other.m_nextClock), m_previousClock(other.m_previousClock),
      m_timer(other.m_timer), m_interval(other.m_interval), m_period(other.m_period),
      m_running(other.m_running), m_ownsTimer(false), m_priority(other.m_priority)
{
}

TClock::~TClock()
{
    if (m_ownsTimer && m_timer) {
        m_timer->stop();
        m_timer->setClock(nullptr);
        m_timer->releaseReference();
    }
}

TClock::TickFunction TClock::getTickFunction() const
{
    return &tickClock;
}

bool TClock::addClock(TClock* clock)
{
    if (!clock || clock == this)
        return false;
    TClock* before = this;
    while (before->m_nextClock && before->m_nextClock->getPriority() >= clock->getPriority())
        before = before->m_nextClock;
    clock->m_previousClock = before;
    clock->m_nextClock = before->m_nextClock;
    if (before->m_nextClock)
        before->m_nextClock->m_previousClock = clock;
    before->m_nextClock = clock;
    return true;
}

void TClock::setTimer(Orvantide::IPtr<TTimer> timer)
{
    if (m_timer || !timer)
        return;
    m_timer = timer.take();
    m_ownsTimer = true;
}

void TClock::lendTimer(TTimer* timer)
{
    if (m_timer || !timer)
        return;
    m_timer = timer;
    m_ownsTimer = false;
}

bool TClock::start()
{
    if (!m_timer) {
        m_timer = new TTimer(this, m_period);
        m_ownsTimer = true;
    }
    m_timer->setClock(this);
    m_timer->setPeriod(m_period);
    m_running = true;
    return m_timer->start();
}

bool TClock::stop()
{
    if (m_timer)
        m_timer->stop();
    m_running = false;
    return true;
}

void TClock::setRunning(bool running)
{
    m_running = running;
}

void TClock::setInterval(const TTime& interval)
{
    m_interval = interval;
    setPeriod(interval.getValueIn(gSecondsDomain));
}

void TClock::setPeriod(double seconds)
{
    m_period = seconds;
    if (m_timer)
        (void)m_timer->setPeriod(seconds);
}

bool TClock::getInterval(TTime& out) const
{
    out.setTime(m_interval);
    return true;
}

void TClock::setPriority(int32_t priority)
{
    m_priority = priority;
}

double TClock::getSystemTime() const
{
    return m_timer ? m_timer->getSystemTime() : 0.0;
}
