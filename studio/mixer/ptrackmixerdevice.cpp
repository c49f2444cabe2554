#include "studio/mixer/ptrackmixerdevice.h"

#include <algorithm>
#include <cstring>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchive.h"
#include "foundation/dialog/ialerthandler.h"
#include "foundation/message/fdependencies.h"
#include "foundation/message/fmessage.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/settings/fdefaultpool.h"
#include "foundation/settings/fdefaults.h"
#include "foundation/stream/fmemorystream.h"
#include "studio/mixer/zykmixerdevice.h"
#include "studio/studio/iaction.h"
#include "studio/studio/pstudio.h"

CM_REGISTER_CLASS(PTrackMixerDevice, 1)

PTrackMixerDevice* PTrackMixerDevice::s_instance = nullptr;
bool PTrackMixerDevice::s_selectSoloChannel = true;
bool PTrackMixerDevice::s_selectEditChannel = false;
int32_t PTrackMixerDevice::s_scrollToSelected = 1;
int32_t PTrackMixerDevice::s_commandMode = PTrackMixerDevice::kDefaultCommandMode;
IController* PTrackMixerDevice::s_automationSettings = nullptr;

namespace {

// The archive's error folds in the stream's state.
bool deviceArchiveOk(FObjectArchiveBase& archive) { return archive.getError() == FObjectArchiveBase::kNoError; }

bool named(const char* a, const char* b) { return a && b && std::strcmp(a, b) == 0; }

bool isMixerAction(FMessage& message)
{
    CmObject* object = message.getObjectArg("Action");
    void* found = nullptr;
    if (!object || object->queryInterface(IAction::iid, &found) != Orvantide::kResultOk || !found)
        return false;
    auto action = Orvantide::IPtr<IAction>::adopt(static_cast<IAction*>(found));
    return named(action->getCategory(), "Mixer");
}

} // namespace

PTrackMixerDevice::PTrackMixerDevice() : PMixerDevice(kDeviceID)
{
    m_initAll.setTarget(this, kTagInitAll, false);
    m_writeAll.setTarget(this, kTagWriteAll, false);
    m_readAll.setTarget(this, kTagReadAll, false);
    if (const auto& hooks = PTrackMixerPresetHooks::installed(); hooks.createList)
        m_presets = hooks.createList("Mixer").take();
}

PTrackMixerDevice::~PTrackMixerDevice()
{
    // Attached devices must not keep a dependent that is gone.
    while (!m_attached.empty())
        (void)detachDevice(m_attached.front());
    if (m_attributeSet)
        m_attributeSet->releaseReference();
    if (m_presets)
        m_presets->releaseReference();
    FDependencies* dependencies = FDependencies::instance();
    dependencies->dropDeferredChanges(this);
    for (UValue* value : {&m_allInsertsBypass, &m_allSendsBypass, &m_allEQBypass, &m_initAll, &m_writeAll, &m_readAll})
        dependencies->dropDeferredChanges(value);
    if (s_instance == this)
        s_instance = nullptr;
}

PTrackMixerDevice* PTrackMixerDevice::install(PStudio& studio)
{
    auto* device = new PTrackMixerDevice;
    if (!studio.addDevice(device, kStudioFlags)) {
        device->releaseReference();
        return nullptr;
    }
    s_instance = device;
    if (FDefaults* defaults = FDefaultPool::global().getDefaults(kDefaultsSet, 0, true)) {
        int32_t stored = 0;
        if (defaults->isEmpty())
            defaults->setInt(kCommandModeKey, s_commandMode);
        else if (defaults->tryGetInt(kCommandModeKey, stored))
            s_commandMode = stored;
    }
    return device;
}

PTrackMixerDevice* PTrackMixerDevice::getInstance() { return s_instance; }

void PTrackMixerDevice::setCommandMode(int32_t mode)
{
    s_commandMode = mode;
    if (FDefaults* defaults = FDefaultPool::global().getDefaults(kDefaultsSet, 0, true))
        defaults->setInt(kCommandModeKey, mode);
}

// --- attached mixers

bool PTrackMixerDevice::attachDevice(PMixerDevice* device)
{
    if (!device || device == this || isAttached(device))
        return false;
    m_attached.push_back(device);
    device->addDependent(this);
    device->getChannelSelector().addDependent(this);
    return true;
}

bool PTrackMixerDevice::detachDevice(PMixerDevice* device)
{
    auto found = std::find(m_attached.begin(), m_attached.end(), device);
    if (found == m_attached.end())
        return false;
    m_attached.erase(found);
    device->getChannelSelector().removeDependent(this);
    device->removeDependent(this);
    return true;
}

bool PTrackMixerDevice::isAttached(const CmObject* device) const
{
    return std::find(m_attached.begin(), m_attached.end(), device) != m_attached.end();
}

PMixerDevice* PTrackMixerDevice::getAttachedDevice(int32_t index) const
{
    return index >= 0 && index < countAttachedDevices() ? m_attached[size_t(index)] : nullptr;
}

void PTrackMixerDevice::insertChannelSorted(PMixerChannel* channel)
{
    if (!channel)
        return;
    auto it = m_channels.begin();
    while (it != m_channels.end() && (*it)->getOrderIndex() <= channel->getOrderIndex())
        ++it;
    m_channels.insert(it, channel);
    deferChanged(1);
}

void PTrackMixerDevice::rebuildChannelList()
{
    const std::vector<PMixerChannel*> before = m_channels;
    m_channels.clear();
    if (!m_suspended) {
        for (PMixerDevice* device : m_attached) {
            for (int32_t i = 0; i < device->getChannelCount(); ++i) {
                PMixerChannel* channel = device->getMixerChannel(i);
                if (channel && !channel->isClass("ZYKInputChannel"))
                    insertChannelSorted(channel);
            }
        }
        if (PMixerChannel* selected = getSelectedChannel(0))
            getChannelSelector().setValueNotify(indexOfChannel(selected), false);
    }
    if (before != m_channels)
        deferChanged(1);
}

void PTrackMixerDevice::refreshReadWriteAll()
{
    bool reading = false;
    bool writing = false;
    for (PMixerDevice* device : m_attached) {
        reading = reading || device->isAutomationReadOn();
        writing = writing || device->isAutomationWriteOn();
    }
    m_readAll.setValueNotify(reading ? 1 : 0, false);
    m_writeAll.setValueNotify(writing ? 1 : 0, false);
}

PTrackMixerAttributesSet* PTrackMixerDevice::getAttributeSet(int32_t index) const
{
    return index == 0 ? m_attributeSet : nullptr;
}

int32_t PTrackMixerDevice::indexOfChannel(const CmObject* channel) const
{
    for (size_t i = 0; i < m_channels.size(); ++i) {
        if (m_channels[i] == channel)
            return static_cast<int32_t>(i);
    }
    return -1;
}

// --- PDevice

int32_t PTrackMixerDevice::getChannelCount() const { return static_cast<int32_t>(m_channels.size()); }

PDeviceNode* PTrackMixerDevice::getChannel(int32_t index) const
{
    return index >= 0 && index < getChannelCount() ? m_channels[size_t(index)] : nullptr;
}

int32_t PTrackMixerDevice::findChannel(const PDeviceNode* channel) const { return indexOfChannel(channel); }

// The list mirrors the attached mixers; channels are added and removed there. The caller's
// reference is not taken, so it stays the caller's to release.
bool PTrackMixerDevice::addChannel(PDeviceNode*) { return true; }
bool PTrackMixerDevice::insertChannel(PDeviceNode*, int32_t) { return true; }
bool PTrackMixerDevice::removeChannel(PDeviceNode*) { return true; }
bool PTrackMixerDevice::removeChannelAt(int32_t) { return true; }

bool PTrackMixerDevice::activate()
{
    ZYKMixerDevice* mainMixer = ZYKMixerDevice::getMainMixer();
    if (mainMixer)
        (void)attachDevice(mainMixer);
    if (PStudio* studio = PStudio::getStudio()) {
        if (auto* midiMixer = castTo<PMixerDevice>(studio->findDeviceOfClass("PMidiMixerDevice")))
            (void)attachDevice(midiMixer);
    }
    if (!m_attributeSet)
        m_attributeSet = new PTrackMixerAttributesSet(this);
    if (mainMixer)
        rebuildChannelList();
    return PMixerDevice::activate();
}

bool PTrackMixerDevice::deactivate()
{
    if (m_attributeSet) {
        m_attributeSet->releaseReference();
        m_attributeSet = nullptr;
    }
    while (!m_attached.empty())
        (void)detachDevice(m_attached.front());
    return PMixerDevice::deactivate();
}

void PTrackMixerDevice::applyEnable()
{
    if (m_attributeSet) {
        m_attributeSet->detachToPaths();
        m_attributeSet->setLocked(true);
    }
    m_channels.clear();
    deferChanged(1);
    m_suspended = true;
}

void PTrackMixerDevice::applyEnableLater()
{
    if (!m_suspended)
        return;
    m_suspended = false;
    if (m_attributeSet) {
        m_attributeSet->setLocked(false);
        m_attributeSet->deferChanged(1);
    }
    rebuildChannelList();
}

void PTrackMixerDevice::projectActivated()
{
    if (m_attributeSet) {
        m_attributeSet->setLocked(false);
        m_attributeSet->deferChanged(1);
    }
    PMixerDevice::projectActivated();
}

// --- PMixerDevice

void PTrackMixerDevice::setWindow(CmObject* window)
{
    PMixerDevice::setWindow(window);
    for (PMixerDevice* device : m_attached)
        device->setWindow(window);
}

void PTrackMixerDevice::selectChannel(PMixerChannel* channel, bool select, int32_t mode)
{
    if (channel) {
        auto* device = castTo<PMixerDevice>(channel->getDevice());
        if (device && device != this) {
            device->selectChannel(channel, select, kSelectToggle);
            if (select)
                getParameter(kTagPaste)->setValueNotify(device->getParameterInt(kTagPaste), false);
        }
    }
    PMixerDevice::selectChannel(channel, select, mode);
}

// --- PDeviceNode and IController

UValue* PTrackMixerDevice::getParameter(int32_t tag)
{
    switch (tag) {
    case kTagAutomationWrite:
    case kTagAutomationRead:
        return nullptr;
    case kTagReadAll:
        return &m_readAll;
    case kTagWriteAll:
        return &m_writeAll;
    default:
        return PMixerDevice::getParameter(tag);
    }
}

UValue* PTrackMixerDevice::findValue(const char* name)
{
    if (!name)
        return nullptr;
    struct Named {
        const char* name;
        UValue PTrackMixerDevice::*value;
    };
    static const Named kNamed[] = {
        {"readAll", &PTrackMixerDevice::m_readAll},
        {"writeAll", &PTrackMixerDevice::m_writeAll},
        {"AllInsertsBypass", &PTrackMixerDevice::m_allInsertsBypass},
        {"AllSendsBypass", &PTrackMixerDevice::m_allSendsBypass},
        {"AllEQBypass", &PTrackMixerDevice::m_allEQBypass},
        {"initAll", &PTrackMixerDevice::m_initAll},
    };
    for (const Named& entry : kNamed) {
        if (named(name, entry.name))
            return &(this->*entry.value);
    }
    if (named(name, "automationMode") || named(name, "automationReturnTime"))
        return s_automationSettings ? s_automationSettings->findValue(name) : nullptr;
    if (named(name, "meterSelect")) {
        ZYKMixerDevice* mainMixer = ZYKMixerDevice::getMainMixer();
        return mainMixer ? mainMixer->getParameter(ZYKMixerDevice::kTagMeterSelect) : nullptr;
    }
    if (UValue* value = PMixerDevice::findValue(name))
        return value;
    for (PMixerDevice* device : m_attached) {
        if (UValue* value = device->findValue(name))
            return value;
    }
    return nullptr;
}

bool PTrackMixerDevice::checkCondition(const char* name)
{
    for (PMixerDevice* device : m_attached) {
        if (device->checkCondition(name))
            return true;
    }
    return false;
}

// --- notices

void PTrackMixerDevice::askInitAll()
{
    static const char* const kButtons[] = {"Reset All", "Reset Selected", "No"};
    const int32_t chosen =
        runQuestionAlert("Do you want to reset all Channels or only selected Channels?", kButtons, 3);
    if (chosen != 0 && chosen != 1)
        return;
    for (PMixerDevice* device : m_attached)
        device->resetChannels(chosen == 1);
}

void PTrackMixerDevice::handleValue(UValue& value)
{
    const int32_t tag = value.getTag();
    const bool own = value.getTarget() == this;
    PMixerChannel* selected = getMixerChannel(getChannelSelector().getValue());
    PDeviceNode* selectedDevice = selected ? selected->getDevice() : nullptr;
    UValue* paste = getParameter(kTagPaste);
    if ((tag == kTagCopy || tag == kTagInit) && value.getValue() != 0 && selectedDevice) {
        selectedDevice->setParameterInt(tag, value.getValue());
        paste->setValueNotify(selectedDevice->getParameterInt(kTagPaste), false);
    } else if (tag == kTagPaste && selectedDevice && own) {
        selectedDevice->setParameterInt(kTagPaste, value.getValue());
        paste->setValueNotify(selectedDevice->getParameterInt(kTagPaste), false);
    } else if (tag == kTagMeterFast || tag == kTagMeterHold) {
        for (PMixerDevice* device : m_attached)
            device->setParameterInt(tag, value.getValue());
    }
}

void PTrackMixerDevice::update(CmObject* sender, int32_t message)
{
    if (message == 1025) {
        m_readWriteStale = true;
        return;
    }
    if (auto* value = castTo<UValue>(sender); value && message == UValue::kMessageChanged) {
        const int32_t tag = value->getTag();
        const bool own = value->getTarget() == this;
        if (tag == kTagSelector && value != &getChannelSelector()) {
            auto* device = castTo<PMixerDevice>(value->getTarget());
            PMixerChannel* channel = device ? device->getMixerChannel(value->getValue()) : nullptr;
            if (channel && channel->isSelected()) {
                const int32_t index = indexOfChannel(channel);
                if (index >= 0)
                    getChannelSelector().setValueNotify(index, false);
                getParameter(kTagPaste)->setValueNotify(device->getParameterInt(kTagPaste), false);
            }
            return;
        }
        if ((tag == kTagReadAll || tag == kTagWriteAll) && own) {
            for (PMixerDevice* device : m_attached) {
                if (tag == kTagReadAll)
                    device->setAutomationRead(value->getValue() > 0, false);
                else
                    device->setAutomationWrite(value->getValue() > 0, false);
            }
            return;
        }
        if (tag >= kTagCopy && tag <= kTagMeterHold) {
            if (!own)
                return;
            if (!m_forwarding) {
                m_forwarding = true;
                handleValue(*value);
                m_forwarding = false;
            }
        } else if (tag == kTagInitAll) {
            if (value->getValue() == 0)
                return;
            if (own)
                askInitAll();
            value->setValue(0);
            return;
        }
    } else if (message == 1) {
        if (castTo<PMixerDevice>(sender) && isAttached(sender))
            rebuildChannelList();
    } else if (message == 2) {
        // By identity: a device announcing its end is no longer of its own class.
        // Its mixer part, with the selector, is gone already: only the list forgets it.
        const auto found = std::find(m_attached.begin(), m_attached.end(), sender);
        if (found != m_attached.end()) {
            m_attached.erase(found);
        } else {
            const int32_t index = indexOfChannel(sender);
            if (index >= 0)
                m_channels.erase(m_channels.begin() + index);
        }
    }
    PMixerDevice::update(sender, message);
}

int32_t PTrackMixerDevice::notify(FMessage& message)
{
    if (message.getName().compare("Idle") == 0) {
        if (m_readWriteStale) {
            refreshReadWriteAll();
            m_readWriteStale = false;
        }
        return 1;
    }
    if (message.hasName("Interpret") && isMixerAction(message)) {
        // The key commands of the mixer act on the open track mixer windows; with none open
        // there is nothing to act on and the command counts as handled.
        return 1;
    }
    return PMixerDevice::notify(message);
}

// --- storage

void PTrackMixerDevice::removeAllPresets()
{
    if (const auto& hooks = PTrackMixerPresetHooks::installed(); m_presets && hooks.removeAll)
        hooks.removeAll(*m_presets);
}

bool PTrackMixerDevice::writeObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    if (!stream)
        return false;
    // An inactive device writes an empty set, so that the form stays the same.
    bool ok = false;
    if (m_attributeSet) {
        ok = m_attributeSet->writeObject(archive);
    } else {
        auto* empty = new PTrackMixerAttributesSet(this);
        ok = empty->writeObject(archive);
        empty->releaseReference();
    }
    ok = ok && stream->writeInt32(0);
    if (ok && m_presets)
        ok = m_presets->writeObject(archive);
    if (!ok && archive.getError() == FObjectArchiveBase::kNoError)
        archive.setError(FObjectArchiveBase::kStreamError);
    return ok && deviceArchiveOk(archive);
}

bool PTrackMixerDevice::readObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    if (!stream)
        return false;
    removeAllPresets();
    if (m_attributeSet) {
        if (m_attributeSet->readObject(archive))
            m_attributeSet->setLocked(true);
    } else {
        auto* skipped = new PTrackMixerAttributesSet;
        (void)skipped->readObject(archive);
        skipped->releaseReference();
    }
    int32_t further = 0;
    if (!stream->readInt32(further) || further < 0) {
        archive.setError(FObjectArchiveBase::kRecordError);
        return false;
    }
    // Only the first set is used; the others are read past. Each takes at least its version and
    // end tag, so a count the input cannot hold stops at the first failed read.
    for (int32_t i = 0; i < further && deviceArchiveOk(archive); ++i) {
        auto* skipped = new PTrackMixerAttributesSet;
        const bool read = skipped->readObject(archive);
        skipped->releaseReference();
        if (!read)
            return false;
    }
    if (m_presets && deviceArchiveOk(archive))
        (void)m_presets->readObject(archive);
    return deviceArchiveOk(archive);
}

bool PTrackMixerDevice::storeAttributes(FAttributes& attributes)
{
    bool ok = true;
    if (m_attributeSet)
        ok = attributes.storeObject("ChannelAttributes", m_attributeSet);
    if (m_presets)
        ok = attributes.storeObject("Presets", m_presets) && ok;
    return ok;
}

bool PTrackMixerDevice::restoreAttributes(FAttributes& attributes)
{
    removeAllPresets();
    if (m_attributeSet && attributes.contains("ChannelAttributes") &&
        attributes.restoreObject("ChannelAttributes", m_attributeSet))
        m_attributeSet->setLocked(true);
    if (m_presets && attributes.contains("Presets"))
        (void)attributes.restoreObject("Presets", m_presets);
    return true;
}

// --- IPresetStorage

FMemoryStream* PTrackMixerDevice::storePreset(CmObject* target)
{
    if (!target)
        return nullptr;
    auto* stream = new FMemoryStream;
    FObjectArchive archive(stream, true);
    target->changed(PTrackMixerAttributesSet::kMessageAboutToStore);
    if (!target->writeObject(archive)) {
        // A preset that could not be written whole is no preset.
        stream->releaseReference();
        return nullptr;
    }
    return stream;
}

bool PTrackMixerDevice::loadPreset(CmObject* target, CmObject* stream)
{
    auto* memory = castTo<FMemoryStream>(stream);
    if (!memory || !target)
        return false;
    memory->rewind();
    FObjectArchive archive(memory, false);
    const bool read = target->readObject(archive);
    target->deferChanged(1);
    return read;
}
