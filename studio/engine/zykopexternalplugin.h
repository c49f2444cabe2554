#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "studio/engine/zykopeffect.h"

namespace Orvantide::Zyk {
class IBusDescriptor2;
}
class ZykOpBypass;
class ZykOpDispatcherBus;
class ZykOpReceiverBus;

// Outboard gear inserted like a plug-in: the signal leaves through send buses (driver outputs) and
// comes back through return buses (driver inputs); the plug-in instance carries parameters and
// events but no audio. While no bus pin is connected to a device port, a bypass operator carries the
// signal, delayed by the latency, so the channel is never cut off. The operator's latency is the
// path's: the largest send latency plus the largest return latency, which delay compensation covers.
//
// Pins, with S send and R return buses: inputs 0 to max(S,1)-1 feed the sends, then R inputs carry
// the returns (from firstReturnPin); outputs 0 to max(R,1)-1 carry the returns, then S outputs feed
// the sends (from firstSendPin).
//
// Ownership: the buses and the bypass operator are owned and are child nodes. Threads: buses, ports
// and prepare on the configuration thread while the engine is suspended; process on an engine thread.
class ZykOpExternalPlugin : public ZykOpEffect {
    CM_DECLARE_CLASS(ZykOpExternalPlugin, ZykOpEffect)
public:
    explicit ZykOpExternalPlugin(const char* name = nullptr);
    ~ZykOpExternalPlugin() override;

    void setSampleRate(double rate) override;
    void setProcessMode(int32_t mode) override;
    bool process() override;
    bool prepare(ABufferPool* pool) override;
    int32_t getLatency() override;
    void setTimeOffset(double samples) override;
    void setPlugin(ZykAudioComponent* instance) override;
    void processEventsOnly() override;
    // Its pins beyond the first carry returns, never side chains.
    void connectSideChains() override {}
    bool setPinArrangements(const std::vector<const ASpeakerArrangement*>& inputs,
                            const std::vector<const ASpeakerArrangement*>& outputs) override;

    void configurePins();
    void connectBuses();
    void createBypass();
    void rebuild();
    // One descriptor per bus (null entries, or fewer descriptors, leave a bus unconnected).
    void assignPorts(Orvantide::Zyk::IBusDescriptor2* const* sends, int32_t sendCount,
                     Orvantide::Zyk::IBusDescriptor2* const* returns, int32_t returnCount);
    bool hasConnectedPins() const;
    bool addSendBus(int32_t index, const ASpeakerArrangement& arrangement, bool visible);
    bool addReturnBus(int32_t index, const ASpeakerArrangement& arrangement, bool visible);

    void setSendGain(float gain) { m_sendGain = gain; }
    void setReturnGain(float gain) { m_returnGain = gain; }
    float getReturnGain() const { return m_returnGain; }
    int32_t getFirstReturnPin() const { return m_firstReturnPin; }
    int32_t getFirstSendPin() const { return m_firstSendPin; }
    int32_t getSendBusCount() const { return static_cast<int32_t>(m_sendBuses.size()); }
    int32_t getReturnBusCount() const { return static_cast<int32_t>(m_returnBuses.size()); }
    ZykOpDispatcherBus* getSendBus(int32_t index) const;
    ZykOpReceiverBus* getReturnBus(int32_t index) const;
    ZykOpBypass* getBypassOperator() const { return m_bypassOperator.get(); }
    bool isBypassed() const { return m_bypassed; }
    bool isBypassStopped() const { return m_bypassStopped; }

private:
    std::vector<std::unique_ptr<ZykOpReceiverBus>> m_returnBuses;
    std::vector<std::unique_ptr<ZykOpDispatcherBus>> m_sendBuses;
    std::unique_ptr<ZykOpBypass> m_bypassOperator;
    int32_t m_firstReturnPin = 1;
    int32_t m_firstSendPin = 1;
    float m_sendGain = 1.0f;
    float m_returnGain = 1.0f;
    bool m_bypassed = true;
    bool m_bypassStopped = true;
};
