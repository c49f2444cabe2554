#include "foundation/object/fhostclasses.h"
#include "foundation/object/fuid.h"
#include "foundation/startup/finitializer.h"
#include "platform/settings.h"
#include "studio/devices/pdevicelist.h"
#include "transport/devices/transportdevice.h"

namespace {

// 0x80 keeps the device out of the stored studio setup.
constexpr uint32_t kTransportNodeFlags = 0x182;

bool makeTransportDevice()
{
    PDeviceList* devices = PDeviceList::current();
    if (!devices)
        return false;
    auto* device = new TransportDevice();
    if (!devices->addDevice(device, kTransportNodeFlags)) {
        device->release();
        return false;
    }
    TransportDevice::offerPreferences();
    // Recording does not start at the left locator until the user asks for it.
    platform::Settings& settings = platform::Settings::user();
    uint32_t number = 0;
    if (!settings.getNumber(TransportDevice::settingsSection(), "RecordFromLeftLoc", number))
        (void)settings.setNumber(TransportDevice::settingsSection(), "RecordFromLeftLoc", 0);
    return true;
}

const FInitializer s_transportDeviceStep(&makeTransportDevice, "TransportDevice");

// Components ask for the device's face by its identifier; before the device exists they get null.
Orvantide::FUnknown* transportDeviceFace()
{
    TransportDevice* device = TransportDevice::instance();
    if (!device)
        return nullptr;
    Orvantide::ITransportDevice2* face = device->getTransportInterface();
    face->addRef(); // the caller's reference
    return face;
}

void registerTransportDeviceFace()
{
    (void)registerHostClass(FUID(Orvantide::ITransportDevice2::iid), &transportDeviceFace);
}

[[maybe_unused]] const int32_t s_transportFaceRegistration = registerStartupFunction(0, &registerTransportDeviceFace);

} // namespace
