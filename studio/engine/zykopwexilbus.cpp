#include "studio/engine/zykopwexilbus.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchivebase.h"
#include "foundation/message/fmessage.h"
#include "foundation/message/fmessenger.h"
#include "foundation/object/attributevariant.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cminterfaces.h"
#include "foundation/stream/fstream.h"
#include "studio/devices/pdevice.h"
#include "studio/engine/abufferpool.h"
#include "studio/engine/izykbusdescriptor.h"
#include "studio/engine/izykengineowner.h"
#include "studio/engine/zykwexilbuspin.h"
#include "studio/ports/aspeakerproperty.h"
#include "studio/ports/iaudioport.h"
#include "studio/ports/pportregistry.h"

CM_REGISTER_CLASS(ZykOpWexilBus, 1)

const Orvantide::TUID Orvantide::Zyk::IBusDescriptor2::iid = {0xB8, 0xBA, 0x34, 0xE9, 0x7C, 0x45, 0x4E, 0xBE,
                                                              0x9C, 0x0F, 0x19, 0x10, 0xBF, 0x64, 0x1A, 0xDC};

namespace {

constexpr const char* kUpdateBuffers = "UpdateBuffers";
// The device name field of an old binary entry.
constexpr int32_t kStoredDeviceName = 256;

// A pin's name: the speaker's name where it has one, else its channel number.
std::string pinNameFor(int32_t speakerType, int32_t index)
{
    if (const char* name = ASpeakerProperty::valueName(speakerType))
        return name;
    char text[32];
    std::snprintf(text, sizeof text, "Channel %d", static_cast<int>(index + 1));
    return text;
}

bool pinSpeakerMatches(int32_t a, int32_t b)
{
    return ASpeakerProperty::normalise(a) == ASpeakerProperty::normalise(b);
}

} // namespace

ZykOpWexilBus::ZykOpWexilBus(const char* name, int32_t busType) : ZykOpBus(name, busType)
{
    if (busType != kDriverOutput)
        m_wexilFlags |= kInputBus;
}

ZykOpWexilBus::ZykOpWexilBus(const ZykOpWexilBus& other)
    : ZykOpBus(other), m_wexilFlags(other.m_wexilFlags & ~static_cast<uint32_t>(kUpdatePending))
{
    ASpeakerArrangement speakers(-1);
    other.pinArrangement(speakers);
    (void)rebuildPins(speakers);
}

ZykOpWexilBus::~ZykOpWexilBus()
{
    if (FMessenger* messenger = FMessenger::instance())
        messenger->cancelPosted(static_cast<CmObject*>(this));
    releasePins();
}

void ZykOpWexilBus::releasePins()
{
    for (ZykWexilBusPin* pin : m_pins) {
        pin->forgetBus();
        (void)pin->disconnectAll();
        pin->releaseReference();
    }
    m_pins.clear();
}

const ASpeakerArrangement& ZykOpWexilBus::busArrangement() const
{
    return isInputBus() ? *getInputArrangement(0) : *getOutputArrangement(0);
}

ZykWexilBusPin* ZykOpWexilBus::getPin(int32_t index) const
{
    return index >= 0 && index < getPinCount() ? m_pins[static_cast<size_t>(index)] : nullptr;
}

ZykWexilBusPin* ZykOpWexilBus::findPinBySpeaker(int32_t speakerType) const
{
    for (ZykWexilBusPin* pin : m_pins)
        if (pinSpeakerMatches(pin->getSpeakerType(), speakerType))
            return pin;
    return nullptr;
}

void ZykOpWexilBus::pinArrangement(ASpeakerArrangement& out) const
{
    out.clearSpeakers();
    for (ZykWexilBusPin* pin : m_pins)
        out.appendSpeaker(pin->getSpeakerType());
}

bool ZykOpWexilBus::rebuildPins(const ASpeakerArrangement& arrangement)
{
    ASpeakerArrangement current(-1);
    pinArrangement(current);
    if (current.isSameAs(arrangement))
        return true;
    if (!m_pins.empty())
        return false;
    const std::vector<int32_t> types = arrangement.types();
    for (size_t i = 0; i < types.size(); ++i) {
        auto* pin = new ZykWexilBusPin(this, pinNameFor(types[i], static_cast<int32_t>(i)).c_str(), types[i]);
        if (m_wexilFlags & kExclusivePorts)
            pin->setFlag(PPort::kExclusive, true);
        if (m_wexilFlags & kPinsHidden)
            pin->setShown(false);
        m_pins.push_back(pin);
    }
    return true;
}

bool ZykOpWexilBus::configureArrangements(const ASpeakerArrangement& input, const ASpeakerArrangement& output)
{
    ZykOpBus::configureArrangements(input, output);
    (void)rebuildPins(*getOutputArrangement(0));
    return true;
}

bool ZykOpWexilBus::wirePins(ABufferPool* pool)
{
    if (!m_pins.empty()) {
        ASpeakerArrangement current(-1);
        pinArrangement(current);
        if (!current.isSameAs(busArrangement()))
            (void)rebuildPins(busArrangement());
    } else {
        (void)rebuildPins(busArrangement());
    }
    const bool input = isInputBus();
    bool live = false;
    const ZykConnectionArrangement* channels = input ? getInputPin(0) : getOutputPin(0);
    for (int32_t i = 0; i < channels->getSpeakerCount(); ++i) {
        if (input) {
            setInputEntry(0, i, silentBuffer(), false);
            if (i < outputChannelCount(0))
                setOutputEntry(0, i, silentBuffer(), false);
        } else {
            setOutputEntry(0, i, scratchBuffer(), false);
        }
        ZykWexilBusPin* pin = findPinBySpeaker(channels->speakerTypeAt(i));
        Orvantide::IAudioPort* audio = pin ? pin->firstAudioPort() : nullptr;
        float* driverBuffer = audio ? audio->getBuffer() : nullptr;
        if (audio)
            audio->release();
        if (!driverBuffer)
            continue;
        if (input) {
            setInputEntry(0, i, driverBuffer, true);
            float* buffer = pool ? pool->take() : nullptr;
            if (i < outputChannelCount(0))
                setOutputEntry(0, i, buffer ? buffer : scratchBuffer(), true);
            live = true;
        } else {
            setOutputEntry(0, i, driverBuffer, true);
        }
    }
    return live;
}

int32_t ZykOpWexilBus::getLatency()
{
    ZykWexilBusPin* pin = getPin(0);
    Orvantide::IAudioPort* audio = pin ? pin->firstAudioPort() : nullptr;
    if (!audio)
        return 0;
    const int32_t latency = audio->getLatency();
    audio->release();
    return latency;
}

void ZykOpWexilBus::autoConnect(PDevice* device)
{
    if (!device) {
        disconnectAllPins();
        return;
    }
    // The device's ports that face this bus: its outputs feed an input bus, its inputs an output bus.
    std::vector<PPort*> candidates;
    for (int32_t i = 0;; ++i) {
        PPort* port = isInputBus() ? device->getOutputPort(i) : device->getInputPort(i);
        if (!port)
            break;
        candidates.push_back(port);
    }
    auto speakerOf = [](PPort* port, int32_t& type) {
        Orvantide::IAudioPort* audio = nullptr;
        if (port->queryInterface(Orvantide::IAudioPort::iid, reinterpret_cast<void**>(&audio)) !=
                Orvantide::kResultOk ||
            !audio)
            return false;
        type = Orvantide::speakerTypeOfRole(audio->getRole());
        audio->release();
        return true;
    };
    auto isUsed = [](PPort* port) {
        for (int32_t k = 0; k < port->getConnectionCount(); ++k) {
            PPort* other = port->getConnection(k);
            if (other && other->isA(ZykWexilBusPin::kClassName) && other->isShown())
                return true;
        }
        PPort* first = port->getConnection(0);
        return first && first->hasFlag(PPort::kExclusive);
    };
    auto holdsExclusively = [](PPort* port) {
        PPort* first = port->getConnection(0);
        return first && first->hasFlag(PPort::kExclusive);
    };
    for (ZykWexilBusPin* pin : m_pins) {
        (void)pin->disconnectAll();
        auto matches = [&](PPort* port) {
            int32_t type = 0;
            if (!speakerOf(port, type))
                return pin->getSpeakerType() == 0;
            return type == pin->getSpeakerType() || pin->getSpeakerType() == 0;
        };
        auto chosen = std::find_if(candidates.begin(), candidates.end(),
                                   [&](PPort* p) { return matches(p) && !isUsed(p); });
        if (chosen == candidates.end())
            chosen = std::find_if(candidates.begin(), candidates.end(),
                                  [&](PPort* p) { return !matches(p) && !isUsed(p); });
        if (chosen == candidates.end())
            chosen = std::find_if(candidates.begin(), candidates.end(),
                                  [&](PPort* p) { return matches(p) && isUsed(p) && !holdsExclusively(p); });
        if (chosen == candidates.end())
            continue;
        PPort* port = *chosen;
        candidates.erase(chosen);
        (void)pin->connect(port);
    }
}

void ZykOpWexilBus::connectPin(int32_t devicePortIndex, int32_t speakerIndex, bool hasDevice,
                               const char* deviceName, const ASpeakerArrangement& arrangement)
{
    if (!hasDevice || !deviceName || devicePortIndex < 0)
        return;
    const ASpeakerProperty* speaker = arrangement.getSpeaker(speakerIndex);
    ZykWexilBusPin* pin = speaker ? findPinBySpeaker(speaker->getType()) : nullptr;
    if (!pin || std::strchr(deviceName, '\\'))
        return;
    // The registry finds the device's port, or stands in a placeholder until the device returns.
    char portName[32];
    std::snprintf(portName, sizeof portName, "Port %d", static_cast<int>(devicePortIndex + 1));
    std::string id = isInputBus() ? "I|" : "O|";
    id += deviceName;
    id += '|';
    id += portName;
    if (PPort* port = PPortRegistry::instance()->findPortByID(id.c_str(), true))
        (void)pin->connect(port);
}

uint64_t ZykOpWexilBus::speakerMaskOf(const ASpeakerArrangement& arrangement)
{
    constexpr uint64_t kMonoBit = 0x80000;
    if (arrangement.getSpeakerCount() == 1 && arrangement.getSpeaker(0) &&
        ASpeakerProperty::normalise(arrangement.getSpeaker(0)->getType()) == ASpeakerProperty::normalise(0))
        return kMonoBit;
    return arrangement.getChannelMask();
}

bool ZykOpWexilBus::describeInto(Orvantide::Zyk::IBusDescriptor2* descriptor)
{
    if (!descriptor)
        return false;
    descriptor->setSpeakers(speakerMaskOf(*getOutputArrangement(0)));
    for (int32_t i = 0; i < getPinCount(); ++i)
        if (PPort* port = m_pins[static_cast<size_t>(i)]->getConnection(0))
            (void)descriptor->setPinConnection(i, port);
    CmObject* object = nullptr;
    if (descriptor->queryInterface(CmObject::cmObjectIid, reinterpret_cast<void**>(&object)) == Orvantide::kResultOk &&
        object && object->isA(IZykBusDescriptorTree::kDescriptorClassName)) {
        if (auto* tree = dynamic_cast<IZykBusDescriptorTree*>(object)) {
            tree->setBusIdentifier(getBusUID());
            for (int32_t c = 0; c < getChildBusCount(); ++c)
                if (ZykOpBus* child = getChildBus(c))
                    tree->addChildDescriptor(child->getBusUID(), speakerMaskOf(*child->getOutputArrangement(0)));
        }
    }
    return true;
}

bool ZykOpWexilBus::applyBusDescriptor(Orvantide::Zyk::IBusDescriptor2* descriptor)
{
    if (!descriptor)
        return false;
    uint64_t mask = 0;
    const int32_t entries = descriptor->getPinCount();
    for (int32_t i = 0; i < entries; ++i)
        mask |= descriptor->getPinSpeaker(i);
    // The speakers an arrangement can carry sit in the low 32 bits.
    ASpeakerArrangement arrangement(-1);
    arrangement.setFromChannelMaskMono(static_cast<uint32_t>(mask & 0xFFFFFFFFu));
    if (!rebuildPins(arrangement))
        return false;
    for (int32_t i = 0; i < getPinCount(); ++i) {
        ZykWexilBusPin* pin = m_pins[static_cast<size_t>(i)];
        Orvantide::FUnknown* entry = i < entries ? descriptor->getPinConnection(i) : nullptr;
        CmObject* object = nullptr;
        if (entry && entry->queryInterface(CmObject::cmObjectIid, reinterpret_cast<void**>(&object)) != Orvantide::kResultOk)
            object = nullptr;
        PPort* port = object && object->isA(PPort::kClassName) ? static_cast<PPort*>(object) : nullptr;
        (void)pin->disconnectAll();
        if (port)
            (void)pin->connect(port);
    }
    return true;
}

void ZykOpWexilBus::disconnectAllPins()
{
    for (ZykWexilBusPin* pin : m_pins)
        (void)pin->disconnectAll();
}

void ZykOpWexilBus::setExclusivePorts(bool exclusive)
{
    if (((m_wexilFlags & kExclusivePorts) != 0) == exclusive)
        return;
    m_wexilFlags = exclusive ? (m_wexilFlags | kExclusivePorts) : (m_wexilFlags & ~kExclusivePorts);
    for (ZykWexilBusPin* pin : m_pins)
        pin->setFlag(PPort::kExclusive, exclusive);
}

void ZykOpWexilBus::setPinsVisible(bool visible)
{
    for (ZykWexilBusPin* pin : m_pins)
        pin->setVisible(visible);
    m_wexilFlags = visible ? (m_wexilFlags & ~kPinsHidden) : (m_wexilFlags | kPinsHidden);
}

PPort* ZykOpWexilBus::firstConnectedPort() const
{
    for (ZykWexilBusPin* pin : m_pins)
        if (PPort* port = pin->getConnection(0))
            return port;
    return nullptr;
}

void ZykOpWexilBus::requestBufferUpdate()
{
    if (IZykEngineOwner* owner = IZykEngineOwner::get())
        owner->markRoutingChanged();
    if (m_wexilFlags & kUpdatePending)
        return;
    FMessenger* messenger = FMessenger::instance();
    if (!messenger)
        return;
    m_wexilFlags |= kUpdatePending;
    messenger->post(static_cast<CmObject*>(this), new FMessage(kUpdateBuffers), true);
}

int32_t ZykOpWexilBus::notify(FMessage& message)
{
    if (std::strcmp(message.getName().getText(), kUpdateBuffers) != 0)
        return ZykOpBus::notify(message);
    if (m_wexilFlags & kUpdatePending) {
        m_wexilFlags &= ~kUpdatePending;
        if (IZykEngineOwner* owner = IZykEngineOwner::get())
            owner->refreshEngine();
    }
    return 1;
}

// --- persistence

bool ZykOpWexilBus::storeAttributes(FAttributes& attributes)
{
    ZykOpBus::storeAttributes(attributes);
    for (ZykWexilBusPin* pin : m_pins) {
        Orvantide::String id;
        PPort* first = pin->getConnection(0);
        if (!first || !first->getFullName(id))
            id = "";
        attributes.addListString("Connections", id.getText());
    }
    return true;
}

bool ZykOpWexilBus::restoreAttributes(FAttributes& attributes)
{
    if (!ZykOpBus::restoreAttributes(attributes))
        return false;
    (void)rebuildPins(*getOutputArrangement(0));
    // Entries are strings (port IDs) or, in older projects, attribute sets; anything else ends them.
    const int32_t entries = std::min(attributes.getListCount("Connections"), getPinCount());
    attributes.rewindList("Connections");
    for (int32_t i = 0; i < entries; ++i) {
        AttributeVariant value;
        if (attributes.unqueue("Connections", value) != Orvantide::kResultOk)
            break;
        if (const char* id = value.getString()) {
            if (*id)
                if (PPort* port = PPortRegistry::instance()->findPortByID(id, true))
                    (void)m_pins[static_cast<size_t>(i)]->connect(port);
            continue;
        }
        CmObject* object = cmObjectOf(value.getObject());
        if (!object || !object->isA(FAttributes::kClassName))
            break;
        auto* entry = static_cast<FAttributes*>(object);
        int32_t portIndex = 0;
        int32_t speakerIndex = 0;
        (void)entry->getInt32("Device Port Index", portIndex);
        (void)entry->getInt32("Speaker Index", speakerIndex);
        ASpeakerArrangement arrangement(-1);
        if (auto stored = entry->getObject("Speaker Arrangement", ASpeakerArrangement::kClassName)) {
            arrangement.assign(*static_cast<ASpeakerArrangement*>(stored.get()));
        }
        Orvantide::String device;
        if (!entry->getString("Audio Device UID", device))
            device = "";
        // A device name holds at most 255 characters.
        std::string name(device.getText());
        if (name.size() > size_t(kStoredDeviceName - 1))
            name.resize(size_t(kStoredDeviceName - 1));
        connectPin(portIndex, speakerIndex, !name.empty(), name.c_str(), arrangement);
    }
    return true;
}

bool ZykOpWexilBus::readObject(FObjectArchiveBase& archive)
{
    if (!ZykOpBus::readObject(archive))
        return false;
    FStream* stream = archive.getStream();
    auto fail = [&archive](int32_t error) {
        archive.setError(error);
        return false;
    };
    int32_t unused = 0;
    int32_t count = 0;
    if (!stream->readInt32(unused) || !stream->readInt32(count))
        return fail(FObjectArchiveBase::kStreamError);
    // Each entry holds at least five int32 values and an empty arrangement.
    constexpr int64_t kMinEntry = 6 * 4;
    if (count < 0 || count > kMaxStoredPins || int64_t(count) * kMinEntry > archive.getBytesLeft())
        return fail(FObjectArchiveBase::kRecordError);
    (void)rebuildPins(*getOutputArrangement(0));
    for (int32_t i = 0; i < count; ++i) {
        int32_t version = 0;
        int32_t portIndex = 0;
        int32_t speakerIndex = 0;
        if (!stream->readInt32(version) || version < 3 || !stream->readInt32(portIndex) ||
            !stream->readInt32(speakerIndex))
            return fail(FObjectArchiveBase::kRecordError);
        ASpeakerArrangement arrangement(-1);
        if (!arrangement.readObject(archive))
            return fail(FObjectArchiveBase::kRecordError);
        int32_t hasDevice = 0;
        if (!stream->readInt32(hasDevice))
            return fail(FObjectArchiveBase::kStreamError);
        char name[kStoredDeviceName + 1] = {};
        if (hasDevice) {
            if (archive.getBytesLeft() < kStoredDeviceName ||
                stream->read(name, kStoredDeviceName) != kStoredDeviceName)
                return fail(FObjectArchiveBase::kStreamError);
            // The field need not hold a terminator: the name ends with the field.
            name[kStoredDeviceName] = 0;
        }
        int32_t dropped = 0;
        if (!stream->readInt32(dropped) || dropped < 0 || int64_t(dropped) > archive.getBytesLeft())
            return fail(FObjectArchiveBase::kRecordError);
        if (dropped > 0 && stream->seek(dropped, FEndianStream::kSeekCurrent) < 0)
            return fail(FObjectArchiveBase::kStreamError);
        if (version > 3 && !stream->readInt32(dropped))
            return fail(FObjectArchiveBase::kStreamError);
        connectPin(portIndex, speakerIndex, hasDevice != 0, name, arrangement);
    }
    return archive.getError() == FObjectArchiveBase::kNoError;
}
