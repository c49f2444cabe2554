#include "studio/hardware/pqltdevice.h"

#include <cstring>
#include <vector>

#include "foundation/object/fstring.h"
#include "foundation/object/cmclassinfo.h"
#include "midi/events/pmidievent.h"
#include "midi/pmidiinterface.h"
#include "midi/ports/pdecoupledmidiinput.h"
#include "midi/ports/pmidioutput.h"
#include "studio/hardware/phm2device.h"
#include "studio/ports/pportregistry.h"
#include "studio/studio/pstudio.h"

// Editor devices live only while their component is connected: never stored, never made by name.
CM_CLASS_WITHOUT_RECORD(PQLTDevice)
CM_CLASS_WITHOUT_RECORD(PQLTProxyInput)

namespace pqltdevice_detail {

FString pairName(const PDeviceNode& device, const PPort& hardware)
{
    FString name(device.getDeviceName());
    name.append(" (");
    name.appendString(hardware.getName());
    name.append(")");
    return name;
}

bool connectedTo(const PDevice& device, const PPort* hardware)
{
    for (int32_t i = 0; i < device.getInputCount(); ++i)
        if (device.getInputPort(i)->isConnectedTo(hardware))
            return true;
    for (int32_t i = 0; i < device.getOutputCount(); ++i)
        if (device.getOutputPort(i)->isConnectedTo(hardware))
            return true;
    return false;
}

// A port name that begins with the old device name, with the new one in its place.
bool renamedPrefix(const FString& name, const FString& before, const char* after, FString& out)
{
    const int32_t length = before.length();
    if (length == 0 || name.length() < length || std::strncmp(name.getText(), before.getText(), static_cast<size_t>(length)) != 0)
        return false;
    out = after;
    out.append(name.getText() + length);
    return true;
}

} // namespace pqltdevice_detail

PQLTDevice::PQLTDevice(PHM2Device* host, const FUID& componentClass, Orvantide::FUnknown* component,
                       const void* extra, const char* name)
    : PDevice(name, name), m_componentClass(componentClass), m_component(component), m_host(host), m_extra(extra)
{
}

PQLTDevice::PQLTDevice(const PQLTDevice& other)
    : PDevice(other), m_componentClass(other.m_componentClass), m_component(other.m_component),
      m_host(other.getHost()), m_extra(other.m_extra), m_nextPortIndex(other.m_nextPortIndex),
      m_timeOffset(other.m_timeOffset)
{
    // The table names the copy's own outputs, found at the places the originals hold.
    FScopedLock guard(&other.m_tableLock);
    for (const auto& [index, output] : other.m_portTable) {
        PMidiOutput* own = nullptr;
        for (int32_t i = 0; output && i < other.getOutputCount(); ++i)
            if (other.getOutputPort(i) == output.get())
                own = castTo<PMidiOutput>(getOutputPort(i));
        m_portTable[index] = Orvantide::IPtr<PMidiOutput>::share(own);
    }
}

bool PQLTDevice::isFor(const FUID& componentClass, const Orvantide::FUnknown* component, const void* extra) const
{
    return m_componentClass == componentClass && m_component == component && m_extra == extra;
}

void PQLTDevice::addPortPair(PPort* hardware)
{
    if (!PMidiInterface::isHardwarePort(hardware) || !PStudio::getStudio())
        return;
    if (pqltdevice_detail::connectedTo(*this, hardware))
        return;
    FString name = pqltdevice_detail::pairName(*this, *hardware);
    const int32_t index = m_nextPortIndex++;
    if (PMidiInterface::isHardwareOutput(hardware)) {
        auto* input = new PQLTProxyInput(this, name.getText(), this, index);
        auto* output = new PMidiOutput(this, getDeviceName().getText());
        (void)addInput(input, true);
        (void)addOutput(output, false);
        (void)output->connect(hardware);
        FScopedLock guard(&m_tableLock);
        m_portTable[index] = Orvantide::IPtr<PMidiOutput>::share(output);
        return;
    }
    name.append(kOutputSuffix);
    auto* input = new PDecoupledMidiInput(this, name.getText(), this, index);
    (void)addInput(input, false);
    (void)hardware->connect(input);
    FScopedLock guard(&m_tableLock);
    m_portTable[index] = nullptr;
}

void PQLTDevice::removePortPair(PPort* hardware)
{
    if (!PMidiInterface::isHardwarePort(hardware))
        return;
    const bool toHardware = PMidiInterface::isHardwareOutput(hardware);
    for (int32_t i = 0; i < getInputCount(); ++i) {
        auto* input = castTo<PMidiInput>(getInputPort(i));
        if (!input)
            continue;
        const int32_t index = input->getSourceKind();
        Orvantide::IPtr<PMidiOutput> output;
        {
            FScopedLock guard(&m_tableLock);
            auto entry = m_portTable.find(index);
            if (entry == m_portTable.end())
                continue;
            output = entry->second;
        }
        if (toHardware) {
            if (!output || output->getConnectionCount() != 1 || output->getConnection(0) != hardware)
                continue;
        } else if (output || input->getConnection(0) != hardware) {
            continue;
        }
        {
            FScopedLock guard(&m_tableLock);
            m_portTable.erase(index);
        }
        if (output)
            (void)removeOutput(output.get());
        (void)removeInput(input);
        return;
    }
}

void PQLTDevice::reconnectPortPair(PPort* hardware)
{
    if (!PMidiInterface::isHardwarePort(hardware) || !PStudio::getStudio())
        return;
    const bool toHardware = PMidiInterface::isHardwareOutput(hardware);
    for (int32_t i = 0; i < getInputCount(); ++i) {
        auto* input = castTo<PMidiInput>(getInputPort(i));
        if (!input)
            continue;
        Orvantide::IPtr<PMidiOutput> output;
        bool known = false;
        {
            FScopedLock guard(&m_tableLock);
            auto entry = m_portTable.find(input->getSourceKind());
            known = entry != m_portTable.end();
            if (known)
                output = entry->second;
        }
        if (!known)
            continue;
        if (toHardware && output) {
            PPort* old = output->getConnection(0);
            if (!old || !PMidiInterface::isHardwarePort(old))
                continue;
            (void)output->disconnect(old);
            (void)output->connect(hardware);
            const FString name = pqltdevice_detail::pairName(*this, *hardware);
            input->setName(name.getText());
            input->setUserName(name.getText());
            return;
        }
        if (!toHardware && !output && input->getConnectionCount() > 0) {
            (void)input->disconnect(input->getConnection(0));
            (void)hardware->connect(input);
            return;
        }
    }
}

CmObject* PQLTDevice::createNodeView(int32_t kind)
{
    PHM2Device* host = getHost();
    if (kind == 0 && m_component && host)
        (void)host->showEditor(m_componentClass.data(), m_component);
    return nullptr;
}

void PQLTDevice::setDeviceName(const char* text)
{
    const FString before(getDeviceName());
    PDevice::setDeviceName(text);
    if (!text)
        return;
    FString renamed;
    for (int32_t i = 0; i < getInputCount(); ++i) {
        PPort* port = getInputPort(i);
        if (pqltdevice_detail::renamedPrefix(port->getName(), before, text, renamed)) {
            port->setName(renamed.getText());
            port->setUserName(renamed.getText());
        }
    }
    for (int32_t i = 0; i < getOutputCount(); ++i) {
        PPort* port = getOutputPort(i);
        if (pqltdevice_detail::renamedPrefix(port->getName(), before, text, renamed)) {
            port->setName(renamed.getText());
            port->setUserName(renamed.getText());
        }
    }
}

bool PQLTDevice::deactivate()
{
    for (int32_t i = 0; i < getOutputCount(); ++i)
        (void)getOutputPort(i)->disconnectAll();
    for (int32_t i = 0; i < getInputCount(); ++i) {
        PPort* input = getInputPort(i);
        (void)input->disconnectAll();
        if (input->hasFlag(PPort::kRegistered))
            if (PPortRegistry* registry = PPortRegistry::instance())
                (void)registry->unregisterPort(input);
    }
    return true;
}

PPort* PQLTDevice::findInputByIndex(int32_t index) const
{
    for (int32_t i = 0; i < getInputCount(); ++i) {
        auto* input = castTo<PMidiInput>(getInputPort(i));
        if (input && input->getSourceKind() == index)
            return input;
    }
    return nullptr;
}

void PQLTDevice::receive(int32_t portIndex, const PMidiEvent& event)
{
    PHM2Device* host = getHost();
    if (portIndex <= 0 || !host)
        return;
    Orvantide::IPtr<PMidiEvent> copy = event.cloneEvent();
    // A time of -1 or less means "now" and is left alone.
    if (copy->getTime() > -1.0 && m_timeOffset != 0.0)
        copy->setTime(copy->getTime() - m_timeOffset);
    Orvantide::IPtr<PMidiOutput> output;
    {
        FScopedLock guard(&m_tableLock);
        auto entry = m_portTable.find(portIndex);
        if (entry != m_portTable.end())
            output = entry->second;
    }
    if (output) {
        (void)output->sendDirect(copy.get());
        return;
    }
    PPort* input = findInputByIndex(portIndex);
    if (!input)
        return;
    PPortConnectionView inputLinks(*input);
    PPort* hardware = inputLinks.at(0);
    if (hardware && host->isFirstEditorListener(*hardware, *input))
        host->postEvent(copy.get(), hardware->getSerial());
}
