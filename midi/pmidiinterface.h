#pragma once

#include <atomic>
#include <cstdint>

#include "foundation/object/fuid.h"
#include "midi/events/imidieventreceiver.h"
#include "midi/ports/pmidiinput.h"
#include "midi/ports/pmidioutput.h"
#include "studio/devices/pdevice.h"

// A device that stands for one of the system's MIDI interfaces; its ports are the hardware ports
// (media type "midi", subtype "system"). Seen from the program, an input of the device (port flag
// kDeviceInput) is a hardware output: what is sent to it leaves for the hardware. An output of the
// device is a hardware input: the hardware's MIDI comes out of it.
//
// Every hardware port answers a 16-byte identifier that names it from one run to the next, and takes
// any number of connections.
//
// The drivers complete this class. Until then what reaches a hardware output goes to the wire set
// on the device (a loopback in tests), and arriving MIDI is fed through receiveFromHardware.
// Ports change on the user-interface thread; sending and receiving may run on any thread.
class PMidiInterface : public PDevice, public IMidiEventReceiver {
    CM_DECLARE_CLASS(PMidiInterface, PDevice)
public:
    static constexpr const char* kSubType = "system";

    PMidiInterface() : PMidiInterface(nullptr) {}
    explicit PMidiInterface(const char* name);
    PMidiInterface(const PMidiInterface& other) = default;

    // A new port, registered with the port registry; the device owns it. Null without a name.
    PMidiInput* addHardwareOutput(const char* name, const FUID& id);
    PMidiOutput* addHardwareInput(const char* name, const FUID& id);

    // Where MIDI for the hardware goes (not owned; null drops it). The source kind is the index of
    // the hardware output among the device's inputs.
    void setWire(IMidiEventReceiver* wire) { m_wire.store(wire, std::memory_order_release); }
    // MIDI from the hardware at the device's index-th output; false without such an output.
    bool receiveFromHardware(int32_t index, PMidiEvent& event);

    void receive(int32_t sourceKind, const PMidiEvent& event) override;

    // A port of some MIDI interface device.
    static bool isHardwarePort(const PPort* port);
    // A hardware output: an input of its interface device.
    static bool isHardwareOutput(const PPort* port) { return isHardwarePort(port) && port->isDeviceInput(); }
    // The port's identifier; false (out untouched) for a port that is not a hardware port.
    static bool getPortUID(const PPort* port, FUID& out);

private:
    std::atomic<IMidiEventReceiver*> m_wire{nullptr};
};

// A hardware output port of a MIDI interface device.
class PMidiInterfaceInput : public PMidiInput {
    CM_DECLARE_CLASS(PMidiInterfaceInput, PMidiInput)
public:
    PMidiInterfaceInput() { setFlag(kMulti, true); }
    PMidiInterfaceInput(PMidiInterface* owner, const char* name, int32_t index, const FUID& id)
        : PMidiInput(owner, name, owner, index), m_id(id)
    {
        setFlag(kMulti, true);
    }
    PMidiInterfaceInput(const PMidiInterfaceInput& other) = default;

    const char* getSubType() const override { return PMidiInterface::kSubType; }
    const FUID& getUID() const { return m_id; }

private:
    FUID m_id;
};

// A hardware input port of a MIDI interface device.
class PMidiInterfaceOutput : public PMidiOutput {
    CM_DECLARE_CLASS(PMidiInterfaceOutput, PMidiOutput)
public:
    PMidiInterfaceOutput() { setFlag(kMulti, true); }
    PMidiInterfaceOutput(PMidiInterface* owner, const char* name, const FUID& id)
        : PMidiOutput(owner, name), m_id(id)
    {
        setFlag(kMulti, true);
    }
    PMidiInterfaceOutput(const PMidiInterfaceOutput& other) = default;

    const char* getSubType() const override { return PMidiInterface::kSubType; }
    const FUID& getUID() const { return m_id; }

private:
    FUID m_id;
};
