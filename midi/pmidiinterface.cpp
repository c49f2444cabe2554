#include "midi/pmidiinterface.h"

#include "foundation/object/cmclassinfo.h"
#include "midi/events/pmidievent.h"

// The drivers give these classes their records when they make them from stored setups.
CM_CLASS_WITHOUT_RECORD(PMidiInterface)
CM_CLASS_WITHOUT_RECORD(PMidiInterfaceInput)
CM_CLASS_WITHOUT_RECORD(PMidiInterfaceOutput)

PMidiInterface::PMidiInterface(const char* name) : PDevice(name, name) {}

PMidiInput* PMidiInterface::addHardwareOutput(const char* name, const FUID& id)
{
    if (!name || !*name)
        return nullptr;
    auto* port = new PMidiInterfaceInput(this, name, getInputCount(), id);
    if (!addInput(port, true)) {
        port->releaseReference();
        return nullptr;
    }
    return port;
}

PMidiOutput* PMidiInterface::addHardwareInput(const char* name, const FUID& id)
{
    if (!name || !*name)
        return nullptr;
    auto* port = new PMidiInterfaceOutput(this, name, id);
    if (!addOutput(port, true)) {
        port->releaseReference();
        return nullptr;
    }
    return port;
}

bool PMidiInterface::receiveFromHardware(int32_t index, PMidiEvent& event)
{
    auto* output = castTo<PMidiOutput>(getOutputPort(index));
    if (!output)
        return false;
    output->send(event);
    return true;
}

void PMidiInterface::receive(int32_t sourceKind, const PMidiEvent& event)
{
    if (IMidiEventReceiver* wire = m_wire.load(std::memory_order_acquire))
        wire->receive(sourceKind, event);
}

bool PMidiInterface::isHardwarePort(const PPort* port)
{
    return port && port->getOwner() && port->getOwner()->isA(kClassName);
}

bool PMidiInterface::getPortUID(const PPort* port, FUID& out)
{
    if (!isHardwarePort(port))
        return false;
    if (port->isA(PMidiInterfaceInput::kClassName)) {
        out = static_cast<const PMidiInterfaceInput*>(port)->getUID();
        return true;
    }
    if (port->isA(PMidiInterfaceOutput::kClassName)) {
        out = static_cast<const PMidiInterfaceOutput*>(port)->getUID();
        return true;
    }
    return false;
}
