#include "transport/time/itransport.h"

bool ITransport::locatePrepare(const TTime& position)
{
    (void)position;
    return true;
}

bool ITransport::locateFinished()
{
    return true;
}

bool ITransport::positionJumped()
{
    return true;
}

double ITransport::getPrerollTime()
{
    return 0.0;
}

void ITransport::setTransportMode(Mode mode)
{
    m_transportMode.store(mode, std::memory_order_release);
}
