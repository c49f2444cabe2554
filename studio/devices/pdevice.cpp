#include "studio/devices/pdevice.h"

#include <cstring>
#include <initializer_list>

#include "foundation/message/fmessage.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cminterfaces.h"
#include "studio/ports/pport.h"
#include "studio/ports/pportregistry.h"

using Orvantide::kCompareByDefault;

CM_REGISTER_CLASS(PDevice, 0)

namespace Orvantide {
// 52F474D9 A7284CA5 A9CC0C30 7B17127A
const TUID IConnector::iid = {0xD9, 0x74, 0xF4, 0x52, 0x28, 0xA7, 0xA5, 0x4C,
                              0xA9, 0xCC, 0x0C, 0x30, 0x7B, 0x17, 0x12, 0x7A};
} // namespace Orvantide

namespace {

PPort* portAt(const CmArray& list, int32_t index)
{
    return static_cast<PPort*>(list.at(index));
}

bool typeMatches(PPort* port, const char* typeName)
{
    return !typeName || !*typeName || port->getIPort()->isMediaType(typeName);
}

int32_t countOfType(const CmArray& list, const char* typeName)
{
    int32_t count = 0;
    for (int32_t i = 0; i < list.count(); ++i)
        if (typeMatches(portAt(list, i), typeName))
            ++count;
    return count;
}

PPort* nthOfType(const CmArray& list, int32_t index, const char* typeName)
{
    if (index < 0)
        return nullptr;
    // Delivery walks the ports by index without a type: keep that walk linear.
    if (!typeName || !*typeName)
        return index < list.count() ? portAt(list, index) : nullptr;
    for (int32_t i = 0; i < list.count(); ++i) {
        PPort* port = portAt(list, i);
        if (typeMatches(port, typeName) && index-- == 0)
            return port;
    }
    return nullptr;
}

PPort* findByName(const CmArray& list, const char* name)
{
    for (int32_t i = 0; i < list.count(); ++i) {
        PPort* port = portAt(list, i);
        if (port->getName().compare(name, kCompareByDefault) == 0)
            return port;
    }
    return nullptr;
}

bool addPort(CmArray& list, PPort* port, bool registerPort)
{
    if (!port || list.contains(port) || !list.add(port))
        return false;
    if (registerPort)
        if (PPortRegistry* registry = PPortRegistry::instance())
            (void)registry->registerPort(port);
    return true;
}

void dropPort(PPort* port)
{
    (void)port->disconnectAll();
    if (port->hasFlag(PPort::kRegistered))
        if (PPortRegistry* registry = PPortRegistry::instance())
            (void)registry->unregisterPort(port);
}

bool removePort(CmArray& list, PPort* port)
{
    if (!port || !list.contains(port))
        return false;
    dropPort(port);
    return list.remove(port);
}

} // namespace

void PDevice::adoptCopiedPort(PPort* port)
{
    // A copied port still names the original device as owner, bears the registry's mark without being
    // registered and holds partners that do not know it. Left so, it would answer for (and after its
    // end, point into) the original device, unregister a stranger, and reach freed partners when it is
    // dropped. It becomes this device's unconnected, unregistered port; its partners are not touched.
    port->setOwner(this);
    port->setFlag(PPort::kRegistered, false);
    while (PPort* partner = port->getConnection(0))
        (void)port->removeConnection(partner);
}

PDevice::PDevice(const char* name, const char* displayName) : PDeviceNode(name, displayName, nullptr)
{
    m_inputs.setOwnership(CmContainer::kOwned);
    m_outputs.setOwnership(CmContainer::kOwned);
}

PDevice::PDevice(const PDevice& other)
    : PDeviceNode(other), Orvantide::IConnector(), m_category(other.m_category), m_inputs(other.m_inputs),
      m_outputs(other.m_outputs)
{
    for (CmArray* list : {&m_inputs, &m_outputs})
        for (int32_t i = 0; i < list->count(); ++i)
            adoptCopiedPort(portAt(*list, i));
    // Copying the node cloned its children in order; the folder sits where the original's does.
    if (other.m_channels) {
        const int32_t index = other.indexOfChild(other.m_channels);
        if (index >= 0 && countChildren() == other.countChildren())
            m_channels = castTo<PDeviceNode>(getChild(index));
    }
}

PDevice::~PDevice()
{
    for (int32_t i = 0; i < m_inputs.count(); ++i)
        dropPort(portAt(m_inputs, i));
    for (int32_t i = 0; i < m_outputs.count(); ++i)
        dropPort(portAt(m_outputs, i));
    if (m_channels && indexOfChild(m_channels) >= 0 && PDeviceNode::removeChild(m_channels))
        m_channels->releaseReference();
    m_channels = nullptr;
}

Orvantide::tresult PDevice::queryInterface(const Orvantide::TUID iid, void** obj)
{
    if (Orvantide::offerInterface(iid, obj, this,
                                  {{Orvantide::IConnector::iid, static_cast<Orvantide::IConnector*>(this)}}))
        return Orvantide::kResultOk;
    return PDeviceNode::queryInterface(iid, obj);
}

bool PDevice::removeChild(FNode* node)
{
    if (!PDeviceNode::removeChild(node))
        return false;
    if (node == m_channels)
        m_channels = nullptr;
    return true;
}

void PDevice::setActive(bool on)
{
    PDeviceNode::setActive(on);
    if (getInputCount("midi") == 0)
        return;
    FMessage message("SetFreezeLock");
    message.setInt64Arg("State", on ? 1 : 0);
    message.setObjectArg("Device", this);
    for (int32_t i = 0; PPort* input = getInputPort(i, "midi"); ++i)
        (void)input->broadcastValue(&message);
}

// ---------------------------------------------------------------------------------------------------
// Studio operations

bool PDevice::activate()
{
    for (int32_t i = 0; i < m_outputs.count(); ++i)
        (void)portAt(m_outputs, i)->open();
    for (int32_t i = 0; i < m_inputs.count(); ++i)
        (void)portAt(m_inputs, i)->open();
    return true;
}

bool PDevice::deactivate()
{
    for (int32_t i = 0; i < m_outputs.count(); ++i)
        (void)portAt(m_outputs, i)->close();
    for (int32_t i = 0; i < m_inputs.count(); ++i)
        (void)portAt(m_inputs, i)->close();
    return true;
}

bool PDevice::restart()
{
    (void)deactivate();
    (void)activate();
    updateFromEngine();
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Channels

PDeviceNode* PDevice::channelsNode()
{
    if (!m_channels) {
        auto* node = new PDeviceNode(kChannelsName, nullptr, nullptr);
        if (!addChild(node)) {
            node->releaseReference();
            return nullptr;
        }
        m_channels = node;
    }
    return m_channels;
}

int32_t PDevice::getChannelCount() const
{
    return m_channels ? m_channels->countChildren() : 0;
}

PDeviceNode* PDevice::getChannel(int32_t index) const
{
    if (!m_channels)
        return nullptr;
    return castTo<PDeviceNode>(m_channels->getChild(index));
}

int32_t PDevice::findChannel(const PDeviceNode* channel) const
{
    return m_channels ? m_channels->indexOfChild(channel) : -1;
}

bool PDevice::addChannel(PDeviceNode* channel)
{
    PDeviceNode* channels = channelsNode();
    return channels && channels->addChild(channel);
}

bool PDevice::insertChannel(PDeviceNode* channel, int32_t index)
{
    PDeviceNode* channels = channelsNode();
    return channels && channels->insertChild(channel, index);
}

bool PDevice::removeChannel(PDeviceNode* channel)
{
    // The channels node's reference is released here: removeChannelAt's caller has no pointer with
    // which to release it, and a caller that keeps a channel holds a reference of its own.
    if (!m_channels || !channel || !m_channels->removeChild(channel))
        return false;
    channel->releaseReference();
    return true;
}

bool PDevice::removeChannelAt(int32_t index)
{
    PDeviceNode* channel = getChannel(index);
    return channel && removeChannel(channel);
}

// ---------------------------------------------------------------------------------------------------
// Ports

PPort* PDevice::findPort(const char* deviceName, const char* portName, bool input) const
{
    if (deviceName && *deviceName && FNode::getName().compare(deviceName, kCompareByDefault) != 0)
        return nullptr;
    return input ? findInputByName(portName) : findOutputByName(portName);
}

bool PDevice::disconnectAllPorts()
{
    for (int32_t i = 0; i < m_inputs.count(); ++i)
        (void)portAt(m_inputs, i)->disconnectAll();
    for (int32_t i = 0; i < m_outputs.count(); ++i)
        (void)portAt(m_outputs, i)->disconnectAll();
    return true;
}

bool PDevice::addInput(PPort* port, bool registerPort) { return addPort(m_inputs, port, registerPort); }
bool PDevice::addOutput(PPort* port, bool registerPort) { return addPort(m_outputs, port, registerPort); }

bool PDevice::removeInput(PPort* port) { return removePort(m_inputs, port); }
bool PDevice::removeOutput(PPort* port) { return removePort(m_outputs, port); }

int32_t PDevice::getInputCount(const char* typeName) const { return countOfType(m_inputs, typeName); }
int32_t PDevice::getOutputCount(const char* typeName) const { return countOfType(m_outputs, typeName); }

PPort* PDevice::getInputPort(int32_t index, const char* typeName) const
{
    return nthOfType(m_inputs, index, typeName);
}

PPort* PDevice::getOutputPort(int32_t index, const char* typeName) const
{
    return nthOfType(m_outputs, index, typeName);
}

PPort* PDevice::findInputByName(const char* name) const { return findByName(m_inputs, name); }
PPort* PDevice::findOutputByName(const char* name) const { return findByName(m_outputs, name); }

bool PDevice::collectOutputConnections(int32_t index, CmContainer& list) const
{
    PPort* output = getOutputPort(index);
    if (!output)
        return false;
    for (int32_t i = 0; i < output->getConnectionCount(); ++i)
        (void)list.add(output->getConnection(i));
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Category

void PDevice::setCategory(const char* text)
{
    if (Orvantide::String(kDefaultCategory).compare(text, kCompareByDefault) == 0)
        m_category = "";
    else
        m_category = text;
}

const char* PDevice::getCategory() const
{
    return m_category.isEmpty() ? kDefaultCategory : m_category.getText();
}

// ---------------------------------------------------------------------------------------------------
// IConnector

PPort* PDevice::connectorPortFor(const PPort* other) const
{
    // An output of the other device feeds our first input, and the other way round.
    return other->isDeviceInput() ? getOutputPort(0) : getInputPort(0);
}

Orvantide::tresult PDevice::connect(Orvantide::FUnknown* other)
{
    if (!other) {
        (void)disconnectAllPorts();
        return Orvantide::kResultOk;
    }
    PPort* port = PPort::fromUnknown(other);
    if (!port)
        return Orvantide::kInvalidArgument;
    PPort* own = connectorPortFor(port);
    if (!own)
        return Orvantide::kResultFailed;
    if (!own->getIPort()->isMediaType(port->getMediaType()))
        return Orvantide::kInvalidArgument;
    (void)own->disconnectAll();
    // A partner may refuse its half; the caller must not be told the ports are connected.
    return own->connect(port) ? Orvantide::kResultOk : Orvantide::kResultFailed;
}

bool PDevice::isConnected(Orvantide::FUnknown* other)
{
    PPort* port = PPort::fromUnknown(other);
    if (!port)
        return false;
    PPort* own = connectorPortFor(port);
    return own && own->isConnectedTo(port);
}
