#include "midi/mididevicemanager.h"

#include <algorithm>
#include <atomic>

#include "foundation/message/fmessage.h"
#include "midi/pmididevice.h"

namespace Midi::Device {

namespace {
std::atomic<Manager*> s_deviceManager{nullptr};
} // namespace

Manager* Manager::instance()
{
    return s_deviceManager.load();
}

Manager* Manager::setInstance(Manager* manager)
{
    return s_deviceManager.exchange(manager);
}

void Manager::addDevice(Device* device)
{
    if (!device)
        return;
    std::lock_guard guard(m_lock);
    if (std::none_of(m_devices.begin(), m_devices.end(), [device](const auto& d) { return d.get() == device; }))
        m_devices.push_back(Orvantide::IPtr<Device>::share(device));
}

bool Manager::removeDevice(Device* device)
{
    std::lock_guard guard(m_lock);
    return std::erase_if(m_devices, [device](const auto& d) { return d.get() == device; }) > 0;
}

int32_t Manager::countDevices() const
{
    std::lock_guard guard(m_lock);
    return static_cast<int32_t>(m_devices.size());
}

Device* Manager::getDevice(int32_t index) const
{
    std::lock_guard guard(m_lock);
    return index >= 0 && index < static_cast<int32_t>(m_devices.size()) ? m_devices[static_cast<size_t>(index)].get()
                                                                       : nullptr;
}

int32_t Manager::notifyAll(FMessage& message)
{
    std::lock_guard guard(m_lock);
    for (const auto& device : m_devices)
        (void)device->notify(message);
    return static_cast<int32_t>(m_devices.size());
}

} // namespace Midi::Device
