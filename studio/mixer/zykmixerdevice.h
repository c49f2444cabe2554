#pragma once

#include <cstdint>

#include "foundation/value/uvalue.h"
#include "studio/mixer/pmixerdevice.h"

class ZYKChannel;

// The main audio mixer: its channels are ZYKChannels, its input and output buses among them. Only
// what the track mixer needs of it lives here yet: the bus lists, the meter selection (parameter
// 4101, "meterSelect") and resetting channels. The first one made is the program's main mixer until
// it is destroyed.
// Reference counted; the studio holds it. User-interface thread only.
class ZYKMixerDevice : public PMixerDevice {
    CM_DECLARE_CLASS(ZYKMixerDevice, PMixerDevice)
public:
    static constexpr int32_t kTagMeterSelect = 4101;

    ZYKMixerDevice();
    explicit ZYKMixerDevice(const char* name);
    ZYKMixerDevice(const ZYKMixerDevice&) = delete;
    ZYKMixerDevice& operator=(const ZYKMixerDevice&) = delete;
    ~ZYKMixerDevice() override;

    // The main mixer, or null when there is none.
    static ZYKMixerDevice* getMainMixer();

    // The input buses (channels of the exact class ZYKInputChannel) in channel order.
    int32_t getInputChannelCount() const;
    ZYKChannel* getInputChannel(int32_t index) const;
    // The output buses (exact class ZYKOutputChannel) in channel order.
    int32_t getOutputChannelCount() const;
    ZYKChannel* getOutputChannel(int32_t index) const;

    // Every channel, or only the selected ones, back to its parameters' defaults.
    void resetChannels(bool selectedOnly) override;

    // 4101 the meter selection, else as every mixer.
    UValue* getParameter(int32_t tag) override;
    // "meterSelect", else as every mixer.
    UValue* findValue(const char* name) override;

private:
    int32_t countOfClass(const char* className) const;
    ZYKChannel* channelOfClass(const char* className, int32_t index) const;

    UValue m_meterSelect;

    static ZYKMixerDevice* s_mainMixer;
};
