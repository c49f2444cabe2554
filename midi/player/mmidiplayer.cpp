#include "midi/player/mmidiplayer.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include "foundation/message/fmessage.h"
#include "foundation/object/cmclassinfo.h"
#include "midi/setup/pmidisetup.h"
#include "midi/effects/mmidiexporthandler.h"
#include "midi/events/midieventconversions.h"
#include "midi/events/midinotefold.h"
#include "midi/events/mmidievent.h"
#include "midi/events/pmidievent.h"
#include "midi/files/mmiditrack.h"
#include "midi/mididevicemanager.h"
#include "midi/parts/mmidipart.h"
#include "project/mtrackevent.h"
#include "project/maccessor.h"
#include "project/mdatanode.h"
#include "transport/time/teternaltoprojecttransformer.h"
#include "transport/time/trackloophandler.h"
#include "transport/time/ttracklooptransformer.h"
#include "transport/time/tgtransport.h"

CM_REGISTER_CLASS(MMidiPlayer, 0)

using Orvantide::IPtr;

namespace midiplayer_detail {

// A rendered MIDI event on its way from the walk to the track.
class MMidiPlayable : public MPlayable {
public:
    MMidiPlayable(double start, double length, IPtr<PMidiEvent> event)
        : MPlayable(start, length, 0.0), m_event(std::move(event))
    {
    }
    PMidiEvent* event() const { return m_event.get(); }

private:
    IPtr<PMidiEvent> m_event;
};

} // namespace midiplayer_detail

MMidiPlayer::MMidiPlayer(TGTransport* transport) : MPlayer(transport) {}

MMidiPlayer::~MMidiPlayer()
{
    IMidiTrackPlayer::clearCurrent(this);
    std::vector<MMidiTrack*> leaving;
    {
        FScopedLock tracks(&m_trackLock);
        leaving.swap(m_tracks);
    }
    for (MMidiTrack* track : leaving)
        removeClient(track);
}

MMidiPlayer* MMidiPlayer::instance()
{
    return static_cast<MMidiPlayer*>(IMidiTrackPlayer::current());
}

MMidiPlayer* MMidiPlayer::setInstance(MMidiPlayer* player)
{
    return static_cast<MMidiPlayer*>(IMidiTrackPlayer::setCurrent(player));
}

double MMidiPlayer::playingProjectTime()
{
    return getPosition().projectTime;
}

void MMidiPlayer::addTrack(MMidiTrack* track)
{
    if (!track)
        return;
    {
        FScopedLock tracks(&m_trackLock);
        if (std::find(m_tracks.begin(), m_tracks.end(), track) != m_tracks.end())
            return;
        m_tracks.push_back(track);
    }
    addClient(track);
}

void MMidiPlayer::removeTrack(MMidiTrack* track)
{
    {
        FScopedLock tracks(&m_trackLock);
        auto found = std::find(m_tracks.begin(), m_tracks.end(), track);
        if (found == m_tracks.end())
            return;
        m_tracks.erase(found);
    }
    removeClient(track);
}

bool MMidiPlayer::hasTrack(const MMidiTrack* track) const
{
    FScopedLock tracks(&m_trackLock);
    return std::find(m_tracks.begin(), m_tracks.end(), track) != m_tracks.end();
}

std::vector<MPlaySlice> MMidiPlayer::getSlices()
{
    FScopedLock tracks(&m_trackLock);
    return m_slices;
}

double MMidiPlayer::getLookAhead() const
{
    TGTransport* engine = transport();
    return (engine ? engine->getPrerollTime() : 0.0) + getMinimumChunk() + 0.3;
}

bool MMidiPlayer::isMidiTrack(MEvent* track) const
{
    return track && track->isA("MMidiTrackEvent");
}

bool MMidiPlayer::acceptsTrack(MEvent* track) const
{
    auto* trackEvent = dynamic_cast<MTrackEvent*>(track);
    return isMidiTrack(track) || (trackEvent && trackEvent->isFolderTrack());
}

bool MMidiPlayer::canPlayTrack(MEvent* track) const
{
    if (!acceptsTrack(track))
        return false;
    // Searches for a track's context (any thread) see looping tracks as playable.
    if (m_renderThread.load() != std::this_thread::get_id())
        return true;
    auto* trackEvent = dynamic_cast<MTrackEvent*>(track);
    TrackLoopHandler* loop = trackEvent && isMidiTrack(track) ? trackEvent->getLoopHandler() : nullptr;
    if (!loop || !loop->isValid())
        return true;
    auto* midi = dynamic_cast<MMidiTrack*>(trackEvent->getTrack());
    if (m_renderMode == 1) {
        // A chase only moves the loop on; the loop plays its own slices from there.
        loop->prepare(m_renderTo);
        return true;
    }
    // The loop plays the track through its own slices once the common walk is done.
    if (midi && std::find(m_looping.begin(), m_looping.end(), midi) == m_looping.end())
        m_looping.push_back(midi);
    return false;
}

void MMidiPlayer::renderTrackParts(MPlayContext& trackContext, PlayWindow& window)
{
    MDataNode* node = trackContext.getNode();
    IPtr<MAccessor> parts = node ? node->newAccessor(MLockMode::kRead) : IPtr<MAccessor>();
    if (!parts)
        return;
    while (MEvent* part = parts->next()) {
        if (!part->isPart() || !part->isAudible() || !part->getNode())
            continue;
        const double start = trackContext.getEventStartSeconds(part);
        if (start >= window.to)
            break;
        if (window.from < trackContext.getEventEndSeconds(part))
            renderPart(part, trackContext, window);
    }
}

void MMidiPlayer::renderLoopedTrack(MMidiTrack* track, double from, double to)
{
    IPtr<MPlayContext> context = findTrackContext(track);
    auto* trackEvent = context ? dynamic_cast<MTrackEvent*>(context->getEvent()) : nullptr;
    if (!trackEvent)
        return;
    TTrackLoopTransformer loop(trackEvent->getLoopHandler(), gSecondsDomain);
    TProjectSliceArray projectSlices;
    if (!loop.computeSlices(from, to, projectSlices))
        return;
    for (int32_t i = 0; i < projectSlices.count(); ++i) {
        const TProjectSlice& projectSlice = projectSlices.at(i);
        MPlaySlice slice;
        slice.start = projectSlice.projectStart;
        slice.end = projectSlice.projectEnd;
        slice.offset = projectSlice.offset;
        slice.afterJump = (projectSlice.flags & TProjectSlice::kStartsWithJump) != 0;
        m_current = slice;
        PlayWindow window;
        window.from = slice.start;
        window.to = slice.end;
        renderTrackParts(*context, window);
        track->flushPlayQueue(slice);
        track->playRange(slice);
    }
}

void MMidiPlayer::playFolder(MPlayContext& context)
{
    MDataNode* node = context.getNode();
    IPtr<MAccessor> children = node ? node->newAccessor(MLockMode::kRead) : IPtr<MAccessor>();
    if (!children)
        return;
    while (MEvent* child = children->next()) {
        auto* trackEvent = dynamic_cast<MTrackEvent*>(child);
        if (!trackEvent)
            break;
        if (TrackLoopHandler* loop = trackEvent->getLoopHandler(); loop && loop->isValid())
            loop->prepare(0.0);
        MPlayContext inner(context, child);
        playFolder(inner);
    }
}

std::vector<MPlaySlice> MMidiPlayer::makeSlices(double from, double to, int32_t mode)
{
    std::vector<MPlaySlice> slices;
    if (mode == 1) {
        MPlaySlice slice;
        slice.start = from;
        slice.end = to;
        slice.mode = 1;
        slice.chaseState = 1;
        slices.push_back(slice);
        return slices;
    }
    TProjectSliceArray projectSlices;
    if (!TEternalToProjectTransformer::instance().computeSlices(from, to, gSecondsDomain, projectSlices))
        return slices;
    for (int32_t i = 0; i < projectSlices.count(); ++i) {
        const TProjectSlice& projectSlice = projectSlices.at(i);
        MPlaySlice slice;
        slice.start = projectSlice.projectStart;
        slice.end = projectSlice.projectEnd;
        slice.offset = projectSlice.offset;
        slice.afterJump = (projectSlice.flags & TProjectSlice::kStartsWithJump) != 0;
        slice.continues = slice.start == m_lastSliceEnd;
        m_lastSliceStart = slice.start;
        m_lastSliceEnd = slice.end;
        slices.push_back(slice);
    }
    return slices;
}

void MMidiPlayer::broadcastToDevices(const char* name, const MPlaySlice* slice)
{
    Midi::Device::Manager* manager = Midi::Device::Manager::instance();
    if (!manager)
        return;
    FMessage message(name);
    if (slice) {
        message.setFloatArg("Start", slice->start);
        message.setFloatArg("End", slice->end);
        message.setFloatArg("Offset", slice->offset);
        message.setInt64Arg("Mode", slice->mode);
    }
    (void)manager->notifyAll(message);
}

void MMidiPlayer::render(double from, double to, MPlayPosition& position, int32_t mode)
{
    if (!isReady())
        return;
    FScopedLock tracks(&m_trackLock);
    m_looping.clear();
    m_renderMode = mode;
    m_renderTo = to;
    m_renderThread.store(std::this_thread::get_id());
    const std::vector<MPlaySlice> slices = makeSlices(from, to, mode);
    for (const MPlaySlice& slice : slices) {
        m_current = slice;
        if (mode == 1) {
            for (MMidiTrack* track : m_tracks) {
                sendTrackPatch(track, slice);
                if (IPtr<MPlayContext> context = findTrackContext(track))
                    track->chaseControllerValues(slice.end, *context);
            }
        }
        MPlayPosition scratch;
        MPlayer::render(slice.start, slice.end, scratch, mode);
        for (MMidiTrack* track : m_tracks) {
            if (std::find(m_looping.begin(), m_looping.end(), track) != m_looping.end())
                continue;
            if (mode == 1)
                track->queueChase(slice.end);
            track->flushPlayQueue(slice);
            track->playRange(slice);
        }
        broadcastToDevices("Play Slice", &slice);
    }
    std::vector<MMidiTrack*> looping;
    looping.swap(m_looping);
    m_renderThread.store(std::thread::id());
    for (MMidiTrack* track : looping)
        if (std::find(m_tracks.begin(), m_tracks.end(), track) != m_tracks.end())
            renderLoopedTrack(track, from, to);
    m_slices = slices;
    position.time = to;
    position.projectTime = transport() ? transport()->eternalToProject(to) : to;
}

IPtr<PMidiEvent> MMidiPlayer::toPortEvent(MPlayContext& context, MEvent* event)
{
    auto* midi = dynamic_cast<MMidiEvent*>(event);
    if (!midi || !midi->isAudible())
        return {};
    // Chords and scales are the editors' own kinds: nothing to play.
    const int32_t status = midi->getMidiStatus();
    if (status < PMidiEvent::kNoteOff)
        return {};
    IPtr<PMidiEvent> port;
    if (status == PMidiEvent::kSysex) {
        port = midiEventToPortEvent(*midi);
    } else {
        // Built here rather than by the general conversion, which tests every event for SysEx by
        // class name: this runs for every event played.
        port = IPtr<PMidiEvent>::adopt(new PMidiEvent(status, midi->getChannel(), midi->getData1(), midi->getData2()));
        port->setFlags(static_cast<uint16_t>(port->getFlags() | PMidiEvent::kMidiMessage));
        if (status == PMidiEvent::kNoteOn)
            port->setData3(midi->getData3());
    }
    MTrack* link = context.getChannelLink();
    const double offset = (getPlayerFlags() & kNoStartCorrection) != 0 || !link ? 0.0 : link->getTimeOffset();
    const double start = context.getEventStartSeconds(event);
    port->setTime(start + offset);
    if (port->getStatus() != PMidiEvent::kNoteOn)
        return port;
    auto* part = dynamic_cast<MMidiPartEvent*>(context.getPart() ? context.getPart() : context.getEvent());
    const int32_t transpose = part ? part->getTranspose() : 0;
    const int32_t velocityOffset = part ? part->getVelocityValue() : 0;
    port->setNote(foldMidiNote(midi->getData1() + transpose));
    if (midi->getData2() > 0)
        port->setData2(std::clamp(midi->getData2() + velocityOffset, 0, 127));
    const double end = context.getEventEndSeconds(event);
    double length = end - start;
    const int32_t correctionTicks = PMidiSetup::instance().getLengthCorrection();
    m_lengthCorrection = 0.0;
    if (correctionTicks != 0) {
        const double endTicks = context.secondsToTicks(end);
        m_lengthCorrection = context.ticksToSeconds(endTicks - correctionTicks) - context.ticksToSeconds(endTicks);
        if (length > 2.0 * m_lengthCorrection)
            length -= m_lengthCorrection;
    }
    port->setLength(std::max(length, 0.0));
    return port;
}

IPtr<MPlayable> MMidiPlayer::makePlayable(MPlayContext& context, MEvent* event)
{
    IPtr<PMidiEvent> port = toPortEvent(context, event);
    if (!port)
        return {};
    const double start = port->getTime();
    const double length = port->getLength();
    return IPtr<MPlayable>::adopt(new midiplayer_detail::MMidiPlayable(start, length, std::move(port)));
}

void MMidiPlayer::deliver(PlayWindow& window, MPlayContext& context, MPlayable& copy)
{
    (void)window;
    auto* playable = dynamic_cast<midiplayer_detail::MMidiPlayable*>(&copy);
    if (!playable || !playable->event())
        return;
    PMidiEvent& event = *playable->event();
    event.setTime(copy.getStart());
    event.setLength(copy.getLength());
    event.setOffset(copy.getOffset());
    outputEvent(m_current, context, event);
}

void MMidiPlayer::outputEvent(const MPlaySlice& slice, MPlayContext& context, PMidiEvent& event)
{
    event.setSliceMode(slice.mode);
    if (event.getStatus() == PMidiEvent::kNoteOn && slice.mode == 1) {
        if (PMidiSetup::instance().isExcludedFromChase(PMidiEvent::kNoteOn))
            return;
        const double position = slice.end + slice.offset;
        if (event.getEnd() <= position)
            return;
        if (event.getTime() < position)
            event.setOffset(position - event.getTime());
    }
    auto* track = dynamic_cast<MMidiTrack*>(context.getChannelLink());
    if (track)
        track->queuePlaybackEvent(&event);
}

void MMidiPlayer::sendTrackPatch(MMidiTrack* track, const MPlaySlice& slice)
{
    if (!track || slice.chaseState != 1 || (getPlayerFlags() & kSuppressPatches) != 0 || track->isMuted())
        return;
    const bool timed = (getPlayerFlags() & kTimedPatches) != 0;
    if (!timed && PMidiSetup::instance().isExcludedFromChase(PMidiEvent::kProgramChange))
        return;
    if (!timed) {
        track->sendBankProgram();
        return;
    }
    MMidiExportHandler* handler = MMidiExportHandler::current();
    const int32_t channel = std::max(track->getOutputChannel(), 0);
    std::vector<IPtr<PMidiEvent>> patch;
    if (track->getBank() >= 0) {
        patch.push_back(IPtr<PMidiEvent>::adopt(
            new PMidiEvent(PMidiEvent::kController, channel, 0, (track->getBank() >> 7) & 0x7F)));
        patch.push_back(IPtr<PMidiEvent>::adopt(new PMidiEvent(PMidiEvent::kController, channel, 32, track->getBank() & 0x7F)));
    }
    if (track->getProgram() >= 0)
        patch.push_back(
            IPtr<PMidiEvent>::adopt(new PMidiEvent(PMidiEvent::kProgramChange, channel, track->getProgram() & 0x7F, 0)));
    for (const auto& event : patch) {
        event->setTime(slice.start);
        if (handler && handler->acceptsTrack(track))
            handler->rerouteEvent(*event);
        else
            track->queuePlaybackEvent(event.get());
    }
}

bool MMidiPlayer::transportStarted()
{
    broadcastToDevices("Trigger", nullptr);
    FScopedLock tracks(&m_trackLock);
    for (MMidiTrack* track : m_tracks)
        track->startOutput();
    return true;
}

bool MMidiPlayer::transportStopped()
{
    (void)MPlayer::transportStopped();
    broadcastToDevices("Flush Ports", nullptr);
    if (PMidiSetup::instance().isSet(PMidiSetup::kResetOnStop)) {
        FScopedLock tracks(&m_trackLock);
        for (MMidiTrack* track : m_tracks)
            track->sendResetMidi();
    }
    return true;
}

void MMidiPlayer::metronomeJumped()
{
    FScopedLock tracks(&m_trackLock);
    for (MMidiTrack* track : m_tracks)
        track->dropQueuedOutput();
}
