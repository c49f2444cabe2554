#include "foundation/startup/finitializer.h"
#include "studio/devices/pdevicelist.h"
#include "transport/devices/zyklinkdevice.h"

namespace {

// 0x80 keeps the device out of the stored studio setup.
constexpr uint32_t kZykLinkNodeFlags = 0x80;

bool makeZykLinkDevice()
{
    PDeviceList* devices = PDeviceList::current();
    if (!devices)
        return false;
    auto* device = new ZykLinkDevice();
    if (!devices->addDevice(device, kZykLinkNodeFlags)) {
        device->release();
        return false;
    }
    return true;
}

const FInitializer s_zykLinkDeviceStep(&makeZykLinkDevice, "ZykLinkDevice", "TransportDevice");

} // namespace
