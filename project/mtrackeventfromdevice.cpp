#include "project/mtrackeventfromdevice.h"

#include "project/mtrackevent.h"

int32_t MTrackEventFromDevice::visit(MEvent* event, MContext& context)
{
    (void)context;
    if (!event || !event->isTrack())
        return kSkip;
    auto* track = static_cast<MTrackEvent*>(event);
    if (m_channel && track->getChannel() == m_channel) {
        m_found = track;
        return kStop;
    }
    return kDescend;
}
