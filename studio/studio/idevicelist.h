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

    static constexpr TUID iid = WS_IID_BYTES(0x37584E94u, 0xF55F41B6u, 0x918EFC46u, 0xAB8A3DCCu);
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

    static constexpr TUID iid = WS_IID_BYTES(0x747594D6u, 0xC325477Du, 0x82759D2Bu, 0x1F324409u);
};

} // namespace Orvantide
