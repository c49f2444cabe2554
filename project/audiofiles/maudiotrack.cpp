#include "project/audiofiles/maudiotrack.h"

#include <atomic>
#include <vector>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchivebase.h"
#include "foundation/archive/fpersistentclasses.h"
#include "foundation/message/fmessage.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cminterfaces.h"
#include "foundation/stream/fstream.h"
#include "project/audiofiles/maudiotrackcollector.h"
#include "project/marchivemodes.h"
#include "project/mmixerinterfaces.h"
#include "project/mroot.h"
#include "studio/devices/pdevicenode.h"
#include "studio/devices/pevent.h"
#include "studio/ports/aspeakerarrangement.h"
#include "transport/time/ttime.h"
#include "transport/time/ttimedomain.h"

using Orvantide::IPtr;

CM_REGISTER_CLASS(MAudioTrack, 0)
CM_REGISTER_PERSISTENT(MAudioTrack)

const Orvantide::TUID IAudioPlaylist::iid = {0xAE, 0x44, 0xB6, 0x77, 0x2B, 0x36, 0x19, 0x4A,
                                             0x8C, 0x9D, 0x31, 0x64, 0x15, 0x2E, 0x96, 0x8F};

namespace {

std::atomic<MAudioTrack::SoloRosterHook> s_audioTrackSoloRoster{nullptr};

// Stored bit -> state bit.
constexpr struct {
    uint16_t stored;
    uint32_t state;
} kAudioTrackSoloBits[] = {
    {0x02, PSoloHandler::kMuteSaved},
    {0x04, PSoloHandler::kSoloed},
    {0x08, PSoloHandler::kMuteSavedSecond},
    {0x10, PSoloHandler::kSoloDefeat},
};

void setAudioTrackSoloState(PSoloHandler& handler, uint32_t state)
{
    handler.setSoloBit((state & PSoloHandler::kSoloed) != 0);
    handler.setMuteSavedBit((state & PSoloHandler::kMuteSaved) != 0);
    handler.setSoloDefeatBit((state & PSoloHandler::kSoloDefeat) != 0);
    // The second saved mute has no setter of its own: it copies the mute bit.
    handler.setMuteBit((state & PSoloHandler::kMuteSavedSecond) != 0);
    handler.saveMuteSecond();
    handler.setMuteBit((state & PSoloHandler::kMuted) != 0);
}

} // namespace

MAudioTrack::MAudioTrack() = default;

MAudioTrack::MAudioTrack(MRoot* root, const PConnDesc& connection) : MTrack(root, connection) {}

MAudioTrack::MAudioTrack(const MAudioTrack& other) : MTrack(other), PSoloHandler(other), IAudioPlaylist() {}

MAudioTrack::~MAudioTrack()
{
    if (SoloRosterHook hook = s_audioTrackSoloRoster.load())
        hook(this, false);
}

void MAudioTrack::setSoloRosterHook(SoloRosterHook hook)
{
    s_audioTrackSoloRoster.store(hook);
}

Orvantide::tresult MAudioTrack::queryInterface(const Orvantide::TUID iid, void** obj)
{
    if (Orvantide::offerInterface(iid, obj, static_cast<CmObject*>(this),
                                  {{IAudioPlaylist::iid, static_cast<IAudioPlaylist*>(this)}}))
        return Orvantide::kResultOk;
    return MTrack::queryInterface(iid, obj);
}

bool MAudioTrack::connect()
{
    (void)MTrack::connect();
    if (PDeviceNode* channel = getChannel()) {
        if (IAudioTrackChannel* face = audioTrackChannelOf(channel)) {
            face->setPlaylist(this);
            if (PSoloHandler* channelSolo = face->getChannelSoloHandler())
                channelSolo->link(this);
        }
    }
    if (SoloRosterHook hook = s_audioTrackSoloRoster.load())
        hook(this, true);
    rebuildPlayList();
    return true;
}

bool MAudioTrack::disconnect()
{
    if (SoloRosterHook hook = s_audioTrackSoloRoster.load())
        hook(this, false);
    if (PDeviceNode* channel = getChannel()) {
        if (IAudioTrackChannel* face = audioTrackChannelOf(channel)) {
            face->setPlaylist(nullptr);
            if (PSoloHandler* channelSolo = face->getChannelSoloHandler())
                channelSolo->unlink(this);
        }
    }
    (void)MTrack::disconnect();
    return true;
}

void MAudioTrack::invalidateChannel(bool all, double from, double to)
{
    if (PDeviceNode* channel = getChannel())
        if (IAudioTrackChannel* face = audioTrackChannelOf(channel))
            face->invalidatePlayRange(all, from, to);
}

void MAudioTrack::playListChanged()
{
    rebuildPlayList();
    invalidateChannel(true, 0.0, 0.0);
}

void MAudioTrack::playRangeChanged(double fromSeconds, double toSeconds)
{
    rebuildPlayList();
    invalidateChannel(false, fromSeconds, toSeconds);
}

void MAudioTrack::rangeChanged(const TTime& start, const TTime& end)
{
    playRangeChanged(start.getSeconds(), end.getSeconds());
}

void MAudioTrack::rebuildPlayList()
{
    PEventQueue fresh;
    // Link flag 0x4 suspends the play list.
    if (!MTrack::isMuted()) {
        m_building = &fresh;
        MAudioTrackCollector collector;
        (void)collector.collectTrack(this);
        m_building = nullptr;
    }
    // A reader may still hold an event of the old list and ask for its list, so the old links are
    // cleared under the lock; the events themselves are released after it. Taking a link out hands
    // over the list's reference and clears its list; the emptied list then takes the new links.
    {
        FScopedLock guard(&queueLock());
        PEventQueue& queue = lockedQueue();
        m_leaving.reserve(size_t(queue.count()));
        while (CmIDLink* link = queue.removeFirst())
            m_leaving.push_back(Orvantide::IPtr<PEvent>::adopt(static_cast<PEvent*>(link)));
        queue.swap(fresh);
    }
    m_leaving.clear();
}

void MAudioTrack::addPlayEvent(PEvent* event)
{
    if (m_building && event)
        (void)m_building->insertByTime(event);
    else if (event)
        (void)lockedQueue().insertByTime(event);
}

int32_t MAudioTrack::countPlayEvents() const
{
    return countQueued();
}

PEvent* MAudioTrack::getNextPlayEvent(double time, PEvent* after)
{
    FScopedLock guard(&queueLock());
    PEventQueue& queue = lockedQueue();
    PEvent* answer = nullptr;
    if (after && after->getList() == &queue) {
        answer = static_cast<PEvent*>(after->getNext());
    } else {
        for (CmIDLink* link = queue.getFirst(); link; link = link->getNext()) {
            auto* event = static_cast<PEvent*>(link);
            if (event->getEnd() >= time) {
                answer = event;
                break;
            }
        }
    }
    if (answer)
        answer->addRef();
    return answer;
}

int32_t MAudioTrack::getAudioChannelCount() const
{
    PDeviceNode* channel = getChannel();
    return channel ? channel->getParameterInt(kChannelCountTag) : 2;
}

int32_t MAudioTrack::notify(FMessage& message)
{
    if (message.hasName("Domain Changed"))
        return 1; // a running recording stops here once the recorder exists
    if (message.hasName("Set Record Folder")) {
        if (PDeviceNode* channel = getChannel())
            (void)channel->notify(message);
        return 1;
    }
    return 0;
}

bool MAudioTrack::applyMute(bool on)
{
    deferChanged(1);
    if (MRoot* root = getRoot()) {
        root->setModified();
        root->deferChanged(1);
    }
    return on;
}

bool MAudioTrack::applySolo(bool on)
{
    deferChanged(1);
    return on;
}

uint16_t MAudioTrack::storedSoloWord(uint32_t state)
{
    uint16_t stored = 0;
    for (const auto& bit : kAudioTrackSoloBits)
        if (state & bit.state)
            stored |= bit.stored;
    return stored;
}

uint32_t MAudioTrack::soloStateFromStored(uint16_t stored)
{
    uint32_t state = 0;
    for (const auto& bit : kAudioTrackSoloBits)
        if (stored & bit.stored)
            state |= bit.state;
    return state;
}

bool MAudioTrack::writeObject(FObjectArchiveBase& archive)
{
    if (!MTrack::writeObject(archive))
        return false;
    FStream* stream = archive.getStream();
    const uint16_t word = static_cast<uint16_t>(storedSoloWord(getSoloState()) | kStoredWithArrangement);
    if (!stream || !stream->writeUInt16(word)) {
        archive.setError(FObjectArchiveBase::kStreamError);
        return false;
    }
    return archive.getError() == FObjectArchiveBase::kNoError;
}

bool MAudioTrack::readObject(FObjectArchiveBase& archive)
{
    if (!MTrack::readObject(archive))
        return false;
    FStream* stream = archive.getStream();
    uint16_t word = 0;
    if (!stream || !stream->readUInt16(word)) {
        archive.setError(FObjectArchiveBase::kStreamError);
        return false;
    }
    if ((word & kStoredWithArrangement) == 0) {
        PConnDesc connection = getConnection();
        auto arrangement = IPtr<ASpeakerArrangement>::adopt(new ASpeakerArrangement(word & 1));
        connection.setArrangement(arrangement.get());
        setConnection(connection);
    }
    setAudioTrackSoloState(*this, soloStateFromStored(word));
    return archive.getError() == FObjectArchiveBase::kNoError;
}

bool MAudioTrack::storeAttributes(FAttributes& attributes)
{
    if (!MTrack::storeAttributes(attributes))
        return false;
    if (!MArchiveModes::hasFlag(MArchiveModes::kAsPreset))
        attributes.setInt64("Flags", storedSoloWord(getSoloState()));
    return true;
}

bool MAudioTrack::restoreAttributes(FAttributes& attributes)
{
    if (!MTrack::restoreAttributes(attributes))
        return false;
    if (!MArchiveModes::hasFlag(MArchiveModes::kAsPreset)) {
        int64_t stored = 0;
        if (!attributes.getInt64("Flags", stored))
            stored = 0;
        setAudioTrackSoloState(*this, soloStateFromStored(static_cast<uint16_t>(stored)));
    }
    return true;
}
