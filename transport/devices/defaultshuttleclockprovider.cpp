#include "transport/devices/defaultshuttleclockprovider.h"

#include "transport/time/tgtransport.h"
#include "transport/time/ttime.h"

DefaultShuttleClockProvider::DefaultShuttleClockProvider(TGTransport* engine) : m_engine(engine) {}

DefaultShuttleClockProvider& DefaultShuttleClockProvider::shared()
{
    static DefaultShuttleClockProvider s_shared;
    return s_shared;
}

TGTransport* DefaultShuttleClockProvider::engine() const
{
    return m_engine ? m_engine : TGTransport::instance();
}

void DefaultShuttleClockProvider::startShuttle(double position, double clockTime, int32_t, double speed)
{
    m_active = true;
    m_lastClockTime = clockTime;
    m_position = position;
    if (speed != 0.0)
        m_speed = speed;
}

void DefaultShuttleClockProvider::setShuttlePosition(const TTime& position)
{
    // The field holds seconds whatever domain the time comes in.
    m_position = position.getSeconds();
}

double DefaultShuttleClockProvider::getShuttlePosition()
{
    TGTransport* transport = engine();
    if (!m_active)
        return transport ? transport->getPositionSeconds() : 0.0;
    if (m_speed == 0.0)
        return m_position;
    const double now = transport ? transport->getClockTime() : m_lastClockTime;
    m_position += (now - m_lastClockTime) * m_speed;
    m_lastClockTime = now;
    if (m_position < 0.0)
        m_position = 0.0;
    return m_position;
}
