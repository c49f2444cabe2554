#include "studio/ports/pportregistry.h"
#include "foundation/object/cminterfaces.h"
#include "studio/ports/pportsetup.h"

#include <cstring>
#include <limits>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/archive/fattributes.h"
#include "foundation/message/fmessage.h"
#include "foundation/message/fmessenger.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/fhostclasses.h"
#include "foundation/object/fuid.h"
#include "studio/ports/paliasport.h"
#include "studio/ports/pconndesc.h"
#include "studio/ports/pport.h"
#include "studio/ports/pportdescriptor.h"
#include "studio/ports/pportdescriptorlist.h"
#include "studio/ports/pportfilter.h"
#include "studio/ports/pportid.h"

CM_CLASS_WITHOUT_RECORD(PPortRegistry)

// B6C29A8E 5476493E A8E99F1C B51AB756
const Orvantide::TUID Orvantide::IPortRegistry::iid = {0x8E, 0x9A, 0xC2, 0xB6, 0x76, 0x54, 0x3E, 0x49,
                                                       0xA8, 0xE9, 0x9F, 0x1C, 0xB5, 0x1A, 0xB7, 0x56};
// 1F3053C4 D6B54559 A92DF18A 4B3F2F92
const Orvantide::TUID Orvantide::IPortRegistry2::iid = {0xC4, 0x53, 0x30, 0x1F, 0xB5, 0xD6, 0x59, 0x45,
                                                        0xA9, 0x2D, 0xF1, 0x8A, 0x4B, 0x3F, 0x2F, 0x92};

namespace {

using Orvantide::kCompareByDefault;

constexpr const char* kCheckAliasPort = "CheckAliasPort";
constexpr const char* kSystemSubtype = "system";

bool s_registryGone = false;

using Orvantide::sameIid;

// The index key of an ID: ASCII letters folded, as the case-ignoring comparison folds them.
std::string foldedKey(const Orvantide::String& name)
{
    std::string key(name.getText());
    for (char& c : key)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return key;
}

// The key a port is found under: its ID when it has one.
std::string keyOfPort(const PPort* port)
{
    PPortID id;
    return port->getFullName(id) ? foldedKey(id) : std::string();
}

bool isSystemPort(const PPort* port)
{
    const char* subtype = port->getSubType();
    return subtype && std::strcmp(subtype, kSystemSubtype) == 0;
}

Orvantide::FUnknown* createRegistryInterface()
{
    PPortRegistry* registry = PPortRegistry::instance();
    return registry ? registry->getInterface() : nullptr;
}

void registerRegistryHostClasses()
{
    (void)registerHostClass(FUID(Orvantide::IPortRegistry2::iid), &createRegistryInterface);
    (void)registerHostClass(FUID(Orvantide::IPortRegistry::iid), &createRegistryInterface);
}

[[maybe_unused]] const int32_t s_hostClassesToken = registerStartupFunction(0, &registerRegistryHostClasses);

} // namespace

// Registered ports by their ID as it was when they were registered. A port whose ID changed since
// (its device or itself renamed) is found by a full scan on a miss and indexed again; a hit is
// checked against the port's present ID.
struct PPortRegistry::Index {
    struct Entry {
        std::string key;
        uint64_t order; // registration order
    };

    void add(PPort* port)
    {
        Entry entry{keyOfPort(port), ++lastOrder};
        byKey[entry.key].push_back(port);
        entries[port] = std::move(entry);
    }
    void remove(PPort* port)
    {
        const auto found = entries.find(port);
        if (found == entries.end())
            return;
        auto bucket = byKey.find(found->second.key);
        if (bucket != byKey.end()) {
            std::erase(bucket->second, port);
            if (bucket->second.empty())
                byKey.erase(bucket);
        }
        entries.erase(found);
    }
    // Keeps the port's place in the registration order.
    void rekey(PPort* port)
    {
        const auto found = entries.find(port);
        if (found == entries.end())
            return;
        const uint64_t order = found->second.order;
        remove(port);
        add(port);
        entries[port].order = order;
    }
    bool contains(const PPort* port) const { return entries.count(const_cast<PPort*>(port)) != 0; }

    std::unordered_map<std::string, std::vector<PPort*>> byKey;
    std::unordered_map<PPort*, Entry> entries;
    uint64_t lastOrder = 0;
};

PPortRegistry::PPortRegistry() : m_index(std::make_unique<Index>())
{
    (void)m_aliases.setOwnership(CmContainer::kOwned);
    (void)m_mappings.setOwnership(CmContainer::kOwned);
    (void)m_portSettings.setOwnership(CmContainer::kOwned);
}

PPortRegistry::~PPortRegistry()
{
    if (this == instance())
        s_registryGone = true;
    if (FMessenger* messenger = FMessenger::instance())
        messenger->cancelPosted(this);
}

PPortRegistry* PPortRegistry::instance()
{
    if (s_registryGone)
        return nullptr;
    static PPortRegistry s_registry;
    return &s_registry;
}

namespace {
// Built during static initialisation, so it outlives the objects made after it.
[[maybe_unused]] PPortRegistry* const s_registryAtStart = PPortRegistry::instance();
} // namespace

Orvantide::tresult PPortRegistry::queryInterface(const Orvantide::TUID iid, void** obj)
{
    // The view counts nothing: the registry lives as long as the studio.
    auto* view = static_cast<Orvantide::IPortRegistry2*>(&m_interface);
    if (Orvantide::offerInterface(iid, obj, Orvantide::kUncounted,
                                  {{Orvantide::IPortRegistry2::iid, view},
                                   {Orvantide::IPortRegistry::iid, view},
                                   {Orvantide::FUnknown::iid, view}}))
        return Orvantide::kResultOk;
    return CmObject::queryInterface(iid, obj);
}

// ---------------------------------------------------------------------------------------------------
// Registration and look-up

bool PPortRegistry::registerPort(PPort* port)
{
    if (!port)
        return false;
    // A second registration would list the port twice and leave one entry behind when it goes.
    if (port->hasFlag(PPort::kRegistered) && m_index->contains(port))
        return true;
    port->setFlag(PPort::kRegistered, true);
    port->assignSerial();
    PPortID id;
    if (port->getFullName(id)) {
        PAliasPort* alias = findAliasByID(id.getText());
        if (alias && alias != port) {
            // An alias that loses connections asks for its check itself; one that had none would
            // otherwise stay beside its port for good.
            const bool hadConnections = alias->getConnectionCount() != 0;
            port->takeConnectionsFrom(alias);
            if (!hadConnections)
                postCheckAliasPort(alias);
        }
        if (isSystemPort(port))
            if (const FAttributes* settings = findPortSettings(id.getText()))
                (void)port->readAttributes(*settings);
    }
    appendPort(port);
    portChanged(port, PPort::kChangeRegistration);
    return true;
}

bool PPortRegistry::unregisterPort(PPort* port)
{
    if (!port || !port->hasFlag(PPort::kRegistered))
        return false;
    port->setFlag(PPort::kRegistered, false);
    removeFromPorts(port);
    if (isSystemPort(port))
        storePortSettings(port);
    portChanged(port, PPort::kChangeRegistration);
    return true;
}

void PPortRegistry::appendPort(PPort* port)
{
    if (m_ports.add(port))
        m_index->add(port);
}

void PPortRegistry::removeFromPorts(PPort* port)
{
    m_index->remove(port);
    (void)m_ports.remove(port);
}

PPort* PPortRegistry::getPortAt(int32_t index) const
{
    return static_cast<PPort*>(m_ports.at(index));
}

PPort* PPortRegistry::findPortBySerial(int32_t serial) const
{
    for (int32_t i = 0; i < m_ports.count(); ++i)
        if (getPortAt(i)->getSerial() == serial)
            return getPortAt(i);
    return nullptr;
}

PPort* PPortRegistry::findPortByID(const char* id) const
{
    if (!id || !*id)
        return nullptr;
    FString candidateID;
    const auto bucket = m_index->byKey.find(foldedKey(Orvantide::String(id)));
    if (bucket != m_index->byKey.end()) {
        PPort* best = nullptr;
        uint64_t bestOrder = std::numeric_limits<uint64_t>::max();
        for (PPort* candidate : bucket->second) {
            const uint64_t order = m_index->entries[candidate].order;
            if (order < bestOrder && candidate->getFullName(candidateID) &&
                candidateID.compare(id, kCompareByDefault) == 0) {
                best = candidate;
                bestOrder = order;
            }
        }
        if (best)
            return best;
    }
    // Not where its ID was: a port renamed since it was registered.
    for (int32_t i = 0; i < m_ports.count(); ++i) {
        PPort* port = getPortAt(i);
        if (port->getFullName(candidateID) && candidateID.compare(id, kCompareByDefault) == 0) {
            m_index->rekey(port);
            return port;
        }
    }
    return nullptr;
}

bool PPortRegistry::collectPorts(const PortFilter& filter, CmContainer& out) const
{
    for (int32_t i = 0; i < m_ports.count(); ++i)
        if (filter.accepts(getPortAt(i)))
            (void)out.add(getPortAt(i));
    return !out.isEmpty();
}

bool PPortRegistry::hasPortOfDevice(const char* deviceName) const
{
    FString name;
    for (int32_t i = 0; i < m_ports.count(); ++i) {
        PPort* port = getPortAt(i);
        if (castTo<PAliasPort>(port))
            continue;
        if (port->getDeviceName(name) && name.compare(deviceName, kCompareByDefault) == 0)
            return true;
    }
    return false;
}

bool PPortRegistry::getPortAddress(PPort* port, PConnDesc& out) const
{
    out.setKind(PConnDesc::kTwoNames);
    out.setArrangement(nullptr);
    out.setFirstName("");
    out.setSecondName("");
    if (!port)
        return true;
    FString device;
    if (!port->getDeviceName(device))
        return false;
    out.setFirstName(device.getText());
    out.setSecondName(port->getName().getText());
    return true;
}

bool PPortRegistry::getConnectedPortAddress(PPort* port, PConnDesc& out) const
{
    return getPortAddress(port ? port->firstRegisteredConnection() : nullptr, out);
}

// ---------------------------------------------------------------------------------------------------
// Change notices

void PPortRegistry::portChanged(PPort* port, int32_t code)
{
    const char* mediaType = port ? port->getMediaType() : nullptr;
    // Copies: a value or listener may remove itself while it is told.
    const std::vector<PortMenuValue*> values = [this] {
        std::vector<PortMenuValue*> all;
        for (int32_t i = 0; i < m_menuValues.count(); ++i)
            all.push_back(m_menuValues.at(i));
        return all;
    }();
    for (PortMenuValue* value : values) {
        PPort* own = value->getOwnPort();
        if (own && !(mediaType && own->getIPort()->isMediaType(mediaType)))
            continue;
        if (code != PPort::kChangeUserName)
            value->takeChoice(own ? own->firstRegisteredConnection() : nullptr);
        value->announceChange();
    }
    deferChanged(code);
    std::vector<Orvantide::IPortRegistryNotification*> listeners;
    for (int32_t i = 0; i < m_listeners.count(); ++i)
        listeners.push_back(m_listeners.at(i));
    for (Orvantide::IPortRegistryNotification* listener : listeners)
        listener->portRegistryChanged(port ? port->getIPort() : nullptr, code);
}

void PPortRegistry::addListener(Orvantide::IPortRegistryNotification* listener)
{
    if (listener)
        (void)m_listeners.add(listener);
}

void PPortRegistry::removeListener(Orvantide::IPortRegistryNotification* listener)
{
    (void)m_listeners.remove(listener);
}

void PPortRegistry::addMenuValue(PortMenuValue* value)
{
    if (value)
        (void)m_menuValues.add(value);
}

void PPortRegistry::removeMenuValue(PortMenuValue* value)
{
    (void)m_menuValues.remove(value);
}

// ---------------------------------------------------------------------------------------------------
// Alias ports

PAliasPort* PPortRegistry::createAliasPort(PPortDescriptor* descriptor)
{
    if (!descriptor)
        return nullptr;
    auto* alias = new PAliasPort(descriptor);
    if (!m_aliases.add(alias)) {
        alias->releaseReference();
        return nullptr;
    }
    alias->setFlag(PPort::kRegistered, true);
    alias->assignSerial();
    appendPort(alias);
    portChanged(alias, PPort::kChangeRegistration);
    return alias;
}

PAliasPort* PPortRegistry::findAliasByID(const char* id) const
{
    if (!id)
        return nullptr;
    for (int32_t i = 0; i < m_aliases.count(); ++i) {
        PAliasPort* alias = getAliasAt(i);
        if (alias->getDescriptor() && alias->getDescriptor()->getID().compare(id, kCompareByDefault) == 0)
            return alias;
    }
    return nullptr;
}

PAliasPort* PPortRegistry::getAliasAt(int32_t index) const
{
    return static_cast<PAliasPort*>(m_aliases.at(index));
}

bool PPortRegistry::removeAliasIfUnused(PPort* port)
{
    if (!port || !m_aliases.contains(port) || port->getConnectionCount() != 0)
        return false;
    // Listeners are told while the alias still lives.
    const Orvantide::IPtr<CmObject> keep = Orvantide::IPtr<CmObject>::share(port);
    removeFromPorts(port);
    port->setFlag(PPort::kRegistered, false);
    (void)m_aliases.remove(port);
    portChanged(port, PPort::kChangeRegistration);
    return true;
}

void PPortRegistry::postCheckAliasPort(PAliasPort* alias)
{
    FMessenger* messenger = FMessenger::instance();
    if (!alias || !messenger)
        return;
    auto* message = new FMessage(kCheckAliasPort);
    message->setOwnedObjectArg("Port", Orvantide::IPtr<CmObject>::share(alias));
    messenger->post(this, message, false);
}

int32_t PPortRegistry::notify(FMessage& message)
{
    if (!message.hasName(kCheckAliasPort))
        return 0;
    if (PPort* port = castTo<PPort>(message.getObjectArg("Port")))
        (void)removeAliasIfUnused(port);
    return 1;
}

// ---------------------------------------------------------------------------------------------------
// Settings of system ports

FAttributes* PPortRegistry::findPortSettings(const char* id) const
{
    if (!id || !*id)
        return nullptr;
    for (int32_t i = 0; i < m_portSettings.count(); ++i) {
        auto* settings = castTo<FAttributes>(m_portSettings.at(i));
        const char* stored = settings ? settings->getText("ID") : nullptr;
        if (stored && FString(stored).compare(id, kCompareByDefault) == 0)
            return settings;
    }
    return nullptr;
}

FAttributes* PPortRegistry::portSettingsFor(const char* id)
{
    if (!id || !*id)
        return nullptr;
    if (FAttributes* found = findPortSettings(id))
        return found;
    auto* settings = new FAttributes;
    if (!m_portSettings.add(settings)) {
        settings->releaseReference();
        return nullptr;
    }
    settings->setText("ID", id);
    return settings;
}

void PPortRegistry::storePortSettings(PPort* port)
{
    PPortID id;
    if (!port || !port->getFullName(id))
        return;
    FAttributes* settings = portSettingsFor(id.getText());
    if (!settings)
        return;
    settings->removeAll();
    settings->setString("ID", id);
    (void)port->writeAttributes(*settings);
    (void)settings->storeObjectsAsInstances();
}

// ---------------------------------------------------------------------------------------------------
// The interface components see

Orvantide::tresult PPortRegistry::Interface::queryInterface(const Orvantide::TUID iid, void** obj)
{
    return m_owner.queryInterface(iid, obj);
}

int32_t PPortRegistry::Interface::getPortCount()
{
    return m_owner.getPortCount();
}

Orvantide::IPort* PPortRegistry::Interface::getPort(int32_t index)
{
    PPort* port = m_owner.getPortAt(index);
    return port ? port->getIPort() : nullptr;
}

Orvantide::IPort* PPortRegistry::Interface::findPort(const char* id)
{
    PPort* port = m_owner.findPortByID(id);
    return port ? port->getIPort() : nullptr;
}

Orvantide::tresult PPortRegistry::Interface::removePort(Orvantide::FUnknown* object)
{
    PPort* port = object ? PPort::fromUnknown(object) : nullptr;
    if (!port)
        return Orvantide::kInvalidArgument;
    (void)port->disconnectAll();
    return m_owner.unregisterPort(port) ? Orvantide::kResultOk : Orvantide::kResultFalse;
}

Orvantide::tresult PPortRegistry::Interface::makePortID(Orvantide::ITextReceiver* out, const char* deviceName,
                                                        const char* portName, bool isInput)
{
    if (!out)
        return Orvantide::kInvalidArgument;
    PPortID id;
    (void)id.compose(deviceName, portName, isInput);
    (void)out->setText(id.getText());
    return Orvantide::kResultOk;
}

void PPortRegistry::Interface::addListener(Orvantide::IPortRegistryNotification* listener)
{
    m_owner.addListener(listener);
}

void PPortRegistry::Interface::removeListener(Orvantide::IPortRegistryNotification* listener)
{
    m_owner.removeListener(listener);
}

PPortSetup& PPortRegistry::setup()
{
    if (!m_setup)
        m_setup = std::make_unique<PPortSetup>(*this);
    return *m_setup;
}

PPort* PPortRegistry::findPortByID(const char* id, bool create) { return setup().findPortByID(id, create); }

bool PPortRegistry::connectToAddress(PPort* port, const PConnDesc& address, bool create)
{
    return setup().connectToAddress(port, address, create);
}

PAliasPort* PPortRegistry::aliasForPort(PPort* port, bool takeConnections)
{
    return setup().aliasForPort(port, takeConnections);
}

void PPortRegistry::removeAliasesOfDevice(const PDeviceNode* device) { setup().removeAliasesOfDevice(device); }

void PPortRegistry::reconnectMissing(bool showDialog, const char* mediaType)
{
    setup().reconnectMissing(showDialog, mediaType);
}

bool PPortRegistry::loadSetup() { return setup().loadSetup(); }
bool PPortRegistry::saveSetup() { return setup().saveSetup(); }

bool PPortRegistry::setMapping(const char* sourceID, const char* destinationID)
{
    return setup().setMapping(sourceID, destinationID);
}

void PPortRegistry::writeDescriptors(FAttributes& attributes) { setup().writeDescriptors(attributes); }
void PPortRegistry::readDescriptors(FAttributes& attributes) { setup().readDescriptors(attributes); }
void PPortRegistry::clearDescriptors() { setup().clearDescriptors(); }

void PPortRegistry::storePortList(const CmContainer& ports, const char* setName, const char* key)
{
    setup().storePortList(ports, setName, key);
}

bool PPortRegistry::collectStoredPorts(CmContainer& out, const char* setName, const char* key)
{
    return setup().collectStoredPorts(out, setName, key);
}

PPortDescriptorList* PPortRegistry::getDescriptors() { return setup().getDescriptors(); }
