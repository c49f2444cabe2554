#include "studio/ports/pportsetup.h"

#include <cstring>

#include "foundation/archive/fattributes.h"
#include "foundation/object/cmarray.h"
#include "foundation/object/cmcontainer.h"
#include "foundation/object/cmstring.h"
#include "foundation/settings/fdefaultpool.h"
#include "foundation/settings/fsettingsfile.h"
#include "studio/devices/pdevice.h"
#include "studio/devices/pdevicelist.h"
#include "studio/ports/paliasport.h"
#include "studio/ports/pconndesc.h"
#include "studio/ports/pport.h"
#include "studio/ports/pportdescriptor.h"
#include "studio/ports/pportdescriptorlist.h"
#include "studio/ports/pportid.h"
#include "studio/ports/pportidmapping.h"
#include "studio/ports/pportregistry.h"

namespace {

using Orvantide::kCompareByDefault;

IMissingPortsDialog* s_dialog = nullptr;
bool s_initialized = false;

bool sameText(const char* a, const char* b)
{
    return a && b && FString(a).compare(b, kCompareByDefault) == 0;
}

bool hasSubtype(const PPort* port, const char* subtype)
{
    const char* own = port->getSubType();
    return own && std::strcmp(own, subtype) == 0;
}

void saveSetupAtExit()
{
    if (PPortSetup* setup = PPortSetup::instance())
        (void)setup->saveSetup();
}

} // namespace

PPortSetup::PPortSetup(PPortRegistry& registry) : m_registry(registry) {}

PPortSetup::~PPortSetup()
{
    if (projectPortData() == this)
        (void)setProjectPortData(nullptr);
}

PPortSetup* PPortSetup::instance()
{
    PPortRegistry* registry = PPortRegistry::instance();
    return registry ? &registry->setup() : nullptr;
}

void PPortSetup::initialize()
{
    PPortSetup* setup = instance();
    if (s_initialized || !setup)
        return;
    s_initialized = true;
    (void)setup->loadSetup();
    (void)setProjectPortData(setup);
    registerDefaultsSaver(&saveSetupAtExit);
}

IMissingPortsDialog* PPortSetup::setMissingPortsDialog(IMissingPortsDialog* dialog)
{
    IMissingPortsDialog* previous = s_dialog;
    s_dialog = dialog;
    return previous;
}

// ---------------------------------------------------------------------------------------------------
// Restoring connections

PPort* PPortSetup::findPortByID(const char* id, bool create)
{
    if (!id || !*id)
        return nullptr;
    if (PPort* port = m_registry.findPortByID(id))
        return port;
    if (!create)
        return nullptr;
    // Only the newest mapping counts: when its destination is not live, an older choice the user
    // has since replaced must not be taken either.
    if (const char* destination = findMapping(id)) {
        if (PPort* port = m_registry.findPortByID(destination))
            return port;
    }
    PPortDescriptor* descriptor = m_descriptors ? m_descriptors->findByID(id) : nullptr;
    if (!descriptor)
        return nullptr;
    PPort* best = nullptr;
    for (int32_t i = 0; i < m_registry.getPortCount(); ++i) {
        PPort* port = m_registry.getPortAt(i);
        if (descriptor->matches(port, true) &&
            (!best || port->getConnectionCount() < best->getConnectionCount()))
            best = port;
    }
    return best ? best : m_registry.createAliasPort(descriptor);
}

bool PPortSetup::connectToAddress(PPort* port, const PConnDesc& address, bool create)
{
    if (!port)
        return false;
    if (address.getKind() != PConnDesc::kTwoNames)
        return true;
    const char* deviceName = address.getFirstName().getText();
    const char* portName = address.getSecondName().getText();
    // The stored address of a port that had no partner names nothing.
    if (!*deviceName || !*portName)
        return true;
    // A device input wants a partner that brings data into the program.
    PPortID partnerID;
    if (!partnerID.setFromAddress(address, port->isDeviceInput()))
        return true;

    PPort* partner = findPortByID(partnerID.getText(), true);
    const bool isInput = port->getIPort()->isInput();
    PDeviceList* studio = PDeviceList::current();
    if (!partner && studio && std::strchr(deviceName, '\\')) {
        if (PDevice* device = studio->findDeviceByID(deviceName))
            partner = device->findPort(nullptr, portName, isInput);
    }
    for (int32_t i = 0; !partner && studio && i < studio->countDevices(); ++i) {
        if (PDevice* device = studio->getDeviceAt(i))
            partner = device->findPort(deviceName, portName, isInput);
    }

    PAliasPort* madeAlias = nullptr;
    if (!partner) {
        if (!create)
            return false;
        auto* descriptor = new PPortDescriptor;
        if (descriptor->setFromAddress(address, port->getMediaType(), port->isDeviceInput()))
            madeAlias = m_registry.createAliasPort(descriptor);
        descriptor->releaseReference();
        if (!madeAlias)
            return false;
        partner = madeAlias;
    }
    // A connection restored twice is there all the same: no failure.
    if (port->connect(partner) || port->isConnectedTo(partner))
        return true;
    // An alias made for a refused connection would stand for nothing.
    if (madeAlias)
        (void)m_registry.removeAliasIfUnused(madeAlias);
    return false;
}

// ---------------------------------------------------------------------------------------------------
// Alias ports

PAliasPort* PPortSetup::aliasForPort(PPort* port, bool takeConnections)
{
    PPortID id;
    if (!port || !port->getFullName(id))
        return nullptr;
    PAliasPort* alias = m_registry.findAliasByID(id.getText());
    if (!alias) {
        auto* descriptor = new PPortDescriptor;
        descriptor->setFromPort(port);
        alias = m_registry.createAliasPort(descriptor);
        descriptor->releaseReference();
    }
    if (alias && takeConnections && alias != port)
        alias->takeConnectionsFrom(port);
    return alias;
}

void PPortSetup::removeAliasesOfDevice(const PDeviceNode* device)
{
    if (!device)
        return;
    const FString& deviceName = device->getName();
    for (int32_t i = m_registry.getAliasCount() - 1; i >= 0; --i) {
        PAliasPort* alias = m_registry.getAliasAt(i);
        FString aliasDevice;
        if (!alias || !alias->getDescriptor() ||
            !alias->getDescriptor()->getID().extractDeviceName(aliasDevice) ||
            aliasDevice.compareString(deviceName, kCompareByDefault) != 0)
            continue;
        (void)alias->disconnectAll();
        (void)m_registry.removeAliasIfUnused(alias);
    }
}

void PPortSetup::reconnectMissing(bool showDialog, const char* mediaType)
{
    CmArray missing(0, 10);
    for (int32_t i = 0; i < m_registry.getAliasCount(); ++i) {
        PAliasPort* alias = m_registry.getAliasAt(i);
        if (!alias || alias->getConnectionCount() == 0 || (showDialog && !alias->isShown()))
            continue;
        if (mediaType && !alias->getIPort()->isMediaType(mediaType))
            continue;
        (void)missing.add(alias);
    }
    if (missing.isEmpty())
        return;
    if (showDialog) {
        if (s_dialog)
            s_dialog->runMissingPorts(missing);
        return;
    }
    for (int32_t i = missing.count() - 1; i >= 0; --i) {
        auto* alias = static_cast<PAliasPort*>(missing.at(i));
        const PPortDescriptor* descriptor = alias->getDescriptor();
        for (int32_t p = 0; descriptor && alias->getConnectionCount() > 0 && p < m_registry.getPortCount();
             ++p) {
            PPort* port = m_registry.getPortAt(p);
            if (!hasSubtype(port, PAliasPort::kSubtype) && descriptor->matches(port, false))
                port->takeConnectionsFrom(alias);
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// The port setup document

bool PPortSetup::loadSetup()
{
    auto* document = new FAttributes;
    const bool read = loadSettingsAttributes(kDocumentName, kRootName, *document);
    if (read)
        restoreSetup(*document);
    document->releaseReference();
    return read;
}

bool PPortSetup::saveSetup()
{
    for (int32_t i = 0; i < m_registry.getPortCount(); ++i) {
        PPort* port = m_registry.getPortAt(i);
        if (hasSubtype(port, "system"))
            m_registry.storePortSettings(port);
    }
    auto* document = new FAttributes;
    storeSetup(*document);
    bool saved = false;
    if (document->countValues() == 0)
        saved = deleteSettingsFile(kDocumentName) || !settingsFileExists(kDocumentName);
    else
        saved = saveSettingsAttributes(kDocumentName, kRootName, *document, false);
    document->releaseReference();
    return saved;
}

void PPortSetup::restoreSetup(FAttributes& document)
{
    CmArray& settings = m_registry.getPortSettings();
    settings.removeAll();
    (void)document.rewindList(kSettingsList);
    const int32_t settingsCount = document.getListCount(kSettingsList);
    for (int32_t i = 0; i < settingsCount; ++i) {
        Orvantide::IPtr<CmObject> entry = document.getNextFromSubList(kSettingsList);
        if (!entry)
            break;
        // An entry without an ID would belong to no port.
        auto* attributes = castTo<FAttributes>(entry.get());
        const char* id = attributes ? attributes->getText("ID") : nullptr;
        if (id && *id && !m_registry.findPortSettings(id) && settings.add(attributes))
            (void)entry.take(); // now the settings array's
    }

    m_registry.getMappings().removeAll();
    (void)document.rewindList(kMappingsList);
    const int32_t mappingCount = document.getListCount(kMappingsList);
    for (int32_t i = 0; i < mappingCount; ++i) {
        PPortIDMapping mapping;
        if (document.restoreNextFromSubList(kMappingsList, &mapping))
            (void)setMapping(mapping.getSourceID().getText(), mapping.getDestinationID().getText());
    }
}

void PPortSetup::storeSetup(FAttributes& document) const
{
    const CmArray& settings = m_registry.getPortSettings();
    for (int32_t i = 0; i < settings.count(); ++i) {
        auto* entry = castTo<FAttributes>(settings.at(i));
        if (!entry || entry->countValues() == 0)
            continue;
        (void)document.addToSubList(kSettingsList, Orvantide::IPtr<CmObject>::share(entry));
    }
    const CmArray& mappings = m_registry.getMappings();
    for (int32_t i = 0; i < mappings.count(); ++i)
        if (CmObject* mapping = mappings.at(i))
            (void)document.addObjectToSubList(kMappingsList, mapping);
}

bool PPortSetup::setMapping(const char* sourceID, const char* destinationID)
{
    if (!sourceID || !*sourceID || !destinationID || !*destinationID)
        return false;
    CmArray& mappings = m_registry.getMappings();
    for (int32_t i = mappings.count() - 1; i >= 0; --i) {
        auto* mapping = castTo<PPortIDMapping>(mappings.at(i));
        if (mapping && sameText(mapping->getSourceID().getText(), sourceID))
            (void)mappings.removeAt(i);
    }
    auto* mapping = new PPortIDMapping(sourceID, destinationID);
    if (!mappings.add(mapping)) {
        mapping->releaseReference();
        return false;
    }
    return true;
}

const char* PPortSetup::findMapping(const char* sourceID) const
{
    const CmArray& mappings = m_registry.getMappings();
    // Newest first: mappings added to the list by other code may still repeat a source.
    for (int32_t i = mappings.count() - 1; i >= 0; --i) {
        auto* mapping = castTo<PPortIDMapping>(mappings.at(i));
        if (mapping && sameText(mapping->getSourceID().getText(), sourceID))
            return mapping->getDestinationID().getText();
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------------
// The project's port descriptors

void PPortSetup::writeDescriptors(FAttributes& attributes)
{
    for (int32_t i = 0; i < m_registry.getPortCount(); ++i) {
        PPort* port = m_registry.getPortAt(i);
        if (port->getConnectionCount() == 0 || hasSubtype(port, "merged") ||
            hasSubtype(port, PAliasPort::kSubtype))
            continue;
        auto* descriptor = new PPortDescriptor;
        descriptor->setFromPort(port);
        // A port without an ID could never be found again by its descriptor.
        if (descriptor->getID().isValid())
            (void)attributes.addObjectToSubList(kDescriptorsList, descriptor);
        descriptor->releaseReference();
    }
}

void PPortSetup::readDescriptors(FAttributes& attributes)
{
    clearDescriptors();
    (void)attributes.rewindList(kDescriptorsList);
    const int32_t count = attributes.getListCount(kDescriptorsList);
    for (int32_t i = 0; i < count; ++i) {
        auto* descriptor = new PPortDescriptor;
        if (!attributes.restoreNextFromSubList(kDescriptorsList, descriptor)) {
            descriptor->releaseReference();
            break;
        }
        if (!m_descriptors)
            m_descriptors = Orvantide::IPtr<PPortDescriptorList>::adopt(new PPortDescriptorList);
        if (!m_descriptors->add(descriptor))
            descriptor->releaseReference();
    }
}

void PPortSetup::clearDescriptors()
{
    m_descriptors = Orvantide::IPtr<PPortDescriptorList>();
}

// ---------------------------------------------------------------------------------------------------
// Lists of chosen ports

void PPortSetup::storePortList(const CmContainer& ports, const char* setName, const char* key)
{
    auto list = Orvantide::IPtr<FAttributes>::adopt(new FAttributes);
    PPortID id;
    for (int32_t i = 0; i < ports.count(); ++i) {
        auto* port = castTo<PPort>(ports.at(i));
        if (port && port->getFullName(id))
            (void)list->addListString(kPortsList, id.getText());
    }
    (void)FDefaultPool::global().setObject(setName, key, std::move(list), 0);
}

bool PPortSetup::collectStoredPorts(CmContainer& out, const char* setName, const char* key)
{
    CmObject* stored = FDefaultPool::global().getObject(setName, key, nullptr, 0);
    const auto take = [&](const char* id) {
        PPort* port = findPortByID(id, false);
        if (port && port->isShown())
            (void)out.add(port);
    };
    if (auto* list = castTo<FAttributes>(stored)) {
        (void)list->rewindLists();
        FString id;
        const int32_t count = list->getListCount(kPortsList);
        for (int32_t i = 0; i < count && list->getNextListString(kPortsList, id); ++i)
            take(id.getText());
        (void)list->rewindLists();
    } else if (auto* pairs = castTo<CmContainer>(stored)) {
        for (int32_t i = 0; i + 1 < pairs->count(); i += 2) {
            auto* device = castTo<CmString>(pairs->at(i));
            auto* name = castTo<CmString>(pairs->at(i + 1));
            PPortID id;
            if (device && name && id.compose(device->getText(), name->getText(), false))
                take(id.getText());
        }
    }
    return !out.isEmpty();
}
