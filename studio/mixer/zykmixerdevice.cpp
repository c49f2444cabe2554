#include "studio/mixer/zykmixerdevice.h"

#include <cstring>

#include "foundation/object/cmclassinfo.h"
#include "studio/mixer/zykchannel.h"

CM_REGISTER_CLASS(ZYKMixerDevice, 1)

ZYKMixerDevice* ZYKMixerDevice::s_mainMixer = nullptr;

ZYKMixerDevice::ZYKMixerDevice() : ZYKMixerDevice("Mixer") {}

ZYKMixerDevice::ZYKMixerDevice(const char* name) : PMixerDevice(name)
{
    m_meterSelect.setTarget(this, kTagMeterSelect, false);
    if (!s_mainMixer)
        s_mainMixer = this;
}

ZYKMixerDevice::~ZYKMixerDevice()
{
    if (s_mainMixer == this)
        s_mainMixer = nullptr;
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
