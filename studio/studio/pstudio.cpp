#include "studio/studio/pstudio.h"

#include <cstring>
#include <string>
#include <vector>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchive.h"
#include "foundation/component/fcomponentregistry.h"
#include "foundation/component/fhostcontext.h"
#include "foundation/component/ipluginbase.h"
#include "foundation/dialog/ialerthandler.h"
#include "foundation/message/fdependencies.h"
#include "foundation/message/fmessage.h"
#include "foundation/message/fmessenger.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cminterfaces.h"
#include "foundation/object/cmstring.h"
#include "foundation/object/fhostclasses.h"
#include "foundation/object/fuid.h"
#include "foundation/settings/fdefaultpool.h"
#include "foundation/settings/fdefaults.h"
#include "foundation/stream/fmemorystream.h"
#include "foundation/text/ftranslationtable.h"
#include "studio/devices/pdevice.h"
#include "studio/studio/iaction.h"
#include "studio/studio/icommandmanager.h"
#include "studio/studio/idetector.h"
#include "studio/studio/istudiohost.h"
#include "studio/studio/pdevicetree.h"
#include "studio/studio/pmissingdevicedata.h"
#include "studio/studio/psolomanager.h"
#include "studio/ports/pstudioportdata.h"

CM_CLASS_WITHOUT_RECORD(PStudio)

PStudio* PStudio::s_studio = nullptr;

namespace {

constexpr int64_t kMaxNameNumber = 999999999;
constexpr const char* kMidiPortReassign = "MIDIPortReassign";

// The node name, which is the device's ID (PDeviceNode hides FNode::getName behind IDevice's).
const FString& idOf(const PDeviceNode* node)
{
    return static_cast<const FNode*>(node)->getName();
}

const FString& displayNameOf(const PDeviceNode* node)
{
    return node->getDeviceName();
}

bool sameText(const Orvantide::String& a, const char* b)
{
    return a.compare(b ? b : "", Orvantide::kCompareByDefault) == 0;
}

// A translated text used as a format only when it asks for exactly the one text the original asks
// for; otherwise the original serves.
std::string fillName(const char* original, const char* name)
{
    const char* translated = translateText(original);
    auto onlyOneText = [](const char* text) {
        const char* at = std::strchr(text, '%');
        if (!at || at[1] != 's')
            return false;
        return std::strchr(at + 2, '%') == nullptr;
    };
    const std::string format = onlyOneText(translated) ? translated : original;
    const std::string::size_type at = format.find("%s");
    std::string result = format.substr(0, at);
    result += name ? name : "";
    result += format.substr(at + 2);
    return result;
}

FNode* childById(const FNode* parent, const FString& name)
{
    const int32_t count = parent->countChildren();
    for (int32_t i = 0; i < count; ++i) {
        FNode* child = parent->getChild(i);
        const FString& childName = child->getName();
        if (childName.length() == name.length() &&
            childName.compare(name.getText(), Orvantide::kCompareByDefault) == 0)
            return child;
    }
    return nullptr;
}

FDefaultPool& settingsPool()
{
    return FDefaultPool::global();
}

Orvantide::FUnknown* createDeviceListInterface()
{
    PStudio* studio = PStudio::getStudio();
    if (!studio)
        return nullptr;
    Orvantide::IDeviceList2* list = studio;
    list->addRef();
    return list;
}

const int32_t s_hostClasses = [] {
    (void)registerHostClass(FUID(Orvantide::IDeviceList2::iid), &createDeviceListInterface);
    (void)registerHostClass(FUID(Orvantide::IDeviceList::iid), &createDeviceListInterface);
    return 0;
}();

} // namespace

PStudio::PStudio(FComponentRegistry* registry) : m_tree(new PDeviceTree), m_registry(registry)
{
    (void)m_missing.setOwnership(CmContainer::kOwned);
    (void)m_categories.setOwnership(CmContainer::kOwned);
    registerCategory(kCategoryDeviceClass);
    s_studio = this;
    publish(this);
}

PStudio::~PStudio()
{
    if (FMessenger* messenger = FMessenger::instance())
        messenger->cancelPosted(this);
    if (isActive())
        deactivate();
    releaseAll();
    m_tree->releaseReference();
    if (s_studio == this)
        s_studio = nullptr;
    withdraw(this);
}

PStudio* PStudio::getStudio()
{
    return s_studio;
}

FComponentRegistry& PStudio::registry() const
{
    return m_registry ? *m_registry : FComponentRegistry::global();
}

// ---- lookup

PDeviceNode* PStudio::findNodeByID(const char* id) const
{
    if (!id || !*id)
        return nullptr;
    // Node paths name every level by its node name; the display names play no part here.
    const FNode* node = m_tree->getRoot();
    const char* part = id;
    while (node) {
        const char* end = std::strchr(part, '\\');
        const int32_t length = static_cast<int32_t>(end ? end - part : std::strlen(part));
        node = childById(node, FString(part, length));
        if (!end)
            break;
        part = end + 1;
    }
    return castTo<PDeviceNode>(const_cast<FNode*>(node));
}

PDevice* PStudio::findDeviceByID(const char* id) const
{
    return castTo<PDevice>(findNodeByID(id));
}

PDeviceNode* PStudio::findNodeInDevices(const char* name) const
{
    if (!name || std::strchr(name, '\\'))
        return nullptr;
    for (int32_t i = 0; i < countDevices(); ++i) {
        const FNode* device = getDeviceAt(i);
        if (auto* node = castTo<PDeviceNode>(device->findChild(name)))
            return node;
    }
    return nullptr;
}

PDevice* PStudio::findDeviceByName(const char* displayName) const
{
    if (!displayName)
        return nullptr;
    for (int32_t i = 0; i < countDevices(); ++i) {
        PDevice* device = getDeviceAt(i);
        if (sameText(displayNameOf(device), displayName))
            return device;
    }
    return nullptr;
}

PDevice* PStudio::findDeviceOfClass(const char* className) const
{
    if (!className)
        return nullptr;
    for (int32_t i = 0; i < countDevices(); ++i) {
        PDevice* device = getDeviceAt(i);
        if (device->isA(className))
            return device;
    }
    return nullptr;
}

int32_t PStudio::countDevices() const
{
    return m_tree->getRoot()->countChildren();
}

PDevice* PStudio::getDeviceAt(int32_t index) const
{
    return castTo<PDevice>(m_tree->getRoot()->getChild(index));
}

bool PStudio::isTopLevelDevice(const PDeviceNode* device) const
{
    return device && static_cast<const FNode*>(device)->getParent() == m_tree->getRoot();
}

// ---- changing the list

void PStudio::announceListChanged()
{
    changed(static_cast<int32_t>(Change::kDeviceList));
    m_tree->getRoot()->changed(1);
}

bool PStudio::addDevice(PDevice* device, uint32_t flags)
{
    if (!device)
        return false;
    if (isTopLevelDevice(device))
        return false;
    if (findDeviceByName(displayNameOf(device).getText())) {
        const FString base(displayNameOf(device));
        FString candidate;
        int64_t number = 2;
        for (;; ++number) {
            if (number > kMaxNameNumber)
                return false;
            candidate.printf("%s %lld", base.getText(), static_cast<long long>(number));
            if (!findDeviceByName(candidate.getText()))
                break;
        }
        device->setDeviceName(candidate.getText());
    }
    device->setFlags(device->getFlags() | flags);
    if (!m_tree->addDevice(device))
        return false;
    if (isActive()) {
        if (device->activate()) {
            device->updateFromEngine();
            if (device->hasFlag(PDeviceNode::kProjectDevice))
                applyMissingData(device);
        } else {
            device->changeFlags(PDeviceNode::kActivationFailed, true);
        }
    }
    announceListChanged();
    return true;
}

void PStudio::applyMissingData(PDevice* device)
{
    for (int32_t i = 0; i < m_missing.count(); ++i) {
        auto* record = static_cast<PMissingDeviceData*>(m_missing.at(i));
        if (record->applyTo(device)) {
            (void)m_missing.removeAt(i);
            return;
        }
    }
}

bool PStudio::addDeviceInstance(PDevice* device, int32_t index, bool fixedFlag)
{
    if (!device)
        return false;
    if (index > 0) {
        FString id;
        id.printf("%s %d", idOf(device).getText(), index + 1);
        FString name;
        name.printf("%s %d", displayNameOf(device).getText(), index + 1);
        if (findDeviceByID(id.getText()) == device || findDeviceByName(name.getText()) == device)
            return false;
        if (!device->setUniqueName(id.getText()))
            return false;
        device->setDeviceName(name.getText());
    }
    return addDevice(device, fixedFlag ? PDeviceNode::kNotStored : PDeviceNode::kNotStored | PDeviceNode::kHidden);
}

bool PStudio::removeDevice(PDevice* device)
{
    // Only devices of this list: anything else would be deactivated or released by a stranger.
    if (!isTopLevelDevice(device))
        return false;
    if (device->hasFlag(PDeviceNode::kFixed)) {
        runWarningAlert(
            fillName("This device \"%s\" can not be removed.", displayNameOf(device).getText()).c_str());
        return false;
    }
    if (isActive() && !device->hasFlag(PDeviceNode::kActivationFailed))
        (void)device->deactivate();
    if (m_tree->removeDevice(device))
        device->releaseReference();
    announceListChanged();
    return true;
}

void PStudio::makeDeviceNameUnique(PDevice* device, const char* name)
{
    if (!device || !name || sameText(displayNameOf(device), name))
        return;
    FString candidate(name);
    for (int64_t number = 2; findDeviceByID(candidate.getText()); ++number) {
        if (number > kMaxNameNumber)
            return;
        candidate.printf("%s %lld", name, static_cast<long long>(number));
    }
    device->setDeviceName(candidate.getText());
}

void PStudio::registerCategory(const char* name)
{
    if (!name)
        return;
    for (int32_t i = 0; i < m_categories.count(); ++i) {
        if (sameText(*static_cast<CmString*>(m_categories.at(i)), name))
            return;
    }
    (void)m_categories.add(new CmString(name));
}

int32_t PStudio::countCategories() const
{
    return m_categories.count();
}

const char* PStudio::getCategory(int32_t index) const
{
    auto* text = static_cast<CmString*>(m_categories.at(index));
    return text ? text->getText() : nullptr;
}

PDevice* PStudio::createDeviceFromMenu(int32_t tag)
{
    const char* category = getCategory(tag & 0xFF);
    if (!category)
        return nullptr;
    const int32_t index = tag >> 8;
    FComponentRegistry& classes = registry();
    const char* className = classes.getNameAt(category, index);
    if (classes.getCardinalityAt(category, index) == 1 && className && findDeviceByID(className)) {
        runWarningAlert(fillName("The Studio can only have one \"%s\"!", translateText(className)).c_str());
        return nullptr;
    }
    Orvantide::IPtr<PDevice> device =
        castTo<PDevice>(classes.createTypedAt(PDevice::kClassName, nullptr, category, index));
    if (!device)
        return nullptr;
    if (device->getClassNameText().isEmpty() && className)
        device->setClassNameText(className);
    device->setCategory(category);
    if (!addDevice(device.get(), 0))
        return nullptr;
    return device.take(); // the studio's reference now
}

PDevice* PStudio::makeDeviceByName(const char* name)
{
    if (!name || !*name)
        return nullptr;
    FComponentRegistry& classes = registry();
    for (int32_t n = 0; n < countCategories(); ++n) {
        const char* category = getCategory(n);
        const int32_t count = classes.countInCategory(category);
        for (int32_t index = 0; index < count; ++index) {
            const char* className = classes.getNameAt(category, index);
            if (!className || std::strcmp(className, name) != 0)
                continue;
            if (classes.getCardinalityAt(category, index) == 1 && findDeviceByID(className))
                return nullptr;
            Orvantide::IPtr<PDevice> device =
                castTo<PDevice>(classes.createTypedAt(PDevice::kClassName, nullptr, category, index));
            if (!device)
                return nullptr;
            if (device->getClassNameText().isEmpty())
                device->setClassNameText(className);
            device->setCategory(category);
            if (!addDevice(device.get(), 0))
                return nullptr;
            return device.take(); // the studio's reference now
        }
    }
    return nullptr;
}

void PStudio::buildAddDeviceMenu(IDeviceMenuBuilder& menu) const
{
    FComponentRegistry& classes = registry();
    for (int32_t n = 0; n < countCategories(); ++n) {
        const char* category = getCategory(n);
        const int32_t count = classes.countInCategory(category);
        if (count > 0 && menu.countItems() > 0)
            menu.addSeparator();
        for (int32_t i = 0; i < count; ++i)
            menu.addItem(translateText(classes.getNameAt(category, i)), n | (i << 8));
    }
}

// ---- life cycle

void PStudio::activate()
{
    if (isActive())
        return;
    settingsPool().removeDefaults(kMidiPortReassign, 0);
    IStudioHost& host = studioHost();
    for (int32_t i = 0; i < countDevices(); ++i) {
        PDevice* device = getDeviceAt(i);
        host.showStartupStatus(displayNameOf(device).getText());
        if (!device->activate())
            device->changeFlags(PDeviceNode::kActivationFailed, true);
    }
    for (int32_t i = 0; i < countDevices(); ++i)
        getDeviceAt(i)->updateFromEngine();
    if (ICommandManager* commands = commandManager())
        commands->addHandler(this);
    m_state |= kStateActive;
    if (FMessenger* messenger = FMessenger::instance())
        messenger->post(this, new FMessage("DetectDevices"), true);
    studioPortDataAttach(this);
}

void PStudio::deactivate()
{
    if (!isActive())
        return;
    studioPortDataDetach(this);
    if (ICommandManager* commands = commandManager())
        commands->removeHandler(this);
    for (int32_t i = countDevices() - 1; i >= 0; --i) {
        PDevice* device = getDeviceAt(i);
        if (!device->hasFlag(PDeviceNode::kActivationFailed))
            (void)device->deactivate();
        if (FDependencies* dependencies = FDependencies::instance())
            dependencies->deliverDeferredChanges();
    }
    studioHost().closePanelStrip();
    m_state &= ~kStateActive;
}

void PStudio::restartAll()
{
    if (!isActive())
        return;
    for (int32_t i = 0; i < countDevices(); ++i)
        (void)getDeviceAt(i)->restart();
}

void PStudio::beginProjectChange()
{
    if (m_state & kStateProjectChange)
        return;
    // A device may add or remove devices; the pass then starts over and skips the devices up to the
    // one that changed the list.
    PDevice* resumeAfter = nullptr;
    for (bool restart = true; restart;) {
        restart = false;
        bool skipping = resumeAfter != nullptr;
        bool found = resumeAfter == nullptr;
        for (int32_t i = 0; i < countDevices(); ++i) {
            PDevice* device = getDeviceAt(i);
            if (skipping) {
                if (device == resumeAfter) {
                    skipping = false;
                    found = true;
                }
                continue;
            }
            const int32_t before = countDevices();
            device->applyEnable();
            if (countDevices() != before) {
                resumeAfter = device;
                restart = true;
                break;
            }
        }
        if (!found)
            break;
    }
    m_state |= kStateProjectChange;
}

void PStudio::finishProjectChange()
{
    if (!(m_state & kStateProjectChange))
        return;
    for (int32_t i = countDevices() - 1; i >= 0; --i) {
        if (PDevice* device = getDeviceAt(i))
            device->applyEnableLater();
    }
    m_state &= ~kStateProjectChange;
}

void PStudio::projectActivated()
{
    const StudioWaitCursor waitCursor(true);
    for (int32_t i = 0; i < countDevices(); ++i)
        getDeviceAt(i)->projectActivated();
    PSoloManager::instance().rebuild();
}

void PStudio::restoreDevices()
{
    m_unrestored.removeAllItems();
    auto* setup = castTo<PStudioSetup>(
        settingsPool().getObject(kSettingsSet, kSettingsDeviceList, PStudioSetup::kClassName, 0));
    if (!setup)
        return;
    // With Shift held the user starts without the stored devices; they are kept for the next store.
    if (studioHost().getKeyModifiers() == IStudioHost::kModifierShift) {
        for (int32_t i = 0; i < setup->countItems(); ++i) {
            const PStudioSetupItem* item = setup->getItem(i);
            m_unrestored.addItem(item->getCategory().getText(), item->getName().getText());
        }
        return;
    }
    const bool wasActive = isActive();
    deactivate();
    FComponentRegistry& classes = registry();
    for (int32_t i = 0; i < setup->countItems(); ++i) {
        const PStudioSetupItem* item = setup->getItem(i);
        const char* category = item->getCategory().getText();
        const char* name = item->getName().getText();
        Orvantide::IPtr<PDevice> device =
            castTo<PDevice>(classes.createTyped(PDevice::kClassName, nullptr, category, name));
        if (!device) {
            m_unrestored.addItem(category, name);
            continue;
        }
        if (device->getClassNameText().isEmpty())
            device->setClassNameText(name);
        device->setCategory(category);
        if (addDevice(device.get(), 0))
            (void)device.take(); // the studio's reference now
    }
    if (wasActive)
        activate();
}

bool PStudio::storeDevices()
{
    struct Item {
        FString category;
        FString name;
    };
    // Each carried item stands for a device that was not made in this run; a device of the same class
    // made meanwhile takes its place instead of doubling it.
    std::vector<Item> carried;
    for (int32_t i = 0; i < m_unrestored.countItems(); ++i)
        carried.push_back({m_unrestored.getItem(i)->getCategory(), m_unrestored.getItem(i)->getName()});
    auto* setup = new PStudioSetup;
    for (int32_t i = 0; i < countDevices(); ++i) {
        PDevice* device = getDeviceAt(i);
        device->applyDriverSettings();
        if (device->hasFlag(PDeviceNode::kFixed) || device->hasFlag(PDeviceNode::kNotStored))
            continue;
        setup->addDevice(device);
        const PStudioSetupItem* added = setup->getItem(setup->countItems() - 1);
        for (auto it = carried.begin(); it != carried.end(); ++it) {
            if (sameText(it->category, added->getCategory().getText()) &&
                sameText(it->name, added->getName().getText())) {
                carried.erase(it);
                break;
            }
        }
    }
    for (const Item& item : carried)
        setup->addItem(item.category.getText(), item.name.getText());
    return settingsPool().setObject(kSettingsSet, kSettingsDeviceList,
                                    Orvantide::IPtr<CmObject>::adopt(setup), 0);
}

void PStudio::releaseAll()
{
    for (int32_t i = countDevices() - 1; i >= 0; --i) {
        PDevice* device = getDeviceAt(i);
        if (m_tree->removeDevice(device))
            device->releaseReference();
    }
    studioHost().releasePanels();
}

// ---- project devices

int32_t PStudio::countMissingDevices() const
{
    return m_missing.count();
}

PMissingDeviceData* PStudio::getMissingDeviceAt(int32_t index) const
{
    return static_cast<PMissingDeviceData*>(m_missing.at(index));
}

bool PStudio::writeProjectDevices(FAttributes& attributes)
{
    for (int32_t i = 0; i < countDevices(); ++i) {
        PDevice* device = getDeviceAt(i);
        if (!device->hasFlag(PDeviceNode::kProjectDevice) || device->hasFlag(PDeviceNode::kActivationFailed))
            continue;
        auto* set = new FAttributes;
        if (!device->storeAttributes(*set)) {
            set->releaseReference();
            continue;
        }
        const char* id = idOf(device).getText();
        (void)attributes.addListString(kStoredDevices, id);
        attributes.setObject(id, Orvantide::IPtr<CmObject>::adopt(set));
    }
    for (int32_t i = 0; i < m_missing.count(); ++i) {
        PMissingDeviceData* record = getMissingDeviceAt(i);
        const char* id = record->getDeviceID().getText();
        if (FAttributes* kept = record->getAttributes()) {
            (void)attributes.addListString(kStoredDevices, id);
            attributes.setObject(id, Orvantide::IPtr<CmObject>::share(kept));
        } else if (record->hasData()) {
            // Bytes from the binary form travel as one binary value, so the device still gets them
            // when the project is opened again in a studio that has it.
            const FMemoryStream& data = record->getData();
            auto* set = new FAttributes;
            set->setBinary(kBinaryDeviceData, data.getData(), static_cast<int32_t>(data.getSize()));
            if (data.getSwap() != 0)
                (void)set->setInt64(kBinaryDeviceSwap, 1);
            (void)attributes.addListString(kStoredDevices, id);
            attributes.setObject(id, Orvantide::IPtr<CmObject>::adopt(set));
        }
    }
    studioPortDataWrite(attributes);
    return attributes.storeObjectsAsInstances();
}

namespace {

// Reads a device from bytes of its binary archive record, in the byte order they were written in;
// false when it refuses them.
bool readDeviceFromBytes(PDevice* device, const void* data, int32_t size, int16_t swap)
{
    FMemoryStream stream;
    stream.setSwap(swap);
    if (size > 0 && stream.write(data, size) != size)
        return false;
    (void)stream.seek(0, FEndianStream::kSeekSet);
    FObjectArchive archive(&stream, false);
    return device->readObject(archive) && archive.getError() == FObjectArchiveBase::kNoError;
}

int16_t storedSwap(const FAttributes& set)
{
    int64_t swap = 0;
    return set.getInt64(PStudio::kBinaryDeviceSwap, swap) && swap != 0 ? 1 : 0;
}

} // namespace

bool PStudio::readProjectDevices(FAttributes& attributes)
{
    bool ok = true;
    (void)attributes.rewindLists();
    studioPortDataRead(attributes);
    std::vector<FString> remembered;
    for (int32_t i = 0; i < countDevices(); ++i) {
        PDevice* device = getDeviceAt(i);
        if (!device->hasFlag(PDeviceNode::kProjectDevice) || device->hasFlag(PDeviceNode::kActivationFailed))
            continue;
        const char* id = idOf(device).getText();
        remembered.emplace_back(id);
        FAttributes* set = attributes.getAttributes(id);
        if (!set)
            continue;
        (void)set->rewindLists();
        bool restored = false;
        if (const void* bytes = set->getBinaryPointer(kBinaryDeviceData)) {
            const int32_t size = set->getBinarySize(kBinaryDeviceData);
            restored = readDeviceFromBytes(device, bytes, size, storedSwap(*set));
        } else {
            restored = device->restoreAttributes(*set);
        }
        ok = restored && ok;
    }
    FString id;
    while (attributes.getNextListString(kStoredDevices, id)) {
        bool consumed = false;
        for (auto it = remembered.begin(); it != remembered.end(); ++it) {
            if (sameText(*it, id.getText())) {
                remembered.erase(it);
                consumed = true;
                break;
            }
        }
        if (consumed)
            continue;
        FAttributes* set = attributes.getAttributes(id.getText());
        if (!set)
            continue;
        PMissingDeviceData* record = nullptr;
        if (const void* bytes = set->getBinaryPointer(kBinaryDeviceData))
            record = new PMissingDeviceData(id.getText(), bytes, set->getBinarySize(kBinaryDeviceData),
                                            storedSwap(*set));
        else
            record = new PMissingDeviceData(id.getText(), set);
        if (!m_missing.add(record))
            record->releaseReference();
    }
    return ok;
}

bool PStudio::readProjectDevicesBinary(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    int32_t count = 0;
    if (!stream || !stream->readInt32(count) || count < 0)
        return false;
    m_missing.removeAll();
    for (int32_t entry = 0; entry < count; ++entry) {
        FString id;
        if (!id.readFromStream(*stream))
            return false;
        int32_t length = 0;
        if (!stream->readInt32(length) || length < 0)
            return false;
        // The length comes from the file: nothing is allocated beyond what the stream still holds.
        const int64_t here = stream->tell();
        const int64_t end = stream->seek(0, FEndianStream::kSeekEnd);
        if (here < 0 || end < here || stream->seek(here, FEndianStream::kSeekSet) != here ||
            end - here < length)
            return false;
        if (length == 0)
            continue;
        FMemoryStream data;
        if (!data.setSize(length) || stream->read(data.getData(), length) != length)
            return false;
        PDevice* device = findDeviceByID(id.getText());
        if (device) {
            if (device->hasFlag(PDeviceNode::kProjectDevice) &&
                !device->hasFlag(PDeviceNode::kActivationFailed)) {
                if (!readDeviceFromBytes(device, data.getData(), length, stream->getSwap()))
                    return false;
            }
            continue;
        }
        auto* record = new PMissingDeviceData(id.getText(), data.getData(), length, stream->getSwap());
        if (!m_missing.add(record))
            record->releaseReference();
    }
    return true;
}

void PStudio::resetProjectDevices()
{
    for (int32_t i = 0; i < countDevices(); ++i) {
        PDevice* device = getDeviceAt(i);
        if (device->hasFlag(PDeviceNode::kProjectDevice))
            device->updateFromEngine();
    }
    m_missing.removeAll();
    studioPortDataClear();
}

// ---- modified state

bool PStudio::isModified() const
{
    for (int32_t i = 0; i < countDevices(); ++i) {
        const PDevice* device = getDeviceAt(i);
        if (device->hasFlag(PDeviceNode::kProjectDevice | PDeviceNode::kCountsForModified) &&
            device->isChangedDeep())
            return true;
    }
    return false;
}

void PStudio::clearModified()
{
    for (int32_t i = 0; i < countDevices(); ++i) {
        PDevice* device = getDeviceAt(i);
        if (device->hasFlag(PDeviceNode::kProjectDevice | PDeviceNode::kCountsForModified))
            device->clearChangedDeep();
    }
}

// ---- settings of devices

bool PStudio::storeObject(const char* set, const char* attribute, CmObject* object)
{
    if (!object)
        return false;
    return settingsPool().setObject(set, attribute, Orvantide::IPtr<CmObject>::share(object), 0);
}

CmObject* PStudio::restoreObject(const char* set, const char* attribute)
{
    return settingsPool().getObject(set, attribute, nullptr, 0);
}

bool PStudio::storeInt(const char* set, const char* attribute, int32_t value)
{
    return settingsPool().setInt(set, attribute, value);
}

bool PStudio::restoreInt(const char* set, const char* attribute, int32_t& value)
{
    return settingsPool().tryGetInt(set, attribute, value);
}

// ---- detection

void PStudio::detectDevices(const char* category, const char* subCategory)
{
    FComponentRegistry& classes = registry();
    const int32_t count = classes.countInCategory(kCategoryDetection);
    for (int32_t i = 0; i < count; ++i) {
        Orvantide::IPtr<CmObject> instance = classes.createAt(nullptr, kCategoryDetection, i);
        if (!instance)
            continue;
        Orvantide::IPluginBase* base = nullptr;
        Orvantide::IDetector* detector = nullptr;
        (void)instance->queryInterface(Orvantide::IPluginBase::iid, reinterpret_cast<void**>(&base));
        (void)instance->queryInterface(Orvantide::IDetector::iid, reinterpret_cast<void**>(&detector));
        if (base && detector && base->initialize(FHostContext::get()) == Orvantide::kResultOk) {
            Orvantide::DetectorInfo info;
            (void)detector->getInfo(info);
            const bool categoryMatches =
                info.category && category && sameText(FString(info.category), category);
            const bool subMatches =
                !subCategory || (info.subCategory && sameText(FString(info.subCategory), subCategory));
            if (categoryMatches && subMatches)
                (void)detector->detect();
            (void)base->terminate();
        }
        if (detector)
            detector->release();
        if (base)
            base->release();
    }
}

// ---- messages

int32_t PStudio::notify(FMessage& message)
{
    if (message.hasName("MenuSelect")) {
        const int64_t tag = message.getInt64Arg("Tag");
        if (tag < kPanelMenuFirst || tag > kPanelMenuLast)
            return 0;
        (void)studioHost().openPanel(static_cast<int32_t>(tag & 0xFFF));
        return 1;
    }
    if (message.hasName("Interpret")) {
        CmObject* object = message.getObjectArg("Action");
        IAction* action = nullptr;
        if (!object ||
            object->queryInterface(IAction::iid, reinterpret_cast<void**>(&action)) != Orvantide::kResultOk ||
            !action)
            return 0;
        int32_t result = 0;
        const char* category = action->getCategory();
        const char* name = action->getName();
        if (category && Orvantide::String(category).compare("Devices", Orvantide::kCompareByDefault) == 0 &&
            name) {
            const Orvantide::String actionName(name);
            if (actionName.compare("Show Panels", Orvantide::kCompareByDefault) == 0) {
                studioHost().showPanelStrip();
                result = 1;
            } else if (actionName.compare("Setup", Orvantide::kCompareByDefault) != 0) {
                (void)studioHost().openPanelByName(name);
                result = 1;
            }
        }
        action->release();
        return result;
    }
    if (message.hasName("DetectDevices")) {
        detectDevices("Remote Devices", "Plug and Play");
        return 1;
    }
    if (message.hasName("Quitting")) {
        for (int32_t i = 0; i < countDevices(); ++i)
            (void)static_cast<CmObject*>(getDeviceAt(i))->notify(message);
        return 1;
    }
    return 0;
}

void PStudio::update(CmObject* sender, int32_t change)
{
    if (change == 2 && sender && sender->isA("PPanelStrip"))
        return;
    if (!isActive())
        return;
    if (change == static_cast<int32_t>(Change::kPortsChanged) && studioPortDataIsRegistry(sender)) {
        if (FMessenger* messenger = FMessenger::instance())
            messenger->post(this, new FMessage("DetectDevices"), true);
    }
    for (int32_t i = 0; i < countDevices(); ++i)
        static_cast<CmObject*>(getDeviceAt(i))->update(sender, change);
}

// ---- component interfaces

Orvantide::tresult PStudio::queryInterface(const Orvantide::TUID iid, void** obj)
{
    auto* list = static_cast<Orvantide::IDeviceList2*>(this);
    if (Orvantide::offerInterface(
            iid, obj, this, {{Orvantide::IDeviceList2::iid, list}, {Orvantide::IDeviceList::iid, list}}))
        return Orvantide::kResultOk;
    return CmObject::queryInterface(iid, obj);
}

namespace {

Orvantide::IDevice2* interfaceOf(PDevice* device)
{
    return device ? device->getDeviceInterface() : nullptr;
}

} // namespace

Orvantide::IDevice2* PStudio::getDevice(int32_t index)
{
    return interfaceOf(getDeviceAt(index));
}

int32_t PStudio::countDevicesOfClass(const char* className)
{
    int32_t count = 0;
    for (int32_t i = 0; className && i < countDevices(); ++i) {
        if (sameText(getDeviceAt(i)->getClassNameText(), className))
            ++count;
    }
    return count;
}

Orvantide::IDevice2* PStudio::getDeviceOfClass(const char* className, int32_t index)
{
    for (int32_t i = 0; className && i < countDevices(); ++i) {
        PDevice* device = getDeviceAt(i);
        if (sameText(device->getClassNameText(), className) && index-- == 0)
            return interfaceOf(device);
    }
    return nullptr;
}

Orvantide::IDevice2* PStudio::addCreated(Orvantide::IPtr<CmObject> instance, int32_t index, bool fixedFlag)
{
    auto* device = castTo<PDevice>(instance.get());
    if (!device || !addDeviceInstance(device, index, fixedFlag))
        return nullptr;
    (void)instance.take(); // the studio's reference now
    return interfaceOf(device);
}

Orvantide::IDevice2* PStudio::createDevice(const Orvantide::TUID classId, int32_t index, bool fixedFlag)
{
    if (!classId)
        return nullptr;
    const FUID id(classId);
    Orvantide::IPtr<CmObject> instance = registry().createById(nullptr, id);
    if (auto* device = castTo<PDevice>(instance.get()); device && device->getClassNameText().isEmpty()) {
        if (const char* name = registry().getNameById(id))
            device->setClassNameText(name);
    }
    return addCreated(std::move(instance), index, fixedFlag);
}

Orvantide::IDevice2* PStudio::createDeviceByName(const char* category, const char* className, int32_t index,
                                                 bool fixedFlag)
{
    if (!category || !className)
        return nullptr;
    Orvantide::IPtr<CmObject> instance = registry().createInstance(nullptr, category, className);
    if (auto* device = castTo<PDevice>(instance.get())) {
        if (device->getClassNameText().isEmpty())
            device->setClassNameText(className);
        device->setCategory(category);
    }
    return addCreated(std::move(instance), index, fixedFlag);
}

Orvantide::tresult PStudio::removeDevice(Orvantide::FUnknown* device)
{
    if (!device)
        return Orvantide::kInvalidArgument;
    void* behind = nullptr;
    if (device->queryInterface(CmObject::cmObjectIid, &behind) != Orvantide::kResultOk || !behind)
        return Orvantide::kInvalidArgument;
    auto* object = castTo<PDevice>(static_cast<CmObject*>(behind));
    if (!object || object->hasFlag(PDeviceNode::kFixed))
        return Orvantide::kInvalidArgument;
    return removeDevice(object) ? Orvantide::kResultOk : Orvantide::kResultFalse;
}
