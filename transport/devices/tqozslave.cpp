#include "transport/devices/tqozslave.h"

#include "foundation/object/cmclassinfo.h"
#include "transport/devices/iqoztransportclient.h"
#include "transport/time/tgtransport.h"
#include "transport/time/ttime.h"

CM_REGISTER_CLASS(TQozSlave, 0)

TQozSlave::TQozSlave(TGTransport* engine, Orvantide::IQozTransportClient* client) : m_engine(engine), m_client(client)
{
    if (!m_engine || !m_client)
        return;
    const double period = m_client->tickPeriod();
    if (period > 0.0)
        m_task = m_engine->addTask(this, 0, period, TTask::Kind::kSeconds, false);
    m_listening = m_engine->addListener(this);
}

TQozSlave::TQozSlave(const TQozSlave& other)
    : CmObject(other), IWakeup(), ITransport(other), m_engine(other.m_engine), m_client(other.m_client)
{
}

TQozSlave::~TQozSlave()
{
    if (!m_engine)
        return;
    if (m_listening)
        m_engine->removeListener(this);
    if (m_task)
        m_engine->removeTask(m_task);
}

bool TQozSlave::transportStarted()
{
    if (m_client)
        m_client->started();
    return true;
}

bool TQozSlave::transportStopped()
{
    if (m_client)
        m_client->stopped();
    return true;
}

bool TQozSlave::positionSet(const TTime& position)
{
    if (m_client)
        m_client->positioned(position.getSeconds());
    return true;
}

bool TQozSlave::cycleRangeChanged(const TTime&, const TTime&)
{
    return true;
}

bool TQozSlave::positionJumped()
{
    if (m_client)
        m_client->jumped();
    return true;
}

void TQozSlave::wakeup(int32_t, double time)
{
    if (!m_client || !m_engine)
        return;
    const double reference =
        m_engine->getTransportMode() == ITransport::Mode::kOffline ? time : m_engine->toReference(time);
    m_client->tick(m_engine->eternalToProject(time), time, reference);
}
