#include "studio/drummap/pdrummaptrackdevice.h"

#include "foundation/message/fmessage.h"
#include "foundation/object/cmclassinfo.h"
#include "midi/channel/pmidichannel.h"
#include "midi/events/pmidievent.h"
#include "midi/files/mmiditrack.h"
#include "midi/files/pdrummap.h"
#include "midi/ports/pmidiinput.h"
#include "midi/ports/pmidioutput.h"

CM_REGISTER_CLASS(PDrumMapTrackDevice, 1)

namespace {

// The port drops its connections and connects to the target (none for null).
void reconnect(PPort* port, PPort* target)
{
    (void)port->disconnectAll();
    if (target)
        (void)port->connect(target);
}

} // namespace

PDrumMapTrackDevice::PDrumMapTrackDevice() : PDrumMapTrackDevice(nullptr, nullptr) {}

PDrumMapTrackDevice::PDrumMapTrackDevice(PDrumMap* map, const char* displayName)
    : PDrumMapDevice(map, displayName),
      m_input(new PMidiInput(this, kInputName, this, 1)),
      m_trackInPeer(new PMidiOutput(this, kTrackInPeerName)),
      m_trackOutPeer(new PMidiInput(this, kTrackOutPeerName, this, 0))
{
}

PDrumMapTrackDevice::~PDrumMapTrackDevice()
{
    for (PPort* port : {static_cast<PPort*>(m_input), static_cast<PPort*>(m_trackInPeer),
                        static_cast<PPort*>(m_trackOutPeer)}) {
        (void)port->disconnectAll();
        port->releaseReference();
    }
}

MMidiTrack* PDrumMapTrackDevice::getTrack() const
{
    PPort* first = m_trackInPeer->getConnection(0);
    return first ? MMidiTrack::fromPortOwner(first->getOwner()) : nullptr;
}

bool PDrumMapTrackDevice::hasTrack()
{
    return getTrack() != nullptr;
}

bool PDrumMapTrackDevice::updateTrack()
{
    MMidiTrack* track = getTrack();
    if (!track)
        return false;
    track->refresh();
    return true;
}

void PDrumMapTrackDevice::attachTrack(MMidiTrack* track)
{
    if (!track)
        return;
    getDefaultOutput()->takeConnectionsFrom(track->getOutputPort());
    m_input->takeConnectionsFrom(track->getInputPort());
    (void)track->getOutputPort()->connect(m_trackOutPeer);
    (void)track->getInputPort()->connect(m_trackInPeer);
    if (PMidiChannel* channel = track->getChannel()) {
        channel->setOutputPort(getDefaultOutput());
        channel->setInputPort(m_input);
    }
}

void PDrumMapTrackDevice::detachTrack(MMidiTrack* track)
{
    if (!track)
        return;
    // Leave the peers first, so that a track port with nothing to take back is left unconnected.
    (void)track->getOutputPort()->disconnect(m_trackOutPeer);
    (void)track->getInputPort()->disconnect(m_trackInPeer);
    track->getOutputPort()->takeConnectionsFrom(getDefaultOutput());
    track->getInputPort()->takeConnectionsFrom(m_input);
    if (PMidiChannel* channel = track->getChannel()) {
        channel->setOutputPort(track->getOutputPort());
        channel->setInputPort(track->getInputPort());
    }
}

bool PDrumMapTrackDevice::setDefaultTarget(PPort* port)
{
    reconnect(getDefaultOutput(), port);
    return true;
}

bool PDrumMapTrackDevice::setInputSource(PPort* port)
{
    reconnect(m_input, port);
    return true;
}

const FString& PDrumMapTrackDevice::getDeviceName() const
{
    if (MMidiTrack* track = getTrack()) {
        if (PMidiChannel* channel = track->getChannel())
            return channel->PDeviceNode::getDeviceName();
    }
    return PDrumMapDevice::getDeviceName();
}

int32_t PDrumMapTrackDevice::notify(FMessage& message)
{
    if (message.hasName("SoloOn") || message.hasName("SoloOff") || message.hasName("SetFreezeLock")) {
        if (MMidiTrack* track = getTrack())
            (void)track->notify(message);
        return 1;
    }
    return PDrumMapDevice::notify(message);
}

void PDrumMapTrackDevice::receive(int32_t sourceKind, const PMidiEvent& event)
{
    if (sourceKind != 1 || !getDrumMap()) {
        PDrumMapDevice::receive(sourceKind, event);
        return;
    }
    // Recording: the played note becomes the number of the instrument that answers to it. The copy
    // stays on the stack, as in the base class.
    PMidiEvent copy(event);
    if (copy.isNote()) {
        const int32_t instrument = getDrumMap()->findInputNote(copy.getNote());
        if (instrument == PDrumMap::kNoInstrument)
            return;
        copy.setNote(instrument);
    }
    m_trackInPeer->send(copy);
}

namespace drummaptrackdevice_hooks {

PDeviceNode* attachNewDevice(MMidiTrack& track, PDrumMap& map)
{
    auto* device = new PDrumMapTrackDevice(&map, map.getName().getText());
    device->attachTrack(&track);
    return device;
}

void switchDeviceMap(PDeviceNode& device, PDrumMap& map)
{
    if (auto* drums = castTo<PDrumMapTrackDevice>(&device))
        drums->setDrumMap(&map);
}

void detachDevice(PDeviceNode& device, MMidiTrack& track)
{
    if (auto* drums = castTo<PDrumMapTrackDevice>(&device))
        drums->detachTrack(&track);
}

const MMidiTrack::DrumMapDeviceHooks g_hooks{&attachNewDevice, &switchDeviceMap, &detachDevice};
// Tracks bind their maps through devices wherever this library is linked.
const bool g_installed = [] {
    MMidiTrack::setDrumMapDeviceHooks(&g_hooks);
    return true;
}();

} // namespace drummaptrackdevice_hooks
