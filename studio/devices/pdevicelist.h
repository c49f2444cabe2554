#pragma once

#include <cstdint>

class PDevice;

// The studio's devices as the folders below the studio see them: the studio implements this list and
// publishes itself as the current one while it exists, so ports and devices find their partners
// without knowing the studio. User-interface thread only.
class PDeviceList {
public:
    virtual int32_t countDevices() const = 0;
    // Null outside the range.
    virtual PDevice* getDeviceAt(int32_t index) const = 0;
    virtual PDevice* findDeviceByID(const char* id) const = 0;
    // Takes over the caller's reference on success; false leaves it with the caller.
    [[nodiscard]] virtual bool addDevice(PDevice* device, uint32_t flags) = 0;

    // Null before the studio exists and after it is gone.
    static PDeviceList* current();

protected:
    PDeviceList() = default;
    ~PDeviceList() = default;
    static void publish(PDeviceList* list);
    // Forgets the list only when it is still the current one.
    static void withdraw(PDeviceList* list);
};
