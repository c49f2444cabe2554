#include "studio/mixer/zykmixerdevice.h"

#include <cstring>

#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cminterfaces.h"
#include "studio/engine/zykprocessroot.h"
#include "studio/mixer/zykchannel.h"

#include <algorithm>

CM_REGISTER_CLASS(ZYKMixerDevice, 1)

ZYKMixerDevice* ZYKMixerDevice::s_mainMixer = nullptr;

ZYKMixerDevice::ZYKMixerDevice() : ZYKMixerDevice("Mixer") {}

ZYKMixerDevice::ZYKMixerDevice(const char* name) : PMixerDevice(name)
{
    m_meterSelect.setTarget(this, kTagMeterSelect, false);
    if (!s_mainMixer) {
        s_mainMixer = this;
        IZykEngineOwner::set(this);
    }
}

ZYKMixerDevice::~ZYKMixerDevice()
{
    if (s_mainMixer == this) {
        s_mainMixer = nullptr;
        IZykEngineOwner::set(nullptr);
    }
}

ZYKMixerDevice* ZYKMixerDevice::getMainMixer() { return s_mainMixer; }

int32_t ZYKMixerDevice::countOfClass(const char* className) const
{
    int32_t count = 0;
    for (int32_t i = 0; i < getChannelCount(); ++i) {
        const PDeviceNode* channel = getChannel(i);
        if (channel && channel->isClass(className))
            ++count;
    }
    return count;
}

ZYKChannel* ZYKMixerDevice::channelOfClass(const char* className, int32_t index) const
{
    if (index < 0)
        return nullptr;
    for (int32_t i = 0; i < getChannelCount(); ++i) {
        PDeviceNode* channel = getChannel(i);
        if (channel && channel->isClass(className) && index-- == 0)
            return castTo<ZYKChannel>(channel);
    }
    return nullptr;
}

int32_t ZYKMixerDevice::getInputChannelCount() const { return countOfClass(ZYKInputChannel::kClassName); }

ZYKChannel* ZYKMixerDevice::getInputChannel(int32_t index) const
{
    return channelOfClass(ZYKInputChannel::kClassName, index);
}

int32_t ZYKMixerDevice::getOutputChannelCount() const { return countOfClass(ZYKOutputChannel::kClassName); }

ZYKChannel* ZYKMixerDevice::getOutputChannel(int32_t index) const
{
    return channelOfClass(ZYKOutputChannel::kClassName, index);
}

void ZYKMixerDevice::resetChannels(bool selectedOnly)
{
    for (int32_t i = 0; i < getChannelCount(); ++i) {
        PMixerChannel* channel = getMixerChannel(i);
        if (channel && (!selectedOnly || channel->isSelected()))
            channel->resetParameter();
    }
}

UValue* ZYKMixerDevice::getParameter(int32_t tag)
{
    if (tag == kTagMeterSelect)
        return &m_meterSelect;
    return PMixerDevice::getParameter(tag);
}

UValue* ZYKMixerDevice::findValue(const char* name)
{
    if (name && std::strcmp(name, "meterSelect") == 0)
        return &m_meterSelect;
    return PMixerDevice::findValue(name);
}

void ZYKMixerDevice::refreshEngine()
{
    if (m_reading)
        return;
    if (m_processRoot) {
        m_processRoot->suspendEngine();
        (void)m_processRoot->requestResume();
    }
    ++m_engineRefreshes;
    setMixerFlag(kChangedByDriverBus, true);
}

void ZYKMixerDevice::registerBus(ZykOpBus* bus)
{
    if (bus && std::find(m_registeredBuses.begin(), m_registeredBuses.end(), bus) == m_registeredBuses.end())
        m_registeredBuses.push_back(bus);
}

void ZYKMixerDevice::unregisterBus(ZykOpBus* bus)
{
    m_registeredBuses.erase(std::remove(m_registeredBuses.begin(), m_registeredBuses.end(), bus),
                            m_registeredBuses.end());
}

ZykOpBus* ZYKMixerDevice::getRegisteredBus(int32_t index) const
{
    return index >= 0 && index < getRegisteredBusCount() ? m_registeredBuses[static_cast<size_t>(index)] : nullptr;
}

float ZYKMixerDevice::getPanLawGain() const
{
    switch (m_panLaw) {
    case 1:
        return 0.70710677f;
    case 2:
    case 4:
        return 1.0f;
    case 3:
        return 0.59460354f;
    default:
        return 0.5f;
    }
}

Orvantide::tresult ZYKMixerDevice::queryInterface(const Orvantide::TUID iid, void** obj)
{
    if (Orvantide::offerInterface(iid, obj, this, {{IMixerDeviceTracks::iid, static_cast<IMixerDeviceTracks*>(this)}}))
        return Orvantide::kResultOk;
    return PMixerDevice::queryInterface(iid, obj);
}

PDeviceNode* ZYKMixerDevice::getMainOutput()
{
    return getOutputChannel(0);
}

PDeviceNode* ZYKMixerDevice::getPendingFxChannel(int32_t index)
{
    (void)index;
    return nullptr;
}

std::string ZYKMixerDevice::getFirstInsertName(PDeviceNode* channel)
{
    (void)channel;
    return {};
}

PDeviceNode* ZYKMixerDevice::getInstrument(int32_t index)
{
    (void)index;
    return nullptr;
}

PDeviceNode* ZYKMixerDevice::getParameterDevice(MTrackEvent* automationTrack)
{
    (void)automationTrack;
    return nullptr;
}
