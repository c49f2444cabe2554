// Lets engine events (studio/devices, a layer below the transport) turn musical times into
// seconds: the converter is installed when the program's static objects are made.
#include "studio/devices/pevent.h"
#include "transport/time/tgtransport.h"

namespace {

[[maybe_unused]] const bool s_installed =
    (PEvent::setMusicalTimeConverter(&TGTransport::musicalToSeconds), true);

} // namespace
