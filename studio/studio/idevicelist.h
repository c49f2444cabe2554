#pragma once

#include <cstdint>

#include "foundation/component/ipluginfactory.h"
#include "foundation/object/funknown.h"

namespace Orvantide {

class IDevice2;

// The studio's device list as plug-ins and components see it. Slot order is fixed: modules built
// apart from the program call it. Results that are interfaces carry no added reference unless said.
class IDeviceList : public FUnknown {
public:
    virtual int32_t getDeviceCount() = 0;
    // Null outside the range.
    virtual IDevice2* getDevice(int32_t index) = 0;
    // Devices whose registry class name equals the text.
    virtual int32_t countDevicesOfClass(const char* className) = 0;
    // The index-th (from 0) of those devices, or null.
    virtual IDevice2* getDeviceOfClass(const char* className, int32_t index) = 0;

    static constexpr TUID iid = WS_IID_BYTES(0x7F60CB8Au, 0xB7784BB5u, 0x9465FBB7u, 0xF9CCC827u);
};

// Adds creating and removing devices on a component's behalf.
class IDeviceList2 : public IDeviceList {
public:
    // A new device of the registry entry with that class identifier, added to the studio; null when
    // the entry is not a device or the studio refused it. index > 0 numbers ID and name (index + 1).
    virtual IDevice2* createDevice(const TUID classId, int32_t index, bool fixedFlag) = 0;
    // The same by category and class name; null when either text is null.
    virtual IDevice2* createDeviceByName(const char* category, const char* className, int32_t index,
                                         bool fixedFlag) = 0;
    // kResultOk removed, kResultFalse refused, kInvalidArgument not a removable device.
    virtual tresult removeDevice(FUnknown* device) = 0;

    static constexpr TUID iid = WS_IID_BYTES(0xA2370BD2u, 0xDF0D4030u, 0x90A65AA5u, 0x7A3F3172u);
};

} // namespace Orvantide
