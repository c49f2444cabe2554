#include "transport/devices/transportprojectlink.h"

#include "transport/devices/transportdevice.h"
#include "transport/time/ttimedomain.h"

TransportProjectLink& TransportProjectLink::instance()
{
    static TransportProjectLink link;
    return link;
}

TransportProjectLink::TransportProjectLink()
{
    MCycleEvent::setLocatorLink(this);
    MRoot::addActivationHost(this);
}

TransportProjectLink::~TransportProjectLink()
{
    MCycleEvent::setLocatorLink(nullptr);
    MRoot::removeActivationHost(this);
}

bool TransportProjectLink::getLocator(int32_t which, TTime& time)
{
    TransportDevice* device = TransportDevice::instance();
    if (!device)
        return false;
    time = which == kLeft ? device->getLeftLocatorTime() : device->getRightLocatorTime();
    return true;
}

void TransportProjectLink::setLocator(int32_t which, const TTime& time)
{
    TransportDevice* device = TransportDevice::instance();
    if (!device)
        return;
    if (which == kLeft)
        device->setCycleRange(time, device->getRightLocatorTime(), false);
    else
        device->setCycleRange(device->getLeftLocatorTime(), time, false);
}

void TransportProjectLink::connectTransportDevice(double lengthSeconds, Orvantide::IMarkerTrack* markers)
{
    TransportDevice* device = TransportDevice::instance();
    if (!device)
        return;
    device->setLength(TTime(gSecondsDomain, lengthSeconds));
    device->setMarkerTrack(markers);
}

void TransportProjectLink::disconnectTransportDevice()
{
    if (TransportDevice* device = TransportDevice::instance())
        device->setMarkerTrack(nullptr);
}

void TransportProjectLink::rootActivated(MRoot& root)
{
    (void)root;
    // The new project's tracks and tempo take effect at the device's own position.
    if (TransportDevice* device = TransportDevice::instance())
        (void)device->locate(device->getTime(), TransportDevice::kLocateFromProject);
}

namespace {
// Every program links this library whole: the link stands from start-up.
[[maybe_unused]] TransportProjectLink& s_transportProjectLink = TransportProjectLink::instance();
} // namespace
