#pragma once

#include <cstdint>
#include <vector>

#include "foundation/value/uvalue.h"
#include "project/mmixerinterfaces.h"
#include "studio/engine/izykengineowner.h"
#include "studio/mixer/pmixerdevice.h"

class ZYKChannel;
class ZykOpBus;
class ZykProcessRoot;

// The main audio mixer: its channels are ZYKChannels, its input and output buses among them. Only
// what the track mixer needs of it lives here yet: the bus lists, the meter selection (parameter
// 4101, "meterSelect") and resetting channels. The first one made is the program's main mixer until
// it is destroyed, and the engine's owner (IZykEngineOwner) as long.
// Reference counted; the studio holds it. User-interface thread only.
// The project reads its channels and main output through IMixerDeviceTracks when it converts an
// older project's device tracks; FX channels, instrument slots and parameter owners answer empty here
// until the mixer has them.
class ZYKMixerDevice : public PMixerDevice, public IZykEngineOwner, public IMixerDeviceTracks {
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

    // --- the engine's side (user-interface thread)
    enum Flags : uint32_t {
        kChangedByDriverBus = 1u << 0,   // a driver bus's routing changed since the mixer was saved
        kMixerDisabled = 1u << 1,
    };
    uint32_t getMixerFlags() const { return m_mixerFlags; }
    void setMixerFlag(uint32_t flag, bool on) { m_mixerFlags = on ? (m_mixerFlags | flag) : (m_mixerFlags & ~flag); }
    // The process root the mixer's operators run under; not owned.
    void setProcessRoot(ZykProcessRoot* root) { m_processRoot = root; }
    ZykProcessRoot* getProcessRoot() const { return m_processRoot; }
    // Suspends and resumes the engine, so that every operator prepares again, and marks the mixer
    // changed. Nothing while the mixer is being read.
    void refreshEngine() override;
    void markRoutingChanged() override { setMixerFlag(kChangedByDriverBus, true); }
    int32_t getEngineRefreshCount() const { return m_engineRefreshes; }
    void setReading(bool reading) { m_reading = reading; }
    // The buses of effect side chains: not owned.
    void registerBus(ZykOpBus* bus);
    void unregisterBus(ZykOpBus* bus);
    int32_t getRegisteredBusCount() const { return static_cast<int32_t>(m_registeredBuses.size()); }
    ZykOpBus* getRegisteredBus(int32_t index) const;
    // Pan law 1 to 4; the gain of each side at pan centre.
    void setPanLaw(int32_t panLaw) { m_panLaw = panLaw; }
    int32_t getPanLaw() const { return m_panLaw; }
    float getPanLawGain() const;

    // --- FUnknown: IMixerDeviceTracks, else the mixer's.
    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;
    uint32_t addRef() override { return PMixerDevice::addRef(); }
    uint32_t release() override { return PMixerDevice::release(); }

    // --- IMixerDeviceTracks
    int32_t countMixerChannels() override { return getChannelCount(); }
    PDeviceNode* mixerChannelAt(int32_t index) override { return getChannel(index); }
    // The first output bus.
    PDeviceNode* getMainOutput() override;
    int32_t getPendingFxChannelCount() override { return 0; }
    PDeviceNode* getPendingFxChannel(int32_t index) override;
    void removePendingFxChannel(PDeviceNode* channel) override { (void)channel; }
    void refreshPendingFxChannels() override {}
    std::string getFirstInsertName(PDeviceNode* channel) override;
    int32_t getInstrumentCount() override { return 0; }
    PDeviceNode* getInstrument(int32_t index) override;
    PDeviceNode* getParameterDevice(MTrackEvent* automationTrack) override;

private:
    int32_t countOfClass(const char* className) const;
    ZYKChannel* channelOfClass(const char* className, int32_t index) const;

    UValue m_meterSelect;
    ZykProcessRoot* m_processRoot = nullptr;
    std::vector<ZykOpBus*> m_registeredBuses;
    uint32_t m_mixerFlags = 0;
    int32_t m_engineRefreshes = 0;
    int32_t m_panLaw = 1;
    bool m_reading = false;

    static ZYKMixerDevice* s_mainMixer;
};
