#include "studio/mixer/pmixerdevice.h"

#include <cstring>

#include "foundation/message/fmessage.h"
#include "foundation/message/fmessenger.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cminterfaces.h"
#include "studio/studio/psolomanager.h"

CM_REGISTER_CLASS(PDeviceChannelValue, 1)
CM_REGISTER_CLASS(PMixerDevice, 1)

namespace {

using Orvantide::sameIid;

bool isNamed(const FMessage& message, const char* name) { return message.getName().compare(name) == 0; }

} // namespace

// --- PDeviceChannelValue

PDeviceChannelValue::PDeviceChannelValue(PMixerDevice* device) : UIntValue(0, 0), m_device(device) {}

int32_t PDeviceChannelValue::getMax() const
{
    const int32_t channels = m_device ? m_device->getChannelCount() : 0;
    return channels > 0 ? channels - 1 : 0;
}

void PDeviceChannelValue::toString(Orvantide::String& text) const
{
    PMixerChannel* channel = m_device ? m_device->getMixerChannel(getValue()) : nullptr;
    if (channel)
        text = channel->getDeviceName();
    else
        UIntValue::toString(text);
}

// --- PMixerDevice

PMixerDevice::PMixerDevice() : PMixerDevice("Noname Device") {}

PMixerDevice::PMixerDevice(const char* name) : PDevice(name, nullptr), m_selector(new PDeviceChannelValue(this))
{
    m_selector->setTarget(this, kTagSelector, false);
}

PMixerDevice::PMixerDevice(const PMixerDevice& other)
    : PDevice(other),
      m_selector(other.m_selector),
      m_copy(other.m_copy),
      m_paste(other.m_paste),
      m_init(other.m_init),
      m_meterFast(other.m_meterFast),
      m_meterHold(other.m_meterHold),
      m_meterHoldMode(other.m_meterHoldMode)
{
    m_selector->addReference();
}

PMixerDevice::~PMixerDevice()
{
    if (FMessenger* messenger = FMessenger::instance())
        messenger->cancelPosted(this);
    // A shared selector must not keep pointing at a device that is gone.
    if (m_selector->getMixerDevice() == this)
        m_selector->setMixerDevice(nullptr);
    if (m_selector->getTarget() == this)
        m_selector->setTarget(nullptr, kTagSelector, false);
    m_selector->releaseReference();
}

Orvantide::tresult PMixerDevice::queryInterface(const Orvantide::TUID iid, void** obj)
{
    if (Orvantide::offerInterface(
            iid, obj, this,
            {{Orvantide::IMixerSelection::iid, static_cast<Orvantide::IMixerSelection*>(this)}}))
        return Orvantide::kResultOk;
    return PDevice::queryInterface(iid, obj);
}

void PMixerDevice::setWindow(CmObject* window) { m_window = window; }

PMixerChannel* PMixerDevice::getMixerChannel(int32_t index) const { return castTo<PMixerChannel>(getChannel(index)); }

bool PMixerDevice::insertChannelSorted(PMixerChannel* channel)
{
    if (!channel)
        return false;
    const int32_t count = getChannelCount();
    for (int32_t i = 0; i < count; ++i) {
        PMixerChannel* other = getMixerChannel(i);
        if (other && other->getOrderIndex() >= channel->getOrderIndex())
            return insertChannel(channel, i);
    }
    return addChannel(channel);
}

bool PMixerDevice::sortChannels(bool unused)
{
    (void)unused;
    bool moved = false;
    // Each pass moves one channel into place; a list of n channels needs at most n passes.
    for (int32_t i = 1; i < getChannelCount();) {
        PMixerChannel* previous = getMixerChannel(i - 1);
        PMixerChannel* channel = getMixerChannel(i);
        if (previous && channel && channel->getOrderIndex() < previous->getOrderIndex()) {
            // Removing releases the folder's reference; this one carries the channel across.
            channel->addReference();
            if (removeChannel(channel))
                moved = insertChannelSorted(channel) || moved;
            else
                channel->releaseReference();
            i = 1;
            continue;
        }
        ++i;
    }
    m_orderChanged = 0;
    changed(UValue::kMessageChanged);
    return moved;
}

int32_t PMixerDevice::rangePosition(PMixerChannel* channel)
{
    const int32_t index = channel->getMixerIndexValue().getValue();
    if (index > 0)
        return index;
    return channel->getParent() ? channel->indexInParent() : -2;
}

void PMixerDevice::selectChannel(PMixerChannel* channel, bool select, int32_t mode)
{
    if (!channel)
        return;
    if (mode == kSelectPending) {
        mode = PMixerChannel::programSelectionMode();
        PMixerChannel::setProgramSelectionMode(kSelectPending);
        if (mode == kSelectPending)
            mode = kSelectSingle;
    }
    if (select)
        m_selector->setValue(findChannel(channel));

    const int32_t count = getChannelCount();
    if (mode == kSelectToggle) {
        channel->setSelected(select);
    } else if (mode == kSelectRange) {
        if (!select) {
            channel->setSelected(false);
            return;
        }
        channel->setSelected(true);
        const int32_t clicked = rangePosition(channel);
        bool hasAnchor = false;
        int32_t anchor = 0;
        for (int32_t i = 0; i < count; ++i) {
            PMixerChannel* other = getMixerChannel(i);
            if (!other || other == channel || !other->isSelected())
                continue;
            const int32_t position = rangePosition(other);
            if (position >= -1) {
                hasAnchor = true;
                anchor = position;
                break;
            }
        }
        if (!hasAnchor)
            return;
        bool selectedAny = false;
        for (int32_t i = 0; i < count; ++i) {
            PMixerChannel* other = getMixerChannel(i);
            const int32_t position = other ? rangePosition(other) : -2;
            if (other && other != channel && anchor < position && position < clicked) {
                other->setSelected(true);
                selectedAny = true;
            }
        }
        if (!selectedAny && clicked >= -1) {
            for (int32_t i = 0; i < count; ++i) {
                PMixerChannel* other = getMixerChannel(i);
                const int32_t position = other ? rangePosition(other) : -2;
                if (other && other != channel && clicked < position && position < anchor)
                    other->setSelected(true);
            }
        }
    } else {
        for (int32_t i = 0; i < count; ++i) {
            if (PMixerChannel* other = getMixerChannel(i))
                other->setSelected(other == channel);
        }
    }
}

PMixerChannel* PMixerDevice::getSelectedChannel(int32_t index) const
{
    for (int32_t i = 0; i < getChannelCount(); ++i) {
        PMixerChannel* channel = getMixerChannel(i);
        if (channel && channel->isSelected() && index-- == 0)
            return channel;
    }
    return nullptr;
}

// --- PDevice

bool PMixerDevice::addChannel(PDeviceNode* channel)
{
    const bool done = PDevice::addChannel(channel);
    if (done)
        deferChanged(UValue::kMessageChanged);
    return done;
}

bool PMixerDevice::insertChannel(PDeviceNode* channel, int32_t index)
{
    const bool done = PDevice::insertChannel(channel, index);
    if (done)
        deferChanged(UValue::kMessageChanged);
    return done;
}

bool PMixerDevice::removeChannel(PDeviceNode* channel)
{
    const bool done = PDevice::removeChannel(channel);
    if (done)
        deferChanged(UValue::kMessageChanged);
    return done;
}

// --- PDeviceNode

UValue* PMixerDevice::switchValue(int32_t tag)
{
    switch (tag) {
    case kTagCopy:
        return &m_copy;
    case kTagPaste:
        return &m_paste;
    case kTagInit:
    case kTagInitAlt:
        return &m_init;
    case kTagMeterFast:
        return &m_meterFast;
    case kTagMeterHold:
        return &m_meterHold;
    case kTagMeterHoldMode:
        return &m_meterHoldMode;
    default:
        return nullptr;
    }
}

UValue* PMixerDevice::getParameter(int32_t tag)
{
    if (tag == kTagSoloIndicator)
        return &PSoloManager::instance().getSoloIndicator();
    if (tag == kTagMuteIndicator)
        return &PSoloManager::instance().getMuteIndicator();
    UValue* value = tag == kTagSelector ? m_selector : switchValue(tag);
    if (!value)
        return PDevice::getParameter(tag);
    value->setTarget(this, tag, false);
    return value;
}

void PMixerDevice::switchAll(int32_t tag, bool on)
{
    for (int32_t i = 0; i < getChannelCount(); ++i) {
        PDeviceNode* channel = getChannel(i);
        if (!channel)
            continue;
        if (tag == kTagAutomationWrite)
            channel->setAutomationWrite(on, false);
        else
            channel->setAutomationRead(on, false);
    }
}

void PMixerDevice::setAutomationWrite(bool on, bool keepOwners)
{
    (void)keepOwners;
    switchAll(kTagAutomationWrite, on);
}

bool PMixerDevice::anyChannelOn(int32_t tag)
{
    for (int32_t i = 0; i < getChannelCount(); ++i) {
        PDeviceNode* channel = getChannel(i);
        if (channel && (tag == kTagAutomationWrite ? channel->isAutomationWriteOn() : channel->isAutomationReadOn()))
            return true;
    }
    return false;
}

bool PMixerDevice::isAutomationWriteOn() { return anyChannelOn(kTagAutomationWrite); }

void PMixerDevice::setAutomationRead(bool on, bool keepOwners)
{
    (void)keepOwners;
    switchAll(kTagAutomationRead, on);
}

bool PMixerDevice::isAutomationReadOn() { return anyChannelOn(kTagAutomationRead); }

void PMixerDevice::projectActivated()
{
    PDevice::projectActivated();
    for (int32_t i = 0; i < getChannelCount(); ++i) {
        if (PDeviceNode* channel = getChannel(i))
            channel->projectActivated();
    }
}

void PMixerDevice::update(CmObject* sender, int32_t message)
{
    auto* value = castTo<UValue>(sender);
    if (value && value->getTag() == kTagSelector) {
        if (FMessenger* messenger = FMessenger::instance())
            messenger->post(static_cast<CmObject*>(this), new FMessage("Change Selection"), false);
        return;
    }
    PDevice::update(sender, message);
}

int32_t PMixerDevice::notify(FMessage& message)
{
    if (isNamed(message, "Change Selection")) {
        selectChannel(getMixerChannel(m_selector->getValue()), true, kSelectSingle);
        return 1;
    }
    if (isNamed(message, "SubController Changed")) {
        FMessenger* messenger = FMessenger::instance();
        for (int32_t i = 0; messenger && i < getChannelCount(); ++i) {
            PMixerChannel* channel = getMixerChannel(i);
            if (channel && channel->getSettingsView())
                messenger->post(channel->getSettingsView(), new FMessage("updateView"), true);
        }
    }
    return PDevice::notify(message);
}

// --- IController

UValue* PMixerDevice::findValue(const char* name)
{
    struct Named {
        const char* name;
        int32_t tag;
    };
    static const Named kNamed[] = {
        {"selected", kTagSelector},         {"copy", kTagCopy},           {"paste", kTagPaste},
        {"init", kTagInit},                 {"soloDisplay", kTagSoloIndicator}, {"muteDisplay", kTagMuteIndicator},
        {"meterFast", kTagMeterFast},       {"meterHold", kTagMeterHold}, {"meterHoldMode", kTagMeterHoldMode},
    };
    if (name) {
        for (const Named& entry : kNamed) {
            if (std::strcmp(name, entry.name) == 0)
                return getParameter(entry.tag);
        }
    }
    return PDevice::findValue(name);
}
