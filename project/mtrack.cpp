#include "project/mtrack.h"

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchive.h"
#include "foundation/archive/fobjectarchivebase.h"
#include "foundation/archive/fpersistentclasses.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cmstring.h"
#include "foundation/stream/fmemorystream.h"
#include "project/marchivemodes.h"
#include "project/mmixerinterfaces.h"
#include "project/mroot.h"
#include "project/mversionrecord.h"
#include "studio/devices/pchannel.h"
#include "studio/devices/pdevice.h"
#include "studio/devices/pevent.h"
#include "studio/ports/pportregistry.h"
#include "studio/studio/pstudio.h"

CM_REGISTER_CLASS(MTrack, 2)
CM_REGISTER_PERSISTENT(MTrack)
CM_REGISTER_ABSTRACT_CLASS(MEventQueueAccessor, 0)

namespace {

using Orvantide::IPtr;

// The markers in front of a kind-1 link's channel settings in the stream form.
constexpr int32_t kMarkerAttributes = -88888;
constexpr int32_t kMarkerAttachedObject = -77777;
// The first word of a stored channel setup that holds a settings archive rather than an object record.
constexpr uint32_t kSettingsStreamMagic = 0x88664422;

// Connected links, user-interface thread only.
std::vector<MTrack*>& connectedTrackLinks()
{
    static std::vector<MTrack*> s_links;
    return s_links;
}

void forgetConnectedTrackLink(MTrack* link)
{
    auto& links = connectedTrackLinks();
    links.erase(std::remove(links.begin(), links.end(), link), links.end());
}

IPtr<CmObject> attributesObject(IPtr<FAttributes> attributes)
{
    return IPtr<CmObject>::adopt(attributes.take());
}

} // namespace

// ---- MEventQueueAccessor ----

MEventQueueAccessor::MEventQueueAccessor(const PEventQueue& queue, FLock& lock, Wait wait)
    : m_queue(queue), m_lock(lock)
{
    if (wait == Wait::kTry) {
        m_locked = m_lock.tryLock();
    } else {
        m_lock.lock();
        m_locked = true;
    }
    if (m_locked)
        m_position = m_queue.firstEvent();
}

MEventQueueAccessor::MEventQueueAccessor(const MEventQueueAccessor& other)
    : CmObject(other), m_queue(other.m_queue), m_lock(other.m_lock), m_position(other.m_position)
{
    // The holder of the other accessor is this thread: the re-entrant lock is taken without waiting.
    m_locked = other.m_locked && m_lock.tryLock();
    if (!m_locked)
        m_position = nullptr;
}

MEventQueueAccessor::~MEventQueueAccessor()
{
    if (m_locked)
        m_lock.unlock();
}

PEvent* MEventQueueAccessor::next()
{
    PEvent* event = m_position;
    if (event)
        m_position = static_cast<PEvent*>(event->getNext());
    return event;
}

void MEventQueueAccessor::first()
{
    m_position = m_locked ? m_queue.firstEvent() : nullptr;
}

// ---- MTrack: life ----

MTrack::MTrack() = default;

MTrack::MTrack(PDeviceNode* device) : m_device(device) {}

MTrack::MTrack(MRoot* root, const PConnDesc& connection) : m_root(root), m_connection(connection) {}

MTrack::MTrack(const MTrack& other)
    : CmObject(other),
      m_flags(static_cast<uint16_t>(other.m_flags & (kMuted | kStateReadAsPreset | kStateReadWith4000))),
      m_root(other.m_root),
      m_timeOffset(other.m_timeOffset),
      m_connection(other.m_connection),
      m_secondNumber(other.m_secondNumber),
      m_attached(other.m_attached),
      m_device(other.m_device)
{
    if (other.m_savedState)
        m_savedState = IPtr<FAttributes>::adopt(new FAttributes(*other.m_savedState));
    if (other.m_setupStream)
        m_setupStream = IPtr<FMemoryStream>::adopt(new FMemoryStream(*other.m_setupStream));
}

MTrack::~MTrack()
{
    forgetConnectedTrackLink(this);
    clearQueue();
}

bool MTrack::isProjectClosing() const
{
    return m_root && m_root->isClosing();
}

// ---- MTrack: channel and connection ----

bool MTrack::setChannel(PDeviceNode* channel)
{
    const bool reconnect = channel && channel->isA(PChannel::kClassName) && isConnected() && m_channel;
    if (reconnect)
        (void)disconnect();
    m_channel = channel;
    if (reconnect)
        (void)connect();
    return true;
}

bool MTrack::clearChannel()
{
    if (isConnected()) {
        (void)disconnect();
        m_channel = nullptr;
        (void)connect();
    } else {
        m_channel = nullptr;
    }
    return true;
}

bool MTrack::setMuted(bool muted)
{
    changeFlag(kMuted, muted);
    return true;
}

bool MTrack::connect()
{
    if (isConnected())
        return false;
    changeFlag(kConnected, true);
    connectedTrackLinks().push_back(this);
    bool result = true;
    switch (m_connection.getKind()) {
    case kOwnedChannel:
        connectOwnedChannel();
        break;
    case kPort:
        if (PPort* port = getOutputPort())
            if (PPortRegistry* registry = PPortRegistry::instance())
                (void)registry->connectToAddress(port, m_connection, false);
        break;
    case kMixerChannelId:
    case kOldDeviceId:
        result = false;
        break;
    case kDeviceByName: {
        PStudio* studio = PStudio::getStudio();
        const char* name = m_connection.getFirstName().getText();
        PDevice* device = studio ? studio->findDeviceByName(name) : nullptr;
        if (!device && studio)
            device = studio->makeDeviceByName(name);
        if (!device) {
            result = false;
            break;
        }
        (void)setChannel(device);
        break;
    }
    default:
        break;
    }
    if (!result)
        return false;
    deferChanged(kConnectionChanged);
    return true;
}

void MTrack::connectOwnedChannel()
{
    if (m_channel)
        return;
    PStudio* studio = PStudio::getStudio();
    PDevice* device = studio ? studio->findDeviceByName(m_connection.getFirstName().getText()) : nullptr;
    if (!device)
        return;
    device->channelsChanged();
    if (PDeviceNode* made = device->createChannel(m_connection.getNumber(), m_secondNumber)) {
        auto* channel = made->isA(PChannel::kClassName) ? static_cast<PChannel*>(made) : nullptr;
        IMixerChannelSettings* settings = mixerChannelSettingsOf(made);
        FAttributes none;
        if (m_savedState) {
            // The state read as a preset or for a duplicate is applied in the mode it was read in.
            uint32_t modes = 0;
            if (m_flags & kStateReadAsPreset)
                modes |= kModePreset;
            if (m_flags & kStateReadWith4000)
                modes |= kModeChannelState4000;
            MArchiveFlagsScope scope(modes);
            int64_t duplicate = 0;
            if (m_savedState->getInt64(kDuplicateKey, duplicate) && duplicate > 0) {
                if (channel)
                    channel->restoreArrangement(m_attached.get(), none);
                if (settings)
                    (void)settings->readSettings(*m_savedState, IMixerChannelSettings::kModeDuplicate);
                else
                    (void)made->restoreAttributes(*m_savedState);
            } else {
                if (channel)
                    channel->restoreArrangement(m_attached.get(), *m_savedState);
                (void)made->restoreAttributes(*m_savedState);
            }
            m_savedState = nullptr;
            changeFlag(kStateReadAsPreset | kStateReadWith4000, false);
        } else if (m_setupStream) {
            FMemoryStream& stream = *m_setupStream;
            stream.rewind();
            int32_t word = 0;
            if (stream.readInt32(word) && static_cast<uint32_t>(word) == kSettingsStreamMagic) {
                if (channel)
                    channel->restoreArrangement(m_attached.get(), none);
                if (settings)
                    (void)settings->readSettingsStream(stream, IMixerChannelSettings::kModeDuplicate);
            } else {
                stream.rewind();
                if (channel) {
                    FObjectArchive setup(&stream, false);
                    channel->readArrangement(m_attached.get(), setup);
                    stream.rewind();
                }
                FObjectArchive archive(&stream, false);
                (void)made->readObject(archive);
            }
            m_setupStream = nullptr;
        } else {
            if (settings)
                settings->resetToDefaults();
            if (channel)
                channel->restoreArrangement(m_attached.get(), none);
        }
        m_attached = nullptr;
        m_channel = made;
    }
    device->channelsUpdated();
    changeFlag(kChannelStateSaved, false);
}

bool MTrack::disconnect()
{
    if (!isConnected())
        return false;
    changeFlag(kConnected, false);
    updateConnection();
    forgetConnectedTrackLink(this);
    const uint16_t kind = m_connection.getKind();
    if (kind == kDeviceByName) {
        m_channel = nullptr;
    } else if (kind == kOwnedChannel && m_channel) {
        if (isProjectClosing())
            changeFlag(kChannelStateSaved, true);
        if (!(m_flags & kChannelStateSaved)) {
            // A channel that refuses leaves no state behind.
            m_savedState = channelSettings();
        }
        PStudio* studio = PStudio::getStudio();
        PDevice* device = studio ? studio->findDeviceByName(m_connection.getFirstName().getText()) : nullptr;
        PDeviceNode* channel = m_channel;
        m_channel = nullptr;
        if (device)
            (void)device->deleteChannel(channel);
    }
    changed(kConnectionChanged);
    return true;
}

void MTrack::saveChannelState()
{
    if (isProjectClosing() || !isConnected() || m_connection.getKind() != kOwnedChannel ||
        (m_flags & kChannelStateSaved) || !m_channel)
        return;
    if (!m_savedState)
        m_savedState = IPtr<FAttributes>::adopt(new FAttributes);
    (void)m_savedState->removeAll();
    changeFlag(kChannelStateSaved, m_channel->storeAttributes(*m_savedState));
}

void MTrack::updateConnection()
{
    const uint16_t kind = m_connection.getKind();
    if (kind == kPort) {
        PPort* port = getOutputPort();
        PPortRegistry* registry = PPortRegistry::instance();
        PConnDesc address;
        if (port && registry && registry->getConnectedPortAddress(port, address)) {
            m_connection.setFirstName(address.getFirstName().getText());
            m_connection.setSecondName(address.getSecondName().getText());
        }
    } else if (kind == kDeviceByName && m_channel) {
        m_connection.setFirstName(m_channel->getDeviceName().getText());
    }
}

IPtr<FAttributes> MTrack::channelSettings() const
{
    if (!m_channel)
        return {};
    auto settings = IPtr<FAttributes>::adopt(new FAttributes);
    if (!m_channel->storeAttributes(*settings))
        return {};
    return settings;
}

void MTrack::setSavedChannelState(IPtr<FAttributes> state)
{
    m_savedState = std::move(state);
}

IPtr<FAttributes> MTrack::copyChannelState() const
{
    IPtr<FAttributes> copy = channelSettings();
    if (!copy && m_savedState)
        copy = IPtr<FAttributes>::adopt(new FAttributes(*m_savedState));
    if (copy)
        copy->setInt64(kDuplicateKey, 1);
    return copy;
}

int32_t MTrack::getMixerIndex() const
{
    // A device track's link stands for the device itself.
    if (IMixerChannelIndex* channel = mixerChannelIndexOf(m_channel ? m_channel : m_device))
        return channel->getMixerIndex();
    return m_secondNumber;
}

void MTrack::setMixerIndex(int32_t index)
{
    if (IMixerChannelIndex* channel = mixerChannelIndexOf(m_channel ? m_channel : m_device))
        channel->setMixerIndex(index);
    else
        m_secondNumber = index;
}

// ---- MTrack: queue ----

bool MTrack::queueEvent(PEvent* event)
{
    FScopedLock hold(&m_queueLock);
    return m_queue.insertByTime(event);
}

void MTrack::clearQueue()
{
    FScopedLock hold(&m_queueLock);
    m_queue.removeAll();
}

int32_t MTrack::countQueued() const
{
    FScopedLock hold(&m_queueLock);
    return m_queue.count();
}

// ---- MTrack: all links ----

void MTrack::saveAllChannelStates()
{
    // A copy: saving may notify dependents that connect or disconnect links.
    const std::vector<MTrack*> links = connectedTrackLinks();
    for (MTrack* link : links)
        link->saveChannelState();
}

void MTrack::refreshAll(const char* className)
{
    const std::vector<MTrack*> links = connectedTrackLinks();
    for (MTrack* link : links)
        if (!className || link->isA(className))
            link->refresh();
}

int32_t MTrack::countConnectedLinks()
{
    return static_cast<int32_t>(connectedTrackLinks().size());
}

// ---- MTrack: attribute form ----

bool MTrack::storeAttributes(FAttributes& attributes)
{
    updateConnection();
    const uint16_t kind = m_connection.getKind();
    attributes.setInt64("Connection Type", kind);
    if (!m_connection.getFirstName().isEmpty())
        attributes.setText("Device Name", m_connection.getFirstName().getText());
    if (m_connection.getNumber() != 0)
        attributes.setInt64("Channel ID", m_connection.getNumber());
    if (kind == kPort)
        attributes.setText("Port Name", m_connection.getSecondName().getText());
    if (kind == kOwnedChannel && !MArchiveModes::hasFlag(kModeWithoutChannelState)) {
        if (m_channel) {
            if (IPtr<FAttributes> settings = channelSettings())
                attributes.setObject("DeviceAttributes", attributesObject(std::move(settings)));
        } else if (m_savedState) {
            attributes.setObject("DeviceAttributes", IPtr<CmObject>::share(m_savedState.get()));
        } else if (m_attached) {
            attributes.setObject("AllocData", m_attached);
            if (m_attached->isA(FStream::kClassName))
                attributes.setInt64("AllocDataByteOrder", static_cast<FStream*>(m_attached.get())->getSwap());
        }
    }
    return true;
}

bool MTrack::restoreAttributes(FAttributes& attributes)
{
    changeFlag(kStateReadAsPreset | kStateReadWith4000, false);
    int64_t kind = 0;
    if (!attributes.getInt64("Connection Type", kind))
        return false;
    m_connection.setKind(static_cast<uint16_t>(kind));
    const char* name = attributes.getText("Device Name");
    m_connection.setFirstName(name ? name : "");
    int32_t channelId = 0;
    if (attributes.getInt32("Channel ID", channelId))
        m_connection.setNumber(channelId);
    switch (kind) {
    case kOwnedChannel: {
        auto state = castTo<FAttributes>(attributes.getObject("DeviceAttributes", FAttributes::kClassName));
        if (isConnected()) {
            if (state && m_channel) {
                if (IMixerChannelSettings* settings = mixerChannelSettingsOf(m_channel))
                    (void)settings->readSettings(*state, IMixerChannelSettings::kModeConnected);
                else
                    (void)m_channel->restoreAttributes(*state);
            }
            break;
        }
        if (state) {
            m_savedState = std::move(state);
        } else if (auto stream = castTo<FMemoryStream>(
                       attributes.getObject("ChannelSetup", FMemoryStream::kClassName))) {
            stream->setSwap(1);
            m_setupStream = std::move(stream);
        } else if (auto object = attributes.getObject("AllocData")) {
            int32_t order = 0;
            if (object->isA(FStream::kClassName) && attributes.getInt32("AllocDataByteOrder", order))
                static_cast<FStream*>(object.get())->setSwap(static_cast<int16_t>(order));
            m_attached = std::move(object);
        }
        changeFlag(kStateReadAsPreset, MArchiveModes::hasFlag(kModePreset));
        changeFlag(kStateReadWith4000, MArchiveModes::hasFlag(kModeChannelState4000));
        break;
    }
    case kPort: {
        const char* port = attributes.getText("Port Name");
        m_connection.setSecondName(port ? port : "");
        break;
    }
    case kOldDeviceId:
    case kOldDeviceIdNone: {
        // The older files' device identifier carries the device's name as its text.
        const char* id = attributes.getText("DeviceID");
        m_connection.setFirstName(id ? id : "");
        m_connection.setKind(kind == kOldDeviceId ? kDeviceByName : kFromOlderFile);
        break;
    }
    default:
        break;
    }
    return true;
}

// ---- MTrack: stream form ----

bool MTrack::writeObject(FObjectArchiveBase& archive)
{
    updateConnection();
    FStream* stream = archive.getStream();
    const uint16_t kind = m_connection.getKind();
    auto fail = [&archive] {
        archive.setError(FObjectArchiveBase::kStreamError);
        return false;
    };
    if (!stream || !stream->writeInt16(static_cast<int16_t>(kind)) ||
        !storedtext::write(archive, m_connection.getFirstName().getText()) ||
        !stream->writeInt32(m_connection.getNumber()))
        return fail();
    if (kind == kPort && !storedtext::write(archive, m_connection.getSecondName().getText()))
        return fail();
    if (kind == kOwnedChannel) {
        IPtr<FAttributes> settings = m_channel ? channelSettings() : m_savedState;
        if ((m_channel || m_savedState) && settings) {
            if (!stream->writeInt32(kMarkerAttributes) || !archive.writeObject(settings.get()))
                return fail();
        } else if (!m_channel && m_attached) {
            const int16_t order =
                m_attached->isA(FStream::kClassName) ? static_cast<FStream*>(m_attached.get())->getSwap() : 0;
            if (!stream->writeInt32(kMarkerAttachedObject) || !archive.writeObject(m_attached.get()) ||
                !stream->writeInt16(order))
                return fail();
        } else if (!stream->writeInt32(0)) {
            return fail();
        }
    }
    return archive.getError() == FObjectArchiveBase::kNoError;
}

bool MTrack::readObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    auto fail = [&archive](int32_t error) {
        archive.setError(error);
        return false;
    };
    const int16_t version = archive.getClassVersion(kClassName);
    int16_t kind = 0;
    std::string name;
    if (!stream || !stream->readInt16(kind) || !storedtext::read(archive, name))
        return fail(FObjectArchiveBase::kStreamError);
    int32_t number = 0;
    if (version > 0) {
        if (!stream->readInt32(number))
            return fail(FObjectArchiveBase::kStreamError);
    } else {
        int16_t shortNumber = 0;
        if (!stream->readInt16(shortNumber))
            return fail(FObjectArchiveBase::kStreamError);
        number = shortNumber;
    }
    PConnDesc connection;
    connection.setKind(static_cast<uint16_t>(kind));
    connection.setFirstName(name.c_str());
    connection.setNumber(number);
    IPtr<FAttributes> state;
    IPtr<FMemoryStream> setup;
    IPtr<CmObject> attached;
    if (kind == kOwnedChannel) {
        int32_t marker = 0;
        if (!stream->readInt32(marker))
            return fail(FObjectArchiveBase::kStreamError);
        // Lengths come from the input: checked against what the record holds before anything is made.
        auto readBytes = [&](int32_t length) -> IPtr<FMemoryStream> {
            if (length > archive.getBytesLeft()) {
                archive.setError(FObjectArchiveBase::kRecordError);
                return {};
            }
            auto bytes = IPtr<FMemoryStream>::adopt(new FMemoryStream);
            if (!bytes->copyFrom(*stream, static_cast<uint32_t>(length))) {
                archive.setError(FObjectArchiveBase::kStreamError);
                return {};
            }
            bytes->rewind();
            return bytes;
        };
        if (version == 1) {
            if (marker > 0) {
                setup = readBytes(marker);
                if (!setup)
                    return false;
                setup->setSwap(1);
            }
        } else if (marker == kMarkerAttributes) {
            state = castTo<FAttributes>(archive.readObject(FAttributes::kClassName));
            if (archive.getError() != FObjectArchiveBase::kNoError)
                return false;
        } else if (marker == kMarkerAttachedObject) {
            attached = archive.readObject(nullptr);
            int16_t order = 0;
            if (archive.getError() != FObjectArchiveBase::kNoError || !stream->readInt16(order))
                return fail(FObjectArchiveBase::kStreamError);
            if (attached && attached->isA(FStream::kClassName))
                static_cast<FStream*>(attached.get())->setSwap(order);
        } else if (marker > 0) {
            IPtr<FMemoryStream> bytes = readBytes(marker);
            if (!bytes)
                return false;
            // A state that cannot be read is dropped; the link itself reads on.
            FObjectArchive inner(bytes.get(), false);
            state = castTo<FAttributes>(inner.readObject(FAttributes::kClassName));
        }
    } else if (kind == kPort) {
        std::string port;
        if (!storedtext::read(archive, port))
            return fail(FObjectArchiveBase::kStreamError);
        connection.setSecondName(port.c_str());
    } else if (kind == kOldDeviceId || kind == kOldDeviceIdNone) {
        IPtr<CmObject> id = archive.readObject(nullptr);
        if (archive.getError() != FObjectArchiveBase::kNoError)
            return false;
        auto* text = castTo<CmString>(id.get());
        connection.setFirstName(text ? text->getText() : "");
        connection.setKind(kind == kOldDeviceId ? kDeviceByName : kFromOlderFile);
    }
    if (archive.getError() != FObjectArchiveBase::kNoError)
        return false;
    m_connection = connection;
    if (state)
        m_savedState = std::move(state);
    if (setup)
        m_setupStream = std::move(setup);
    if (attached)
        m_attached = std::move(attached);
    return true;
}
