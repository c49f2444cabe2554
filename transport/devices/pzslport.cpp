#include "transport/devices/pzslport.h"

#include "foundation/object/cmclassinfo.h"
#include "transport/devices/zyklinkdevice.h"

CM_CLASS_WITHOUT_RECORD(PZslPort)

PZslPort::PZslPort(PDeviceNode* owner, const char* name, bool input) : PPort(owner, name), m_input(input)
{
    if (input)
        setFlag(kDeviceInput, true);
    setFlag(kInactive, true);
}

PZslPort::PZslPort(const PZslPort& other) : PPort(other), m_input(other.m_input) {}

PZslPort::~PZslPort()
{
    detach();
}

ZykLinkDevice* PZslPort::linkDevice() const
{
    // Null while the device is being destroyed: a base in destruction is no link device any more.
    return dynamic_cast<ZykLinkDevice*>(getOwner());
}

void PZslPort::detach()
{
    if (!m_attached)
        return;
    if (ZykLinkDevice* device = linkDevice())
        (void)device->attachChannel(m_input, m_attached, false);
    m_attached = nullptr;
}

void PZslPort::refreshAttachment()
{
    PPort* wanted = !hasFlag(kInactive) && getConnectionCount() > 0 ? getConnection(0) : nullptr;
    if (wanted == m_attached)
        return;
    detach();
    ZykLinkDevice* device = linkDevice();
    if (wanted && device && device->attachChannel(m_input, wanted, true))
        m_attached = wanted;
}

void PZslPort::setActive(bool active)
{
    PPort::setActive(active);
    refreshAttachment();
}

bool PZslPort::addConnection(PPort* other)
{
    if (!PPort::addConnection(other))
        return false;
    refreshAttachment();
    return true;
}

bool PZslPort::removeConnection(PPort* other)
{
    // Off the channel while it is still whole: it may be leaving because it is being destroyed.
    if (other && other == m_attached)
        detach();
    const bool removed = PPort::removeConnection(other);
    refreshAttachment();
    return removed;
}
