#include "studio/ports/pportdescriptor.h"

#include "foundation/archive/fattributes.h"
#include "foundation/object/cmclassinfo.h"
#include "studio/ports/iaudioport.h"
#include "studio/ports/paliasport.h"
#include "studio/ports/pconndesc.h"
#include "studio/ports/pport.h"

CM_REGISTER_CLASS(PPortDescriptor, 0)

namespace {

using Orvantide::kCompareByDefault;

// The port's own interface answers these; the view is not const, the answers do not change it.
Orvantide::IPort* viewOf(const PPort* port)
{
    return const_cast<PPort*>(port)->getIPort();
}

// The role of a port that answers the audio-port interface; false when it does not.
bool roleOf(const PPort* port, FString& role)
{
    void* object = nullptr;
    if (const_cast<PPort*>(port)->queryInterface(Orvantide::IAudioPort::iid, &object) !=
            Orvantide::kResultOk ||
        !object)
        return false;
    auto* audio = static_cast<Orvantide::IAudioPort*>(object);
    const char* roleName = audio->getRoleName();
    role = roleName ? roleName : "";
    audio->release();
    return true;
}

bool equalTexts(const FString& a, const FString& b)
{
    return a.compareString(b, kCompareByDefault) == 0;
}

} // namespace

void PPortDescriptor::setFromPort(const PPort* port)
{
    *this = PPortDescriptor();
    if (!port)
        return;
    FString id;
    (void)port->getFullName(id);
    m_id = id;
    const FString name = port->getName();
    const FString display = port->getDisplayName();
    if (!equalTexts(display, name))
        m_systemName = display;
    m_userName = port->getUserName();
    m_type = port->getMediaType();
    m_subtype = port->getSubType();
    if (m_subtype == PAliasPort::kSubtype) {
        if (const PAliasPort* alias = castTo<PAliasPort>(const_cast<PPort*>(port)))
            m_subtype = alias->getRecordedSubtype();
    }
    if (!roleOf(port, m_role))
        m_role = "";
}

bool PPortDescriptor::setFromAddress(const PConnDesc& address, const char* mediaType, bool isInput)
{
    if (address.getKind() != PConnDesc::kTwoNames)
        return false;
    (void)m_id.setFromAddress(address, isInput);
    m_type = mediaType;
    m_subtype = "";
    m_systemName = "";
    m_userName = "";
    return true;
}

bool PPortDescriptor::matches(const PPort* port, bool allowRole) const
{
    if (!port || !m_id.isValid())
        return false;
    Orvantide::IPort* view = viewOf(port);
    if (view->isInput() != m_id.isInputID() || !view->isMediaType(m_type.getText()))
        return false;
    if (!m_subtype.isEmpty()) {
        if (const PAliasPort* alias = castTo<PAliasPort>(const_cast<PPort*>(port))) {
            if (m_subtype.compare(alias->getRecordedSubtype(), kCompareByDefault) != 0)
                return false;
        } else if (!view->isSubType(m_subtype.getText()))
            return false;
    }
    FString portName;
    if (m_id.extractPortName(portName) && equalTexts(portName, port->getName()))
        return true;
    if (!m_userName.isEmpty() && equalTexts(m_userName, port->getUserName()))
        return true;
    if (!m_systemName.isEmpty() && equalTexts(m_systemName, port->getDisplayName()))
        return true;
    if (m_type.compare("audio", Orvantide::kCompareIgnoreCase) != 0 || !allowRole || m_role.isEmpty())
        return false;
    // A port of the described device never takes over by role alone: its names decide.
    FString describedDevice;
    FString portDevice;
    if (m_id.extractDeviceName(describedDevice) && port->getDeviceName(portDevice) &&
        equalTexts(describedDevice, portDevice))
        return false;
    FString role;
    return roleOf(port, role) && equalTexts(role, m_role);
}

bool PPortDescriptor::storeAttributes(FAttributes& attributes)
{
    if (!m_id.isValid())
        return false;
    attributes.setString("ID", m_id);
    const struct {
        const char* key;
        const FString& text;
    } optional[] = {{"Type", m_type},
                    {"Subtype", m_subtype},
                    {"SysName", m_systemName},
                    {"UserName", m_userName},
                    {"Role", m_role}};
    for (const auto& entry : optional)
        if (!entry.text.isEmpty())
            attributes.setString(entry.key, entry.text);
    return true;
}

bool PPortDescriptor::restoreAttributes(FAttributes& attributes)
{
    if (!attributes.contains("ID"))
        return false;
    m_id = attributes.getText("ID");
    const struct {
        const char* key;
        FString& text;
    } optional[] = {{"Type", m_type},
                    {"Subtype", m_subtype},
                    {"SysName", m_systemName},
                    {"UserName", m_userName},
                    {"Role", m_role}};
    for (const auto& entry : optional)
        if (attributes.contains(entry.key))
            entry.text = attributes.getText(entry.key);
    return true;
}
