#include "studio/mixer/pmixerchannel.h"

#include <cstdio>
#include <cstring>

#include "foundation/message/fmessage.h"
#include "foundation/message/fmessenger.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cminterfaces.h"
#include "foundation/value/udelegatingcontroller.h"
#include "studio/mixer/pmixerdevice.h"
#include "studio/mixer/pmixergroup.h"
#include "studio/studio/istudiohost.h"
#include "studio/studio/psolomanager.h"

CM_REGISTER_ABSTRACT_CLASS(PMixerChannel, 1)

const Orvantide::TUID Orvantide::IMixerSelection::iid = {0x7D, 0xB0, 0xC8, 0x36, 0x65, 0x0D, 0x99, 0x48,
                                                         0xAE, 0x42, 0xC4, 0x2D, 0x68, 0xC6, 0x54, 0x20};
const Orvantide::TUID Orvantide::ISubControllerHandler::iid = {0x53, 0xAB, 0xCB, 0xA6, 0xC0, 0xD4, 0xF0, 0x4C,
                                                               0xAC, 0x57, 0xA0, 0xBA, 0x24, 0x9F, 0xFC, 0xB1};
const Orvantide::TUID Orvantide::IMixerTrack::iid = {0xC2, 0xA9, 0x41, 0x7E, 0x0B, 0x6D, 0x35, 0x4A,
                                                     0x9F, 0x28, 0xC1, 0xE7, 0xB4, 0xD0, 0x5A, 0x63};

namespace {

int32_t s_selectionMode = 1;

constexpr int32_t kModifierShift = 1;
constexpr int32_t kModifierAlt = 2;
constexpr int32_t kModifierCtrl = 4;

using Orvantide::sameIid;

const char* const kNameControls[] = {"name", "volume", "pan", "mute", "solo", "fxActive", "eqActive", "insert"};
const char* const kChannelControls[] = {
    "selected",  "monitor",   "recordEnable", "streamCount",  "program",        "bank",           "channel",
    "input",     "output",    "meter",        "meterMax",     "clip",           "peak",           "write",
    "read",      "start",     "stop",         "forward",      "rewind",         "record",         "punchIn",
    "punchOut",  "cycle",     "time",         "displayTime",  "timeFormat",     "tempo",          "signature",
    "punchInTime", "punchOutTime", "cycleLeftTime", "cycleRightTime", "preRoll", "postRoll", "syncActive",
    "syncSource", "editMode", "usePreRollusePostRoll",
};
static_assert(sizeof(kChannelControls) / sizeof(kChannelControls[0]) == 38, "tags 4000 to 4037");

// The sub-controller: answers through the object it wraps, which it keeps retained.
class SubController final : public UDelegatingController {
public:
    explicit SubController(IController* object) : UDelegatingController(object) { object->retain(); }
    ~SubController() override { getDelegate()->releaseController(); }
};

} // namespace

PMixerChannel::PMixerChannel() : PMixerChannel("NoID", "Noname", nullptr) {}

PMixerChannel::PMixerChannel(const char* name, const char* displayName, FNode* parent, int32_t orderIndex)
    : PChannel(name, displayName, parent), m_orderIndex(orderIndex)
{
    changeFlags(kAutomationOwner, true);
    m_mixerIndex.setTarget(this, 0, false);
    m_mixerIndex.setEnabled(false);
    // The enabled state must follow the index at once, not when deferred notices are delivered.
    m_mixerIndex.setFlagBit12(true);
    m_mixerIndex.addDependent(this);
    m_selected.setTag(kTagSelected);
}

PMixerChannel::~PMixerChannel()
{
    m_mixerIndex.removeDependent(this);
    setGroup(nullptr);
    if (m_settingsView) {
        CmObject* view = m_settingsView;
        m_settingsView = nullptr;
        view->update(this, UValue::kMessageDestroyed);
    }
    if (m_extraController)
        m_extraController->releaseController();
    m_subController.reset();
    if (m_track)
        m_track->release();
    if (FMessenger* messenger = FMessenger::instance())
        messenger->cancelPosted(this);
}

Orvantide::tresult PMixerChannel::queryInterface(const Orvantide::TUID iid, void** obj)
{
    if (Orvantide::offerInterface(
            iid, obj, this,
            {{Orvantide::ISubControllerHandler::iid, static_cast<Orvantide::ISubControllerHandler*>(this)},
             {Orvantide::IMixerSelection::iid, static_cast<Orvantide::IMixerSelection*>(this)},
             {IModifierHandler::iid, static_cast<IModifierHandler*>(this)}}))
        return Orvantide::kResultOk;
    return PChannel::queryInterface(iid, obj);
}

// --- the channel's own operations

int32_t PMixerChannel::groupParameterChange(UValue* value, const IAutomationContext* position, bool bypassGroup,
                                            const char* classFilter)
{
    return m_group ? m_group->applyChange(this, value, position, bypassGroup, classFilter) : 0;
}

void PMixerChannel::setOrderIndex(int32_t index)
{
    if (index == m_orderIndex)
        return;
    m_orderIndex = index;
    if (PMixerDevice* device = castTo<PMixerDevice>(getDevice()))
        device->markOrderChanged();
}

void PMixerChannel::clearSettingsView() { m_settingsView = nullptr; }

void PMixerChannel::setSettingsView(CmObject* view) { m_settingsView = view; }

void PMixerChannel::setGroup(PMixerGroup* group)
{
    if (m_group && m_group != group) {
        // Cleared first: the old group's removeChannel calls back with null.
        PMixerGroup* old = m_group;
        m_group = nullptr;
        old->removeChannel(this);
    }
    m_group = group;
    if (!group) {
        m_groupName = "";
        m_usedInGroup.setValue(0);
        return;
    }
    m_groupName = group->getName();
    int32_t number = 0;
    const char* name = m_groupName.getText();
    if (!name || std::sscanf(name, "Group %d", &number) != 1)
        number = 0;
    // Large numbers stop at the top of the value's range; "Group -5" counts as no number.
    m_usedInGroup.setValue(number < 0 ? 1 : (number >= kMaxGroupNumber ? kMaxGroupNumber : number + 1));
}

void PMixerChannel::setSelected(bool selected)
{
    if (isSelected() == selected)
        return;
    m_selected.setValue(selected ? 1 : 0);
    changed(UValue::kMessageChanged);
}

void PMixerChannel::setTrack(Orvantide::IMixerTrack* track)
{
    if (track == m_track)
        return;
    if (track)
        track->addRef();
    if (m_track)
        m_track->release();
    m_track = track;
}

// --- PDeviceNode

UValue* PMixerChannel::getParameter(int32_t tag)
{
    UValue* value = nullptr;
    switch (tag) {
    case kTagName:
        value = &m_deviceName;
        break;
    case kTagAutomationWrite:
        value = getWriteEnableValue();
        break;
    case kTagAutomationRead:
        value = getReadEnableValue();
        break;
    default:
        return PChannel::getParameter(tag);
    }
    if (!value)
        return nullptr;
    value->setTarget(this, tag, false);
    return value;
}

bool PMixerChannel::writeAutomationAt(const IAutomationContext* context, UValue* value)
{
    if (value && (value->getFlags() & UValue::kOption2) != 0) {
        const int32_t modifiers = studioHost().getKeyModifiers();
        const bool bypass = modifiers == kModifierAlt || modifiers == (kModifierAlt | kModifierShift);
        if (groupParameterChange(value, context, bypass, nullptr) == -1)
            return true;
    }
    return PChannel::writeAutomationAt(context, value);
}

void PMixerChannel::onChannelChange(IController* controller)
{
    if (controller == m_extraController)
        return;
    if (controller)
        controller->retain();
    if (m_extraController)
        m_extraController->releaseController();
    m_extraController = controller;
}

void PMixerChannel::update(CmObject* sender, int32_t message)
{
    if (sender == &m_mixerIndex && message == UValue::kMessageChanged)
        m_mixerIndex.setEnabled(m_mixerIndex.getValue() > 0);
    PChannel::update(sender, message);
}

// --- IController

IController* PMixerChannel::controllerForPrefix(const char* prefix, int32_t length)
{
    if (length == 5 && std::strncmp(prefix, "track", 5) == 0)
        return m_track ? m_track->getTrackController() : nullptr;
    if (length == 13 && std::strncmp(prefix, "qozcontroller", 13) == 0)
        return m_subController.get();
    return nullptr;
}

UValue* PMixerChannel::findValue(const char* name)
{
    if (!name)
        return nullptr;
    const char* split = std::strchr(name, ':');
    if (!split)
        split = std::strchr(name, '/');
    // Only the two sub-object prefixes divert; other names with a colon ("[Tag:1025") are the node's.
    if (split) {
        const int32_t length = static_cast<int32_t>(split - name);
        if ((length == 5 && std::strncmp(name, "track", 5) == 0) ||
            (length == 13 && std::strncmp(name, "qozcontroller", 13) == 0)) {
            IController* controller = controllerForPrefix(name, length);
            return controller ? controller->findValue(split + 1) : nullptr;
        }
    }
    if (m_extraController) {
        if (UValue* value = m_extraController->findValue(name))
            return value;
    }
    if (std::strcmp(name, "mixerIndex") == 0)
        return &m_mixerIndex;
    if (std::strcmp(name, "automationDiff") == 0)
        return &m_automationDiff;
    if (std::strcmp(name, "usedInGroup") == 0)
        return &m_usedInGroup;
    return PChannel::findValue(name);
}

CmObject* PMixerChannel::findObject(const char* name)
{
    if (name && (std::strcmp(name, "track") == 0 || std::strcmp(name, "qozcontroller") == 0)) {
        IController* controller = controllerForPrefix(name, static_cast<int32_t>(std::strlen(name)));
        return controller ? controller->getOwner() : nullptr;
    }
    return PChannel::findObject(name);
}

UView* PMixerChannel::createView(UIDescriptionNode* description, UView* parent)
{
    if (m_extraController) {
        if (UView* view = m_extraController->createView(description, parent))
            return view;
    }
    return PChannel::createView(description, parent);
}

bool PMixerChannel::checkCondition(const char* name)
{
    if (name && std::strcmp(name, "hasQOZController") == 0)
        return m_subController != nullptr;
    return PChannel::checkCondition(name);
}

// --- IModifierHandler

void PMixerChannel::setClickModifiers(UValue* value, int32_t modifiers)
{
    if (!value)
        return;
    if (value->getTag() == kTagSolo) {
        const PSoloManager::Mode mode = (modifiers & kModifierCtrl)  ? PSoloManager::Mode::kExclusive
                                        : (modifiers & kModifierAlt) ? PSoloManager::Mode::kSoloDefeat
                                                                     : PSoloManager::Mode::kNormal;
        PSoloManager::instance().setSoloMode(mode);
    } else if (value == &m_selected || value->getTag() == kTagSelected) {
        setProgramSelectionMode((modifiers & kModifierShift)  ? PMixerDevice::kSelectRange
                                : (modifiers & kModifierCtrl) ? PMixerDevice::kSelectToggle
                                                              : PMixerDevice::kSelectSingle);
    }
}

// --- Orvantide::ISubControllerHandler

int32_t PMixerChannel::addSubController(IController* object)
{
    if (m_subController)
        return 1;
    if (!object)
        return 0;
    m_subController = std::make_unique<SubController>(object);
    subControllerChanged();
    return 0;
}

int32_t PMixerChannel::removeSubController()
{
    if (!m_subController)
        return 1;
    m_subController.reset();
    subControllerChanged();
    return 0;
}

IController* PMixerChannel::getSubController() { return m_subController ? m_subController->getDelegate() : nullptr; }

void PMixerChannel::subControllerChanged()
{
    PDevice* device = getDevice();
    if (!device)
        return;
    device->deferChanged(UValue::kMessageChanged);
    if (FMessenger* messenger = FMessenger::instance())
        messenger->post(static_cast<CmObject*>(device), new FMessage("SubController Changed"), true);
}

// --- program-wide

int32_t PMixerChannel::programSelectionMode() { return s_selectionMode; }

void PMixerChannel::setProgramSelectionMode(int32_t mode) { s_selectionMode = mode; }

const char* PMixerChannel::channelControlName(int32_t tag)
{
    if (tag >= 1024 && tag <= 1031)
        return kNameControls[tag - 1024];
    if (tag >= 4000 && tag <= 4037)
        return kChannelControls[tag - 4000];
    return "";
}
