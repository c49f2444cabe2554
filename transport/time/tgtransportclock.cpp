#include "transport/time/tgtransportclock.h"

#include "foundation/object/cmclassinfo.h"
#include "transport/time/tgtransport.h"

CM_REGISTER_CLASS(TGTransportClock, 0)

TGTransportClock::TGTransportClock(TGTransport* transport, double period)
    : TClock(period, false), m_transport(transport)
{
    setPeriod(period);
}

void TGTransportClock::tick()
{
    if (m_transport)
        m_transport->tick();
}

int32_t TGTransportClock::notify(FMessage& message)
{
    (void)message;
    return 1;
}
