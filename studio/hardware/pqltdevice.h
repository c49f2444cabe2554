#pragma once

#include <atomic>
#include <cstdint>
#include <map>

#include "foundation/object/fuid.h"
#include "foundation/object/funknown.h"
#include "foundation/thread/flock.h"
#include "midi/events/imidieventreceiver.h"
#include "midi/ports/pmidiinput.h"
#include "studio/devices/pdevice.h"

class PHM2Device;
class PMidiOutput;

// The input through which tracks send to the hardware "through" an editor device.
class PQLTProxyInput : public PMidiInput {
    CM_DECLARE_CLASS(PQLTProxyInput, PMidiInput)
public:
    static constexpr const char* kSubType = "proxy";
    PQLTProxyInput(PDeviceNode* owner, const char* name, IMidiEventReceiver* receiver, int32_t index)
        : PMidiInput(owner, name, receiver, index)
    {
    }
    PQLTProxyInput(const PQLTProxyInput& other) = default;
    const char* getSubType() const override { return kSubType; }
};

// The studio's face of one hardware-editor component that uses MIDI ports: made by the studio-manager
// link when the component first connects a port, a child of the link's device. For every hardware
// port the component connects to it holds a pair of ports named after that port:
// - a hardware output P: the registered proxy input "<device> (<P>)", whose events leave through an
//   unregistered output "<device>" connected to P;
// - a hardware input P: the unregistered decoupled input "<device> (<P>)***Output***" fed by P, whose
//   events go to the component through the host, when this device is the first editor device (or
//   the link itself) that P feeds.
// Identified by the component's class, the component and the extra identity it was made with.
// User-interface thread; receive also runs on the threads that send to the proxy inputs.
class PQLTDevice : public PDevice, public IMidiEventReceiver {
    CM_DECLARE_CLASS(PQLTDevice, PDevice)
public:
    static constexpr const char* kOutputSuffix = "***Output***";

    PQLTDevice(PHM2Device* host, const FUID& componentClass, Orvantide::FUnknown* component, const void* extra,
               const char* name);
    // Shares the component pointers and copies the port table; the ports are the copy's own clones.
    PQLTDevice(const PQLTDevice& other);
    PQLTDevice& operator=(const PQLTDevice&) = delete;

    bool isFor(const FUID& componentClass, const Orvantide::FUnknown* component, const void* extra) const;
    const FUID& getComponentClass() const { return m_componentClass; }
    Orvantide::FUnknown* getComponent() const { return m_component; }
    PHM2Device* getHost() const { return m_host.load(std::memory_order_acquire); }
    // Null once the link lets the device go.
    void setHost(PHM2Device* host) { m_host.store(host, std::memory_order_release); }

    // Nothing for a port of no MIDI interface device, without a studio, or when a port of this device
    // is connected to it already.
    void addPortPair(PPort* hardware);
    void removePortPair(PPort* hardware);
    // Moves the first pair of P's direction over to P.
    void reconnectPortPair(PPort* hardware);
    bool hasPorts() const { return getInputCount() > 0 || getOutputCount() > 0; }

    // Subtracted from the time of timed events before they are forwarded.
    void setTimeOffset(double seconds) { m_timeOffset = seconds; }
    double getTimeOffset() const { return m_timeOffset; }

    // Kind 0: the host shows the component's editor. No view in any case.
    CmObject* createNodeView(int32_t kind);

    // --- PDevice
    // The ports whose names begin with the old device name take the new one in its place.
    void setDeviceName(const char* text) override;
    // Every port drops its connections; the inputs leave the port registry.
    bool deactivate() override;

    void receive(int32_t portIndex, const PMidiEvent& event) override;

private:
    PPort* findInputByIndex(int32_t index) const;

    FUID m_componentClass;
    Orvantide::FUnknown* m_component = nullptr; // not counted
    std::atomic<PHM2Device*> m_host{nullptr};   // not owned; senders read it on their threads
    const void* m_extra = nullptr;
    int32_t m_nextPortIndex = 1;
    // Proxy input index -> its output; null for the inputs fed by hardware. Read by senders on other
    // threads, so changed and read under the lock.
    std::map<int32_t, Orvantide::IPtr<PMidiOutput>> m_portTable;
    mutable FLock m_tableLock;
    double m_timeOffset = 0.0;
};
