#include "project/mdevicetrackevent.h"

#include <cstring>
#include <vector>

#include "foundation/archive/fpersistentclasses.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/value/uvalue.h"
#include "project/mlistnode.h"
#include "project/mmixerinterfaces.h"
#include "project/mroot.h"
#include "project/mtrack.h"
#include "studio/devices/pchannel.h"
#include "studio/devices/pdevicenode.h"

CM_REGISTER_CLASS(MDeviceTrackEvent, 0)
CM_REGISTER_PERSISTENT(MDeviceTrackEvent)

namespace {

// Edit locks do not apply to these kinds (effect controllers' tracks of the mixer's own kinds).
constexpr int32_t kUnlockedKindA = 4;
constexpr int32_t kUnlockedKindB = 5;
constexpr int32_t kMidiDeviceKind = 8;

int32_t kindOfChannelType(int32_t type)
{
    switch (type) {
    case 2:
        return 1;
    case 3:
        return 4;
    case 5:
        return 6;
    case 6:
        return 7;
    case 7:
    case 8:
        return 3;
    default:
        return 0;
    }
}

int32_t kindOfEffectType(int32_t type)
{
    switch (type) {
    case 2:
        return 2;
    case 8:
        return 5;
    default:
        return 0;
    }
}

bool sameText(const char* a, const char* b)
{
    return std::strcmp(a ? a : "", b ? b : "") == 0;
}

} // namespace

MDeviceTrackEvent::MDeviceTrackEvent()
{
    attributes().setInt64(kRowSettingKey, 1);
}

MDeviceTrackEvent::MDeviceTrackEvent(MRoot* root, PDeviceNode* device, int32_t kind) : m_kind(kind)
{
    auto* track = new MTrack(device);
    setTrack(track);
    track->releaseReference();

    auto* content = new MListNode(nullptr, true);
    (void)attach(content);
    content->releaseReference();
    content->setRoot(root);

    // The automation node's own class comes with automation; a list node holds the tracks till then.
    auto* automation = new MListNode();
    automation->setRoot(root);
    setAutomationNode(automation);
    automation->releaseReference();

    attributes().setInt64(kRowSettingKey, 1);
}

MDeviceTrackEvent::MDeviceTrackEvent(const MDeviceTrackEvent& other) : MTrackEvent(other), m_kind(other.m_kind) {}

MDeviceTrackEvent::~MDeviceTrackEvent()
{
    dropName();
}

int32_t MDeviceTrackEvent::kindOf(PDeviceNode* device)
{
    if (!device)
        return 0;
    if (IMixerChannelInfo* channel = mixerChannelInfoOf(device))
        return kindOfChannelType(channel->getChannelType());
    if (IEffectControllerInfo* effect = effectControllerInfoOf(device))
        return kindOfEffectType(effect->getEffectType());
    if (isMidiDeviceManagerObject(device))
        return kMidiDeviceKind;
    return 0;
}

PDeviceNode* MDeviceTrackEvent::getDevice() const
{
    MTrack* track = getChannelLink();
    return track ? track->getDevice() : nullptr;
}

UValue* MDeviceTrackEvent::nameParameter() const
{
    PDeviceNode* device = getDevice();
    return device ? device->getParameter(PDeviceNode::kTagName) : nullptr;
}

void MDeviceTrackEvent::followName(UValue* parameter)
{
    if (parameter == m_listenedName)
        return;
    dropName();
    if (parameter) {
        parameter->addDependent(this);
        m_listenedName = parameter;
    }
}

void MDeviceTrackEvent::dropName()
{
    if (m_listenedName) {
        m_listenedName->removeDependent(this);
        m_listenedName = nullptr;
    }
}

void MDeviceTrackEvent::setName(const char* name)
{
    if (UValue* parameter = nameParameter())
        parameter->setString(name ? name : "");
    MTrackEvent::setName(name);
}

const char* MDeviceTrackEvent::getName() const
{
    if (PDeviceNode* device = getDevice()) {
        const char* text = device->getDeviceName().getText();
        return text ? text : "";
    }
    const char* own = MTrackEvent::getName();
    return own ? own : "";
}

bool MDeviceTrackEvent::activate()
{
    (void)MTrackEvent::activate();
    PDeviceNode* device = getDevice();
    if (!device)
        return true;
    if (m_kind == 0)
        m_kind = kindOf(device);
    if (UValue* parameter = nameParameter()) {
        MTrackEvent::setName(device->getDeviceName().getText());
        followName(parameter);
    }
    if (CmObject* controller = getEventController())
        controller->update(getNode(), 1);
    return true;
}

bool MDeviceTrackEvent::deactivate()
{
    if (PDeviceNode* device = getDevice()) {
        if (UValue* mixerIndex = device->findValue("mixerIndex"))
            mixerIndex->setValue(0);
        dropName();
    }
    return MTrackEvent::deactivate();
}

void MDeviceTrackEvent::update(CmObject* sender, int32_t message)
{
    PDeviceNode* device = getDevice();
    if (device && sender == device && (message == 2 || message == 3)) {
        leaveProject();
        return;
    }
    if (sender && sender == m_listenedName && message == 1) {
        auto* value = static_cast<UValue*>(sender);
        if (value->getTag() == PDeviceNode::kTagName && value->isEnabled() && device) {
            const char* deviceName = device->getDeviceName().getText();
            if (!sameText(deviceName, MTrackEvent::getName()))
                MTrackEvent::setName(deviceName);
        }
        return;
    }
    MTrackEvent::update(sender, message);
}

void MDeviceTrackEvent::leaveProject()
{
    // The device is on its way out: nothing below may call into it again.
    dropName();
    if (MTrack* track = getChannelLink())
        track->setDevice(nullptr);
    MRoot* root = getProjectRoot();
    MDataNode* home = getParentNode();
    if (!root || !home)
        return;
    // Removal releases this track: keep it alive until the walk below is done.
    addReference();
    std::vector<MTrackEvent*> leaving{this};
    if (MDataNode* automation = getAutomationNode())
        for (int32_t i = 0, n = automation->getCount(); i < n; ++i)
            if (MEvent* child = automation->getAt(i); child && child->isTrack())
                leaving.push_back(static_cast<MTrackEvent*>(child));
    (void)root->removeTracks(leaving);
    if (home->getCount() == 0) {
        MEvent* folder = home->getFirstOwner();
        if (folder && folder->isTrack() && folder != static_cast<MEvent*>(root))
            (void)root->removeTracks({static_cast<MTrackEvent*>(folder)});
    }
    releaseReference();
}

bool MDeviceTrackEvent::isEditLocked() const
{
    if (m_kind == kUnlockedKindA || m_kind == kUnlockedKindB)
        return false;
    return MTrackEvent::isEditLocked();
}

PSoloHandler* MDeviceTrackEvent::getSoloHandler() const
{
    PDeviceNode* device = getDevice();
    if (!device || !device->isA(PChannel::kClassName))
        return nullptr;
    return static_cast<PChannel*>(device);
}
