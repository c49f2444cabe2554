#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "foundation/object/funknown.h"

class FMessage;

namespace Midi::Device {

class Device;

// The program-wide list of MIDI devices (null until start-up makes it). The MIDI player tells the
// devices "Trigger" at start, "Flush Ports" at stop and hands them each play slice it renders as
// "Play Slice" ("Start", "End", "Offset" in seconds, "Mode"). Devices are added on the
// user-interface thread; messages go out on the thread that sends them, under the list's lock.
class Manager {
public:
    Manager() = default;
    Manager(const Manager&) = delete;
    Manager& operator=(const Manager&) = delete;

    static Manager* instance();
    // Answers the manager set before; null removes it. Not owned.
    static Manager* setInstance(Manager* manager);

    // Referenced; a device already listed is not added twice.
    void addDevice(Device* device);
    bool removeDevice(Device* device);
    int32_t countDevices() const;
    // No reference added; null outside the list.
    Device* getDevice(int32_t index) const;
    // Every device's notify; answers how many devices were told.
    int32_t notifyAll(FMessage& message);

private:
    mutable std::mutex m_lock;
    std::vector<Orvantide::IPtr<Device>> m_devices;
};

} // namespace Midi::Device
