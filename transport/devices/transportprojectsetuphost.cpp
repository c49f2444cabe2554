#include "transport/devices/transportprojectsetuphost.h"

#include "studio/mixer/zykmixerdevice.h"
#include "transport/devices/transportdevice.h"
#include "transport/time/tgtransport.h"
#include "transport/time/ttimedomain.h"
#include "transport/time/ttimeformatvalue.h"

namespace {

// As a control presses the button: the device reacts even to an unchanged number.
void pressTransportButton(const char* name)
{
    TransportDevice* device = TransportDevice::instance();
    if (UValue* value = device ? device->findValue(name) : nullptr)
        value->setValueAndSend(1);
}

double transportDisplayOffsetSeconds(TransportDevice& device)
{
    TTime offset;
    device.getDisplayOffset(offset);
    return offset.getSeconds();
}

} // namespace

TransportProjectSetupHost& TransportProjectSetupHost::instance()
{
    static TransportProjectSetupHost host;
    return host;
}

TransportProjectSetupHost::TransportProjectSetupHost()
{
    install(this);
}

TransportProjectSetupHost::~TransportProjectSetupHost()
{
    if (installed() == this)
        install(nullptr);
}

bool TransportProjectSetupHost::isTransportRunning()
{
    const TransportDevice* device = TransportDevice::instance();
    return device && device->isPlaying();
}

void TransportProjectSetupHost::stopTransport()
{
    pressTransportButton("stop");
}

void TransportProjectSetupHost::startTransport()
{
    pressTransportButton("start");
}

double TransportProjectSetupHost::getTransportPosition()
{
    const TransportDevice* device = TransportDevice::instance();
    return device ? device->getTime().getSeconds() : 0.0;
}

void TransportProjectSetupHost::locateTransport(double seconds, int32_t reason)
{
    if (TransportDevice* device = TransportDevice::instance())
        (void)device->locate(TTime(gSecondsDomain, seconds), reason);
}

double TransportProjectSetupHost::getTransportStart()
{
    TransportDevice* device = TransportDevice::instance();
    return device ? device->getTimecodeOffset().getSeconds() + transportDisplayOffsetSeconds(*device) : 0.0;
}

double TransportProjectSetupHost::getTransportDisplayOffset()
{
    TransportDevice* device = TransportDevice::instance();
    return device ? transportDisplayOffsetSeconds(*device) : 0.0;
}

int32_t TransportProjectSetupHost::getTransportBarOffset()
{
    TransportDevice* device = TransportDevice::instance();
    return device ? device->getBarOffset() : 0;
}

void TransportProjectSetupHost::setTransportOffsets(double start, double displayOffset)
{
    TransportDevice* device = TransportDevice::instance();
    if (!device)
        return;
    (void)device->setDisplayOffset(TTime(gSecondsDomain, displayOffset));
    (void)device->setTimecodeOffset(TTime(gSecondsDomain, start - displayOffset));
}

void TransportProjectSetupHost::setTransportBarOffset(int32_t bars)
{
    if (TransportDevice* device = TransportDevice::instance())
        (void)device->setBarOffset(bars);
}

int32_t TransportProjectSetupHost::getTransportFrameType()
{
    const TGTransport* engine = TGTransport::instance();
    return engine ? static_cast<int32_t>(engine->getFrameRateFormat()) : 0;
}

void TransportProjectSetupHost::setTransportFrameType(int32_t code)
{
    if (TransportDevice* device = TransportDevice::instance())
        device->switchFrameRate(code);
}

int32_t TransportProjectSetupHost::getTransportTimeType()
{
    TransportDevice* device = TransportDevice::instance();
    auto* format = device ? castTo<TTimeFormatValue>(device->getTimeFormatParameter()) : nullptr;
    return format ? static_cast<int32_t>(format->getDomain().getFormat()) : 0;
}

void TransportProjectSetupHost::setTransportTimeType(int32_t code)
{
    if (TransportDevice* device = TransportDevice::instance())
        device->setDisplayFormat(code);
}

CmObject* TransportProjectSetupHost::getMixerDevice()
{
    return ZYKMixerDevice::getMainMixer();
}

void TransportProjectSetupHost::getPoolClips(MRoot& root, std::vector<PoolClip>& clips)
{
    (void)root;
    clips.clear();
}

void TransportProjectSetupHost::convertClips(MRoot& root, const std::vector<CmObject*>& clips)
{
    (void)root;
    (void)clips;
}

void TransportProjectSetupHost::refreshAudioViews(MRoot& root)
{
    (void)root;
}

namespace {
// Every program links this library whole: the host stands from start-up.
[[maybe_unused]] TransportProjectSetupHost& s_transportProjectSetupHost = TransportProjectSetupHost::instance();
} // namespace
