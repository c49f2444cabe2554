#include "midi/files/mmiditrack.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchivebase.h"
#include "foundation/archive/fobjectlist.h"
#include "foundation/archive/fpersistentclasses.h"
#include "foundation/message/fmessage.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/archive/fobjectarchive.h"
#include "foundation/stream/fmemorystream.h"
#include "foundation/stream/fstream.h"
#include "midi/channel/pmidichannel.h"
#include "midi/setup/pmidisetup.h"
#include "midi/events/midieventconversions.h"
#include "midi/events/mmidievent.h"
#include "midi/events/pmidievent.h"
#include "midi/files/pdrummap.h"
#include "midi/mididevicemanager.h"
#include "midi/pmididevice.h"
#include "midi/parts/mmidipart.h"
#include "midi/parts/mmiditrackevent.h"
#include "midi/events/mplayslice.h"
#include "midi/files/imiditrackplayer.h"
#include "midi/ports/pmidiinput.h"
#include "midi/ports/pmidioutput.h"
#include "project/maccessor.h"
#include "project/marchivemodes.h"
#include "project/mcontext.h"
#include "project/mdatanode.h"
#include "project/mroot.h"
#include "studio/devices/ipresetbank.h"
#include "studio/studio/psolomanager.h"
#include "transport/time/tgtransport.h"

CM_REGISTER_CLASS(MMidiTrackPortNode, 0)
CM_REGISTER_CLASS(MMidiTrack, 3)
CM_REGISTER_PERSISTENT(MMidiTrack)

using Orvantide::IPtr;

namespace miditrack_detail {
const MMidiTrack::DrumMapDeviceHooks* g_drumMapDeviceHooks = nullptr;

std::vector<MMidiTrack*>& trackList()
{
    static std::vector<MMidiTrack*> tracks;
    return tracks;
}

IPtr<MTrack> makeMidiTrackData(MRoot* root, const PConnDesc& output)
{
    auto track = IPtr<MMidiTrack>::adopt(new MMidiTrack);
    track->setRoot(root);
    track->setConnection(output);
    return IPtr<MTrack>(track);
}

// The new MIDI tracks of the track event are MIDI tracks once this library is linked.
const bool s_factoryInstalled = [] {
    if (!MMidiTrackEvent::getTrackDataFactory())
        MMidiTrackEvent::setTrackDataFactory(&makeMidiTrackData);
    return true;
}();

double clockNow()
{
    TGTransport* transport = TGTransport::instance();
    return transport ? transport->getClockTime() : 0.0;
}

// The last auditioned note of the program (pitch and channel), compared by every track.
struct LastAuditionedNote {
    int32_t pitch = -1;
    int32_t channel = -1;
};
LastAuditionedNote& lastAuditionedNote()
{
    static LastAuditionedNote note;
    return note;
}

double transportPosition()
{
    TGTransport* transport = TGTransport::instance();
    return transport ? transport->getPositionSeconds() : 0.0;
}

bool transportRuns()
{
    TGTransport* transport = TGTransport::instance();
    return transport && transport->getEngineState() == TGTransport::EngineState::kRunning;
}

std::atomic<MMidiTrack::RecordModeSource>& recordModeSource()
{
    static std::atomic<MMidiTrack::RecordModeSource> source{nullptr};
    return source;
}

} // namespace miditrack_detail

// ---- construction

MMidiTrack::MMidiTrack() : MMidiTrack(nullptr, nullptr) {}

MMidiTrack::MMidiTrack(const char* name, IMidiEventReceiver* recorder) : m_recorder(recorder)
{
    (void)name;
    makePorts(recorder);
    miditrack_detail::trackList().push_back(this);
}

MMidiTrack::MMidiTrack(const MMidiTrack& other)
    : MTrack(other), IRecord(), IMidiEventReceiver(), PSoloHandler(other), IMidiTrackData(), IPlayerClient(),
      m_recorder(other.m_recorder), m_inputKind(other.m_inputKind), m_inputDevice(other.m_inputDevice),
      m_inputChannelId(other.m_inputChannelId), m_inputPort(other.m_inputPort), m_soloFlags(other.m_soloFlags),
      m_stateFlags(other.m_stateFlags.load()), m_outputChannel(other.m_outputChannel), m_drumMap(other.m_drumMap),
      m_drumMapName(other.m_drumMapName), m_bank(other.m_bank), m_program(other.m_program),
      m_presetIndex(other.m_presetIndex), m_preset(other.m_preset), m_channelStates(other.m_channelStates)
{
    makePorts(other.m_recorder);
    miditrack_detail::trackList().push_back(this);
}

MMidiTrack::~MMidiTrack()
{
    if (IMidiTrackPlayer* player = IMidiTrackPlayer::current())
        player->removeTrack(this);
    std::erase(miditrack_detail::trackList(), this);
    if (m_drumMapDevice && miditrack_detail::g_drumMapDeviceHooks)
        miditrack_detail::g_drumMapDeviceHooks->detach(*m_drumMapDevice, *this);
    m_drumMapDevice = {};
    (void)setChannel(nullptr);
    for (PPort* port : {static_cast<PPort*>(m_output), static_cast<PPort*>(m_input)}) {
        (void)port->disconnectAll();
        port->releaseReference();
    }
    m_ports->forgetTrack();
}

void MMidiTrack::makePorts(IMidiEventReceiver* recorder)
{
    m_ports = IPtr<MMidiTrackPortNode>::adopt(new MMidiTrackPortNode(this, "MIDI Track"));
    m_output = new PMidiOutput(m_ports.get(), "MIDI Out");
    m_input = new PMidiInput(m_ports.get(), "MIDI In", recorder ? recorder : this, 0);
}

int32_t MMidiTrackPortNode::notify(FMessage& message)
{
    if (m_track && message.hasName("UpdateAudioChannelAssociation"))
        return m_track->notify(message);
    return PDeviceNode::notify(message);
}

MMidiTrack* MMidiTrack::fromPortOwner(PDeviceNode* owner)
{
    auto* node = castTo<MMidiTrackPortNode>(owner);
    return node ? node->getTrack() : nullptr;
}

const std::vector<MMidiTrack*>& MMidiTrack::allTracks()
{
    return miditrack_detail::trackList();
}

void MMidiTrack::setRecordModeSource(RecordModeSource source)
{
    miditrack_detail::recordModeSource().store(source);
}

int32_t MMidiTrack::getRecordMode()
{
    RecordModeSource source = miditrack_detail::recordModeSource().load();
    return source ? source() : 0;
}

bool MMidiTrack::setChannel(PDeviceNode* channel)
{
    auto* midi = castTo<PMidiChannel>(channel);
    if (channel && !midi)
        return MTrack::setChannel(channel);
    if (midi == m_engineChannel)
        return true;
    if (midi) {
        midi->addReference();
        midi->setOutputPort(m_output);
        midi->setInputPort(m_input);
    }
    if (m_engineChannel) {
        watchChannelValues(m_engineChannel, false);
        m_engineChannel->releaseReference();
    }
    m_engineChannel = midi;
    if (midi)
        watchChannelValues(midi, true);
    applyMonitor(midi ? midi->getMonitorValue().getValue() : 0);
    m_recordEnabled.store(midi && midi->getRecordEnableValue().getValue() != 0);
    return true;
}

void MMidiTrack::watchChannelValues(PMidiChannel* channel, bool watch)
{
    for (UIntValue* value : {&channel->getMonitorValue(), &channel->getRecordEnableValue()}) {
        if (watch)
            value->addDependent(this);
        else
            value->removeDependent(this);
    }
}

void MMidiTrack::update(CmObject* sender, int32_t message)
{
    if (m_engineChannel && sender == &m_engineChannel->getMonitorValue()) {
        applyMonitor(m_engineChannel->getMonitorValue().getValue());
        return;
    }
    if (m_engineChannel && sender == &m_engineChannel->getRecordEnableValue()) {
        m_recordEnabled.store(m_engineChannel->getRecordEnableValue().getValue() != 0);
        return;
    }
    MTrack::update(sender, message);
}

void MMidiTrack::setMonitoring(bool on)
{
    if (m_engineChannel)
        m_engineChannel->getMonitorValue().setValue(on ? 1 : 0);
}

void MMidiTrack::setRecordEnabled(bool on)
{
    if (m_engineChannel)
        m_engineChannel->getRecordEnableValue().setValue(on ? 1 : 0);
}

void MMidiTrack::setStateFlag(int16_t flag, bool on)
{
    int16_t was = m_stateFlags.load();
    while (!m_stateFlags.compare_exchange_weak(was, static_cast<int16_t>(on ? (was | flag) : (was & ~flag)))) {
    }
}

// ---- settings

void MMidiTrack::sendNow(PMidiEvent& event)
{
    event.setTime(-1.0);
    event.setSender(this);
    m_output->sendEvent(&event);
}

bool MMidiTrack::recallDevicePreset()
{
    PPort* target = m_output->getConnection(0);
    PDeviceNode* device = target ? target->getOwner() : nullptr;
    IPresetBank* bank = device && device->getPresetBankCount() > 0 ? device->getPresetBank(0) : nullptr;
    if (!bank)
        return false;
    // The device chooses its own patch: its preset, never a bank select or program change.
    const int32_t current = bank->getCurrentIndex(*device);
    if (m_preset && m_presetIndex >= 0 && m_presetIndex == current) {
        // The track's own (possibly edited) state of the chosen preset is what the device plays.
        if (auto* snapshot = castTo<FAttributes>(m_preset.get()); snapshot && device->beforePresetRecall(current, snapshot, bank)) {
            (void)device->readSnapshot(*snapshot);
            (void)device->afterPresetRecall(current, snapshot, bank);
        }
        return true;
    }
    m_preset = {};
    const int32_t index = m_presetIndex >= 0 ? m_presetIndex : current;
    if (index >= 0 && index < bank->countPresets())
        (void)bank->applyPreset(index, *device);
    return true;
}

void MMidiTrack::sendBankProgram()
{
    if (recallDevicePreset())
        return;
    const int32_t channel = m_outputChannel >= 0 ? m_outputChannel : 0;
    // MSB first: a receiver that clears the LSB when the MSB arrives keeps the bank intact.
    if (m_bank >= 0) {
        auto msb = IPtr<PMidiEvent>::adopt(new PMidiEvent(PMidiEvent::kController, channel, 0, (m_bank >> 7) & 0x7F));
        sendNow(*msb);
        auto lsb = IPtr<PMidiEvent>::adopt(new PMidiEvent(PMidiEvent::kController, channel, 32, m_bank & 0x7F));
        sendNow(*lsb);
    }
    if (m_program >= 0) {
        auto program = IPtr<PMidiEvent>::adopt(new PMidiEvent(PMidiEvent::kProgramChange, channel, m_program & 0x7F, 0));
        sendNow(*program);
    }
}

void MMidiTrack::setMidiChannel(int32_t channel)
{
    channel = std::clamp(channel, -1, 15);
    if (channel == m_outputChannel)
        return;
    m_outputChannel = channel;
    changed(1);
}

void MMidiTrack::chooseOutputChannel()
{
    const std::vector<MMidiTrack*>& tracks = allTracks();
    auto self = std::find(tracks.begin(), tracks.end(), this);
    if (self != tracks.begin() && self != tracks.end()) {
        const int32_t before = (*(self - 1))->getOutputChannel();
        m_outputChannel = (std::max(before, -1) + 1) % 16;
    } else {
        m_outputChannel = static_cast<int32_t>(tracks.size() - 1) % 16;
    }
    changed(1);
}

void MMidiTrack::setBank(int32_t bank)
{
    m_bank = bank < 0 ? -1 : bank;
    if (isConnected())
        sendBankProgram();
    changed(1);
}

void MMidiTrack::setProgram(int32_t program)
{
    m_program = program < 0 ? -1 : program;
    if (isConnected())
        sendBankProgram();
    changed(1);
}

void MMidiTrack::applyMonitor(int32_t state)
{
    // Nothing is queued for recording until recording comes, so switching off drains nothing.
    setStateFlag(kMonitor, state != 0);
}

bool MMidiTrack::outputReaches(CmObject* device) const
{
    if (!device)
        return false;
    for (int32_t i = 0; i < m_output->getConnectionCount(); ++i) {
        PPort* port = m_output->getConnection(i);
        if (port && (port == device || port->getOwner() == device))
            return true;
    }
    return false;
}

void MMidiTrack::setDrumMapDeviceHooks(const DrumMapDeviceHooks* hooks)
{
    miditrack_detail::g_drumMapDeviceHooks = hooks;
}

void MMidiTrack::bindDrumMap(PDrumMap* map)
{
    if (!map) {
        unbindDrumMap();
        return;
    }
    if (map != m_drumMap.get()) {
        {
            // The player reads the map's mutes under the play lock.
            FScopedLock play(&queueLock());
            m_drumMap = IPtr<PDrumMap>::share(map);
        }
        if (const DrumMapDeviceHooks* hooks = miditrack_detail::g_drumMapDeviceHooks) {
            if (m_drumMapDevice)
                hooks->switchMap(*m_drumMapDevice, *map);
            else
                m_drumMapDevice = IPtr<PDeviceNode>::adopt(hooks->attach(*this, *map));
        }
        m_drumMapName = map->getName().getText();
        setStateFlag(kDrumMapUnbound, false);
    }
    changed(1);
}

void MMidiTrack::unbindDrumMap()
{
    {
        FScopedLock play(&queueLock());
        m_drumMap = {};
    }
    if (m_drumMapDevice) {
        if (const DrumMapDeviceHooks* hooks = miditrack_detail::g_drumMapDeviceHooks)
            hooks->detach(*m_drumMapDevice, *this);
        m_drumMapDevice = {};
    }
    if ((getStateFlags() & kDrumMapUnbound) == 0)
        m_drumMapName = "";
    changed(1);
}

void MMidiTrack::bindStoredDrumMap()
{
    if (m_drumMapName.isEmpty() || m_drumMap)
        return;
    PDrumMap* found = nullptr;
    if (MRoot* root = getRoot())
        if (const FIntIDAttributeList* list = root->getAttributes())
            if (auto* maps = castTo<FObjectList>(list->getObject(kDrumMapsKey)))
                for (int32_t i = 0; i < maps->getCount() && !found; ++i)
                    if (auto* map = castTo<PDrumMap>(maps->at(i)); map && map->getName() == m_drumMapName.getText())
                        found = map;
    setStateFlag(kDrumMapUnbound, false);
    if (found)
        bindDrumMap(found);
    else
        m_drumMapName = "";
}

// ---- MTrack

void MMidiTrack::setOutputPort(PPort* port)
{
    {
        // Not while the player renders into the port.
        IMidiTrackPlayer* player = IMidiTrackPlayer::current();
        const bool listed = player && player->hasTrack(this);
        if (listed)
            player->removeTrack(this);
        (void)m_output->dropEventsFrom(this);
        (void)m_output->disconnectAll();
        if (port)
            (void)m_output->connect(port);
        if (listed)
            player->addTrack(this);
    }
    if (port && getConnection().getKind() == kPort)
        MMidiTrackEvent::setDefaultMidiOutput(port);
    changed(1);
}

void MMidiTrack::setInputPort(PPort* port)
{
    FScopedLock input(&m_receiversLock);
    (void)m_input->disconnectAll();
    if (port)
        (void)port->connect(m_input);
    changed(1);
}

bool MMidiTrack::connect()
{
    const bool result = MTrack::connect();
    PSoloManager::instance().registerChannel(this);
    if (IMidiTrackPlayer* player = IMidiTrackPlayer::current())
        player->addTrack(this);
    setStateFlag(kTransportRuns, miditrack_detail::transportRuns());
    bindStoredDrumMap();
    {
        FScopedLock play(&queueLock());
        m_channelStates.resetAll();
    }
    sendBankProgram();
    return result;
}

bool MMidiTrack::disconnect()
{
    PSoloManager::instance().unregisterChannel(this);
    if (IMidiTrackPlayer* player = IMidiTrackPlayer::current())
        player->removeTrack(this);
    IPtr<PDrumMap> map;
    {
        FScopedLock play(&queueLock());
        m_outputQueue.clear();
        map = std::move(m_drumMap);
        m_drumMap = {};
    }
    clearQueue();
    (void)m_output->dropEventsFrom(this);
    if (map)
        setStateFlag(kDrumMapUnbound, true);
    return MTrack::disconnect();
}

bool MMidiTrack::copySettingsFrom(MTrack* other)
{
    auto* track = dynamic_cast<MMidiTrack*>(other);
    if (!track || track == this)
        return false;
    m_inputKind = track->m_inputKind;
    m_inputDevice = track->m_inputDevice;
    m_inputChannelId = track->m_inputChannelId;
    m_inputPort = track->m_inputPort;
    m_bank = track->m_bank;
    m_program = track->m_program;
    m_drumMapName = track->m_drumMapName;
    if (track->m_drumMap)
        setStateFlag(kDrumMapUnbound, true);
    return false;
}

int32_t MMidiTrack::notify(FMessage& message)
{
    if (message.hasName("Idle")) {
        const double now = miditrack_detail::clockNow();
        if (m_auditionOffPending && now - m_lastAudition > kAuditionRelease)
            endAuditionNote();
        TGTransport* transport = TGTransport::instance();
        advanceActivity(transport ? transport->getEternalTime() : now);
        return 1;
    }
    if (message.hasName("Trigger Output Events")) {
        startOutput();
        return 1;
    }
    if (message.hasName("SoloCount")) {
        if (isSoloed())
            message.setInt64Arg("Count", message.getInt64Arg("Count") + 1);
        return 1;
    }
    if (message.hasName("SoloOn") || message.hasName("SoloOff")) {
        PSoloManager& solo = PSoloManager::instance();
        if (solo.isRegistered(this))
            (void)solo.setSolo(this, message.hasName("SoloOn"));
        else
            setSoloBit(message.hasName("SoloOn"));
        changed(1);
        return 1;
    }
    if (message.hasName("UpdateAudioChannelAssociation")) {
        changed(1);
        return 1;
    }
    if (message.hasName("SetFreezeLock")) {
        if (m_engineChannel)
            m_engineChannel->setFreezeLock(message.getInt64Arg("State") != 0);
        return 1;
    }
    return MTrack::notify(message);
}

// ---- stored forms

bool MMidiTrack::storeAttributes(FAttributes& attributes)
{
    if (!MTrack::storeAttributes(attributes))
        return false;
    const uint32_t mode = MArchiveModes::getFlags();
    if ((mode & kModeWithoutInput) == 0) {
        (void)attributes.setInt64("Input Type", m_inputKind);
        (void)attributes.setText("Input Device Name", m_inputDevice.getText());
        (void)attributes.setInt64("Input Channel ID", m_inputChannelId);
        (void)attributes.setText("Input Port Name", m_inputPort.getText());
        (void)attributes.setInt64("Solo Flags", m_soloFlags & ~0x2);
        if (!m_drumMapName.isEmpty())
            (void)attributes.setText("DrummapName", m_drumMapName.getText());
    }
    if ((mode & kModeWithoutChannel) == 0)
        (void)attributes.setInt64("Midi Channel", m_outputChannel);
    if ((mode & kModeWithoutPatch) == 0) {
        // -1 (none) is the default a missing key reads as.
        if (m_bank >= 0)
            (void)attributes.setInt64("Bank", m_bank);
        if (m_program >= 0)
            (void)attributes.setInt64("Patch", m_program);
        if (m_presetIndex >= 0)
            (void)attributes.setInt64("PresetIndex", m_presetIndex);
        if (m_preset && !attributes.storeObject("PresetObject", m_preset.get()))
            return false;
    }
    // The engine channel's own keys join the track's.
    if ((mode & kModeWithoutEngineChannel) == 0 && m_engineChannel && !m_engineChannel->storeAttributes(attributes))
        return false;
    return true;
}

bool MMidiTrack::restoreEngineChannel(FAttributes& attributes)
{
    if (const void* bytes = attributes.getBinaryPointer("OutputChannelData")) {
        const int32_t size = attributes.getBinarySize("OutputChannelData");
        FMemoryStream stream;
        if (size <= 0 || stream.write(bytes, size) != size)
            return false;
        (void)stream.seek(0, FEndianStream::kSeekSet);
        FObjectArchive archive(&stream, false);
        IPtr<CmObject> object = archive.readObject(nullptr, false);
        auto* channel = castTo<PMidiChannel>(object.get());
        if (!channel || archive.getError() != FObjectArchiveBase::kNoError)
            return false;
        return setChannel(channel);
    }
    if (!attributes.contains("DeviceNode Name"))
        return true;
    IPtr<PMidiChannel> channel = IPtr<PMidiChannel>::share(m_engineChannel);
    if (!channel)
        channel = IPtr<PMidiChannel>::adopt(new PMidiChannel);
    if (!channel->restoreAttributes(attributes))
        return false;
    return setChannel(channel.get());
}

bool MMidiTrack::restoreAttributes(FAttributes& attributes)
{
    const bool linkRead = MTrack::restoreAttributes(attributes);
    const uint32_t mode = MArchiveModes::getFlags();
    if ((mode & kModeWithoutInput) == 0) {
        int32_t kind = kInputPortKind;
        if (attributes.getInt32("Input Type", kind))
            m_inputKind = static_cast<int16_t>(kind == 2 ? kInputPortKind : kind);
        if (const char* text = attributes.getText("Input Device Name"))
            m_inputDevice = text;
        int32_t id = 0;
        if (attributes.getInt32("Input Channel ID", id))
            m_inputChannelId = static_cast<int16_t>(id);
        if (const char* text = attributes.getText("Input Port Name"))
            m_inputPort = text;
        int32_t solo = 0;
        if (attributes.getInt32("Solo Flags", solo))
            m_soloFlags = solo;
        if (const char* name = attributes.getText("DrummapName"); name && *name) {
            m_drumMapName = name;
            setStateFlag(kDrumMapUnbound, true);
        }
    }
    int32_t channel = 0;
    if (attributes.getInt32("Midi Channel", channel))
        m_outputChannel = std::clamp(channel, -1, 15);
    else if ((mode & kModeWithoutInput) != 0 && !isConnected())
        chooseOutputChannel();
    if ((mode & kModeWithoutPatch) == 0) {
        int32_t value = -1;
        m_bank = attributes.getInt32("Bank", value) ? value : -1;
        value = -1;
        m_program = attributes.getInt32("Patch", value) ? value : -1;
        value = -1;
        m_presetIndex = attributes.getInt32("PresetIndex", value) ? value : -1;
        if (IPtr<CmObject> preset = attributes.getObject("PresetObject"))
            m_preset = preset;
    }
    const bool channelRead = restoreEngineChannel(attributes);
    return linkRead && channelRead;
}

bool MMidiTrack::writeObject(FObjectArchiveBase& archive)
{
    if (!MTrack::writeObject(archive))
        return false;
    FStream* stream = archive.getStream();
    const bool named = !m_drumMapName.isEmpty();
    const bool ok = stream && stream->writeInt16(m_inputKind) && stream->writeStringWithLength(m_inputDevice.getText()) &&
                    stream->writeInt16(m_inputChannelId) && stream->writeStringWithLength(m_inputPort.getText()) &&
                    stream->writeInt32(m_outputChannel) && stream->writeInt32(m_soloFlags & ~0x2) &&
                    stream->writeInt32(0) && archive.writeObject(m_engineChannel) && stream->writeInt8(named ? 1 : 0) &&
                    (!named || stream->writeStringWithLength(m_drumMapName.getText()));
    if (!ok)
        archive.setError(FObjectArchiveBase::kStreamError);
    return ok;
}

bool MMidiTrack::readObject(FObjectArchiveBase& archive)
{
    if (!MTrack::readObject(archive))
        return false;
    FStream* stream = archive.getStream();
    const int16_t version = archive.getVersion();
    const int16_t classVersion = archive.getClassVersion(kClassName);
    auto fail = [&archive] {
        archive.setError(FObjectArchiveBase::kStreamError);
        return false;
    };
    int16_t kind = 0, channelId = 0;
    int32_t outputChannel = 0;
    if (!stream || !stream->readInt16(kind))
        return fail();
    auto device = stream->readStringWithLength();
    if (!stream->readInt16(channelId))
        return fail();
    auto port = stream->readStringWithLength();
    if (!stream->readInt32(outputChannel))
        return fail();
    int32_t solo = 0, spare = 0;
    if (version > 0 && (!stream->readInt32(solo) || !stream->readInt32(spare)))
        return fail();
    if (version > 1) {
        IPtr<CmObject> channel = archive.readObject(nullptr);
        if (archive.getError() != FObjectArchiveBase::kNoError)
            return false;
        if (auto* midi = castTo<PMidiChannel>(channel.get()))
            (void)setChannel(midi);
    }
    FString drumMapName;
    if (classVersion > 2) {
        uint8_t named = 0;
        if (!stream->readUInt8(named))
            return fail();
        if (named) {
            auto name = stream->readStringWithLength();
            if (!name)
                return fail();
            drumMapName = name.get();
        }
    }
    m_inputKind = static_cast<int16_t>(kind == 2 ? kInputPortKind : kind);
    m_inputDevice = device ? device.get() : "";
    m_inputChannelId = channelId;
    m_inputPort = port ? port.get() : "";
    m_outputChannel = std::clamp(outputChannel, -1, 15);
    m_soloFlags = solo;
    if (!drumMapName.isEmpty()) {
        m_drumMapName = drumMapName;
        setStateFlag(kDrumMapUnbound, true);
    }
    return true;
}

// ---- output

void MMidiTrack::queuePlaybackEvent(PMidiEvent* event)
{
    if (!event)
        return;
    if (!event->isSystem() && m_outputChannel >= 0)
        event->setChannel(m_outputChannel);
    FScopedLock play(&queueLock());
    if (event->getSliceMode() == 1 && !event->isNote()) {
        // A chase restores state; it does not replay the history.
        if (auto* sysex = castTo<PSysexEvent>(event)) {
            if (sysex->getByteCount() <= 32)
                m_outputQueue.push_back(IPtr<PMidiEvent>::share(event));
        } else {
            (void)m_channelStates.record(*event, 0);
        }
        return;
    }
    if (isMutedBySolo() || isDroppedFromPlayback(*event))
        return;
    if ((getStateFlags() & kTransportRuns) != 0) {
        event->setSender(this);
        (void)m_channelStates.record(*event, 0);
    }
    (void)queueEvent(event);
}

bool MMidiTrack::isDroppedFromPlayback(const PMidiEvent& event) const
{
    if (event.isNote() && m_drumMap)
        if (const PDrumInstrument* instrument = m_drumMap->getInstrument(event.getNote()); instrument && instrument->isMuted())
            return true;
    if (!isRecordEnabled() || getRecordMode() != kRecordModeReplace)
        return false;
    TGTransport* transport = TGTransport::instance();
    if (!transport || transport->isRecording() || !transport->isPunchIn())
        return false;
    // What the take is about to replace is not heard before it: from the punch-in up to the
    // punch-out (when there is one).
    const double time = event.getTime();
    const double punchIn = transport->getPunchInPosition().getSeconds();
    const double punchOut = transport->getPunchOutPosition().getSeconds();
    return punchIn <= time && (!transport->isPunchOut() || time < punchOut);
}

void MMidiTrack::flushPlayQueue(const MPlaySlice& slice)
{
    std::vector<IPtr<PMidiEvent>> due;
    {
        FScopedLock play(&queueLock());
        MEventQueueAccessor queue = accessQueue();
        while (PEvent* event = queue.next())
            if (auto* midi = castTo<PMidiEvent>(event))
                due.push_back(IPtr<PMidiEvent>::share(midi));
        clearQueue();
    }
    if (isMutedBySolo())
        return;
    for (const auto& event : due) {
        // Stamped in the transport's eternal time, so the two passes of a cycle stay apart.
        event->setTime(event->getTime() + slice.offset);
        if (!event->getSender())
            event->setSender(this);
        m_output->sendEvent(event.get());
    }
    FScopedLock play(&queueLock());
    m_activityQueue.insert(m_activityQueue.end(), due.begin(), due.end());
}

void MMidiTrack::playRange(const MPlaySlice& slice)
{
    if (slice.mode == 1)
        chaseOutput(slice.end);
}

void MMidiTrack::chaseControllerValues(double endTime, MContext& context)
{
    FScopedLock play(&queueLock());
    m_channelStates.resetAll();
    MDataNode* node = context.getNode();
    IPtr<MAccessor> parts = node ? node->newAccessor(MLockMode::kRead) : IPtr<MAccessor>();
    if (!parts)
        return;
    while (MEvent* event = parts->next()) {
        auto* part = dynamic_cast<MMidiPartEvent*>(event);
        if (!part || !part->isAudible())
            continue;
        if (context.getEventStartSeconds(part) >= endTime)
            break;
        part->emitControllerValues(m_channelStates);
    }
}

void MMidiTrack::queueChase(double time)
{
    FScopedLock play(&queueLock());
    MidiChannelStates::PortEvents chase;
    m_channelStates.emitChase(chase, time);
    for (auto& event : chase)
        m_outputQueue.push_back(std::move(event));
}

void MMidiTrack::chaseOutput(double chasePosition)
{
    (void)chasePosition;
    std::vector<IPtr<PMidiEvent>> queued;
    {
        FScopedLock play(&queueLock());
        queued.swap(m_outputQueue);
        if (isMutedBySolo())
            return;
        m_channelStates.resetAll();
    }
    const PMidiSetup& setup = PMidiSetup::instance();
    for (const auto& event : queued) {
        if (setup.isFiltered(PMidiSetup::Filter::kMidi, event->getStatus()))
            continue;
        if (event->getStatus() == PMidiEvent::kController && event->getData1() == 64 && event->getData2() > 0) {
            // The pedal goes down just before the notes it holds.
            event->setTime(event->getTime() - 0.0001);
            event->setSender(this);
            (void)queueEvent(event.get());
            continue;
        }
        event->setFlags(static_cast<uint16_t>(event->getFlags() | kFlagChased));
        sendNow(*event);
        FScopedLock play(&queueLock());
        (void)m_channelStates.record(*event, 0);
    }
}

void MMidiTrack::sendReset(double time)
{
    std::vector<IPtr<PMidiEvent>> queued;
    {
        FScopedLock play(&queueLock());
        m_channelStates.emitReset(m_outputQueue, time);
        queued.swap(m_outputQueue);
    }
    for (const auto& event : queued) {
        event->setFlags(static_cast<uint16_t>(event->getFlags() | kFlagReset));
        sendNow(*event);
    }
}

void MMidiTrack::requeueOutput(double time)
{
    std::vector<IPtr<PMidiEvent>> queued;
    {
        FScopedLock play(&queueLock());
        queued.swap(m_outputQueue);
    }
    for (const auto& event : queued) {
        event->setTime(time);
        queuePlaybackEvent(event.get());
    }
}

void MMidiTrack::startOutput()
{
    FScopedLock play(&queueLock());
    setStateFlag(kTransportRuns, true);
}

void MMidiTrack::broadcastToMidiDevices(FMessage& message)
{
    if (Midi::Device::Manager* manager = Midi::Device::Manager::instance())
        (void)manager->notifyAll(message);
}

void MMidiTrack::sendResetMidi()
{
    auto message = IPtr<FMessage>::adopt(new FMessage("Reset MIDI"));
    if (m_outputChannel >= 0)
        message->setInt64Arg("Channel", m_outputChannel + 1);
    // The receivers of the out port are reset the way the engine channel resets its own.
    (void)handleResetMidi(*message, *m_output);
}

void MMidiTrack::clearActivity()
{
    {
        FScopedLock play(&queueLock());
        m_activity.store(0);
        m_activityHold = -1.0;
        m_activityQueue.clear();
        setStateFlag(kTransportRuns, false);
    }
    sendReset(miditrack_detail::clockNow());
    if (m_engineChannel)
        m_engineChannel->stop();
    (void)m_output->dropEventsFrom(this);
    clearQueue();
}

void MMidiTrack::resetOutput()
{
    clearActivity();
    setStateFlag(kTransportRuns, miditrack_detail::transportRuns());
}

void MMidiTrack::dropQueuedOutput()
{
    TGTransport* transport = TGTransport::instance();
    if (!isRecordEnabled() || getRecordMode() != kRecordModeReplace || (transport && transport->isRecording()))
        return;
    sendReset(miditrack_detail::clockNow());
    (void)m_output->dropEventsFrom(this);
    clearQueue();
}

double MMidiTrack::getPlayPosition() const
{
    IMidiTrackPlayer* player = IMidiTrackPlayer::current();
    return player ? player->playingProjectTime() : 0.0;
}

int32_t MMidiTrack::countOutputQueue()
{
    FScopedLock play(&queueLock());
    return static_cast<int32_t>(m_outputQueue.size());
}

void MMidiTrack::stopPlayback()
{
    clearActivity();
    sendReset(-1.0);
}

void MMidiTrack::locateBegins()
{
    (void)m_output->dropEventsFrom(this);
    clearQueue();
}

void MMidiTrack::flush()
{
    (void)m_output->dropEventsFrom(this);
    clearQueue();
}

void MMidiTrack::receive(int32_t sourceKind, const PMidiEvent& event)
{
    if (m_receiversLock.tryLock()) {
        for (IMidiEventReceiver* receiver : m_receivers)
            receiver->receive(sourceKind, event);
        m_receiversLock.unlock();
    }
    if (isMonitoring() || isRecordEnabled() || (event.getFlags() & kFlagByTrack) != 0)
        echoThru(event);
    // Nothing records yet, so only a recorder given at construction hears the input.
    if (m_recorder)
        m_recorder->receive(sourceKind, event);
}

void MMidiTrack::echoThru(const PMidiEvent& event)
{
    const PMidiSetup& setup = PMidiSetup::instance();
    if (!setup.isSet(PMidiSetup::kThruActive) || setup.isFiltered(PMidiSetup::Filter::kThru, event.getStatus()))
        return;
    IPtr<PMidiEvent> copy = event.cloneEvent();
    if (!copy)
        return;
    copy->setFlags(static_cast<uint16_t>(copy->getFlags() | kFlagThru));
    if (!copy->isSystem() && m_outputChannel >= 0)
        copy->setChannel(m_outputChannel);
    copy->setSender(this);
    const bool keepsTime = (copy->getFlags() & kFlagKeepLength) != 0 || (copy->isNote() && copy->getLength() > 0.0);
    if (!keepsTime)
        copy->setTime(-1.0);
    m_output->sendEvent(copy.get());
    if (copy->getStatus() < PMidiEvent::kSysex) {
        m_activity.store(copy->isNote() ? copy->getData2() : 64);
        FScopedLock play(&queueLock());
        m_activityHold = std::max(m_activityHold, miditrack_detail::clockNow() + 0.1);
    }
}

bool MMidiTrack::applyMute(bool on)
{
    setMuteBit(on);
    if (on) {
        clearActivity();
        FMessage message("Reset MIDI");
        (void)handleResetMidi(message, *m_output);
    } else {
        setStateFlag(kTransportRuns, miditrack_detail::transportRuns());
    }
    changed(1);
    return on;
}

void MMidiTrack::addReceiver(IMidiEventReceiver* receiver)
{
    FScopedLock guard(&m_receiversLock);
    if (receiver && std::find(m_receivers.begin(), m_receivers.end(), receiver) == m_receivers.end())
        m_receivers.push_back(receiver);
}

void MMidiTrack::removeReceiver(IMidiEventReceiver* receiver)
{
    FScopedLock guard(&m_receiversLock);
    std::erase(m_receivers, receiver);
}

// ---- activity meter

void MMidiTrack::advanceActivity(double now)
{
    FScopedLock play(&queueLock());
    int32_t meter = m_activity.load();
    auto due = m_activityQueue.begin();
    for (; due != m_activityQueue.end() && (*due)->getTime() < now; ++due) {
        const PMidiEvent& event = **due;
        const bool valued = event.getStatus() == PMidiEvent::kNoteOn || event.getStatus() == PMidiEvent::kController;
        meter = valued ? event.getData2() : 100;
        m_activityHold = std::max(m_activityHold, event.getTime() + event.getLength());
    }
    const bool metered = due != m_activityQueue.begin();
    m_activityQueue.erase(m_activityQueue.begin(), due);
    if (!metered) {
        if (m_activityHold > 0.0 && m_activityHold < now) {
            meter = std::max(meter - 2, 0);
            if (meter == 0)
                m_activityHold = -1.0;
        } else if (meter > 0) {
            --meter;
        }
    }
    m_activity.store(meter);
}

// ---- audition

void MMidiTrack::sendAudition(PMidiEvent& event, double delay)
{
    if (!event.isSystem() && m_outputChannel >= 0)
        event.setChannel(m_outputChannel);
    event.setSender(this);
    uint16_t flags = static_cast<uint16_t>(event.getFlags() | kFlagByTrack);
    if (miditrack_detail::transportRuns()) {
        // Project-timed while playing; the port queue sorts it among the played events.
        event.setTime(miditrack_detail::transportPosition() + delay);
        flags |= kFlagProjectTime;
    } else {
        event.setTime(miditrack_detail::clockNow() + delay);
        flags |= kFlagReset;
    }
    event.setFlags(flags);
    m_output->sendEvent(&event);
}

void MMidiTrack::endAuditionNote()
{
    if (!m_auditionOffPending)
        return;
    m_auditionOffPending = false;
    auto off = IPtr<PMidiEvent>::adopt(new PMidiEvent(PMidiEvent::kNoteOn, 0, m_pendingAuditionPitch, 0));
    sendAudition(*off, -0.001);
}

void MMidiTrack::auditionEvent(MEvent* event, MPlayContext* context, bool immediate)
{
    auto* midi = dynamic_cast<MMidiEvent*>(event);
    if (!midi)
        return;
    IMidiTrackPlayer* player = IMidiTrackPlayer::current();
    IPtr<PMidiEvent> port = context && player ? player->toPortEvent(*context, event) : midiEventToPortEvent(*midi);
    if (!port)
        return;
    const double now = miditrack_detail::clockNow();
    const bool note = port->isNote();
    const bool noteOff = port->getStatus() == PMidiEvent::kNoteOff || (note && port->getData2() == 0);
    miditrack_detail::LastAuditionedNote& last = miditrack_detail::lastAuditionedNote();
    if (note && last.pitch == midi->getData1() && last.channel == midi->getChannel()) {
        const bool recent = now - m_lastAudition < kAuditionRepeat;
        if (!noteOff && recent)
            return;
        if (noteOff && m_auditionOffPending)
            return;
        if (noteOff && recent) {
            m_pendingAuditionPitch = port->getNote();
            m_pendingAuditionVelocity = port->getData2();
            m_auditionOffPending = true;
            return;
        }
    }
    const int32_t pendingPitch = m_auditionOffPending ? m_pendingAuditionPitch : -1;
    endAuditionNote();
    if (immediate) {
        port->setLength(0.0);
        port->setFlags(static_cast<uint16_t>(port->getFlags() | kFlagImmediate));
    }
    sendAudition(*port, port->getNote() == pendingPitch && note ? 0.01 : 0.0);
    if (note && !noteOff) {
        last.pitch = midi->getData1();
        last.channel = midi->getChannel();
        m_lastAudition = now;
    }
}

bool MMidiTrack::auditionRange(MPlayContext& context, MEvent* part, double start, double end, bool reverse, double speed,
                               bool reset)
{
    if (!part || !part->getNode() || speed <= 0.0)
        return false;
    if (reset) {
        (void)m_output->dropEventsFrom(this);
        FMessage message("Reset MIDI");
        message.setInt64Arg("Reduced", 1);
        (void)handleResetMidi(message, *m_output);
    }
    const double low = std::min(start, end);
    const double high = std::max(start, end);
    if (context.getEventEndSeconds(part) < low || context.getEventStartSeconds(part) > high)
        return false;
    MPlayContext inner(context, part);
    std::vector<MEvent*> events;
    IPtr<MAccessor> walk = part->getNode()->newAccessor(MLockMode::kRead);
    if (!walk)
        return false;
    while (MEvent* event = walk->next()) {
        const double at = inner.getEventStartSeconds(event);
        if (at >= low && at < high)
            events.push_back(event);
    }
    if (reverse)
        std::reverse(events.begin(), events.end());
    IMidiTrackPlayer* player = IMidiTrackPlayer::current();
    for (MEvent* event : events) {
        auto* midi = dynamic_cast<MMidiEvent*>(event);
        if (!midi)
            continue;
        IPtr<PMidiEvent> port = player ? player->toPortEvent(inner, event) : midiEventToPortEvent(*midi);
        if (!port)
            continue;
        const double distance = std::fabs(inner.getEventStartSeconds(event) - start);
        port->setLength(port->getLength() / speed);
        sendAudition(*port, 0.2 + distance / speed);
    }
    return true;
}
