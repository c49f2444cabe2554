#include "studio/ports/paliasport.h"

#include <cstring>

#include "foundation/archive/fattributes.h"
#include "foundation/component/ipluginfactory.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cminterfaces.h"
#include "studio/ports/pportdescriptor.h"
#include "studio/ports/pportregistry.h"

// Only the port registry makes alias ports.
CM_CLASS_WITHOUT_RECORD(PAliasPort)

const Orvantide::TUID Orvantide::IAudioPort::iid = WS_IID_BYTES(0x23F43234, 0x6E324B0A, 0x818AB5AB, 0x31907A5E);

PAliasPort::PAliasPort(PPortDescriptor* descriptor) : m_descriptor(descriptor)
{
    if (m_descriptor)
        m_descriptor->addReference();
    FString name;
    if (m_descriptor && m_descriptor->getID().extractPortName(name))
        setName(name.getText());
    // Read as a stored setting: an alias being made tells nobody of a new user name.
    if (m_descriptor && !m_descriptor->getUserName().isEmpty()) {
        FAttributes settings;
        settings.setString("UserName", m_descriptor->getUserName());
        (void)readAttributes(settings);
    }
    setFlag(kDeviceInput, !(m_descriptor && m_descriptor->getID().isInputID()));
    setFlag(kMulti, true);
}

PAliasPort::PAliasPort(const PAliasPort& other) : PPort(other), m_descriptor(other.m_descriptor)
{
    if (m_descriptor)
        m_descriptor->addReference();
}

PAliasPort::~PAliasPort()
{
    if (m_descriptor)
        m_descriptor->releaseReference();
}

Orvantide::tresult PAliasPort::queryInterface(const Orvantide::TUID iid, void** obj)
{
    if (Orvantide::offerInterface(
            iid, obj, this,
            {{Orvantide::IAudioPort::iid, static_cast<Orvantide::IAudioPort*>(&m_audioView)}}))
        return Orvantide::kResultOk;
    return PPort::queryInterface(iid, obj);
}

const char* PAliasPort::getMediaType() const
{
    return m_descriptor ? m_descriptor->getType().getText() : "";
}

bool PAliasPort::getFullName(Orvantide::String& id) const
{
    if (m_descriptor && m_descriptor->getID().isValid()) {
        id = m_descriptor->getID();
        return true;
    }
    return PPort::getFullName(id);
}

bool PAliasPort::getDeviceName(Orvantide::String& out) const
{
    return m_descriptor && m_descriptor->getID().extractDeviceName(out);
}

FString PAliasPort::getDisplayName() const
{
    if (m_descriptor && !m_descriptor->getSystemName().isEmpty())
        return m_descriptor->getSystemName();
    return getName();
}

void PAliasPort::getVisibleName(Orvantide::String& out) const
{
    FString plain;
    PPort::getVisibleName(plain);
    out = FString("Missing: ") + plain;
}

bool PAliasPort::removeConnection(PPort* other)
{
    const bool removed = PPort::removeConnection(other);
    if (getConnectionCount() == 0)
        if (PPortRegistry* registry = PPortRegistry::instance())
            registry->postCheckAliasPort(this);
    return removed;
}

const char* PAliasPort::getRecordedSubtype() const
{
    return m_descriptor ? m_descriptor->getSubtype().getText() : "";
}

const char* PAliasPort::AudioView::getRoleName()
{
    return m_port.m_descriptor ? m_port.m_descriptor->getRole().getText() : "";
}
