// Lets engine events (studio/devices, a layer below the transport) turn musical times into
// seconds: the converter is installed when the program's static objects are made.
#include "studio/devices/pevent.h"
#include "transport/time/itransport.h"
#include "transport/time/tgtransport.h"

namespace {

// Ticks to seconds through the global transport's tempo map; unchanged while the transport is
// driven from outside (offline), and while there is no transport.
double musicalToSeconds(double time)
{
    TGTransport* transport = TGTransport::instance();
    if (!transport || transport->getTransportMode() == ITransport::kOffline)
        return time;
    return transport->ticksToSeconds(time);
}

[[maybe_unused]] const bool s_installed = (PEvent::setMusicalTimeConverter(&musicalToSeconds), true);

} // namespace
