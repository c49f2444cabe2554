#pragma once

#include <cstdint>
#include <vector>

#include "studio/devices/pdevice.h"
#include "studio/devices/pdevicelist.h"

// The studio's device list as the transport devices find devices in it by name: published while it
// lives; it holds one reference to each device added.
class TestDeviceList : public PDeviceList {
public:
    TestDeviceList() { publish(this); }
    ~TestDeviceList()
    {
        withdraw(this);
        for (PDevice* device : m_devices)
            device->release();
    }
    TestDeviceList(const TestDeviceList&) = delete;
    TestDeviceList& operator=(const TestDeviceList&) = delete;

    int32_t countDevices() const override { return static_cast<int32_t>(m_devices.size()); }
    PDevice* getDeviceAt(int32_t index) const override
    {
        return index >= 0 && index < countDevices() ? m_devices[static_cast<size_t>(index)] : nullptr;
    }
    PDevice* findDeviceByID(const char*) const override { return nullptr; }
    bool addDevice(PDevice* device, uint32_t) override
    {
        m_devices.push_back(device);
        return true;
    }

    std::vector<PDevice*> m_devices;
};
