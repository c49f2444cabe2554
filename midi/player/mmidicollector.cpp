#include "midi/player/mmidicollector.h"

#include <algorithm>
#include <iterator>

#include "foundation/object/cmclassinfo.h"
#include "foundation/object/fstring.h"
#include "midi/channel/pmidichannel.h"
#include "midi/events/midinotefold.h"
#include "midi/events/msmfevent.h"
#include "midi/events/pmidievent.h"
#include "midi/events/psmfevent.h"
#include "midi/files/mmiditrack.h"
#include "midi/parts/iscoretextevents.h"
#include "project/maccessor.h"
#include "project/mdatanode.h"
#include "project/mevent.h"
#include "project/mtransposeplayer.h"
#include "transport/time/ttime.h"

CM_REGISTER_CLASS(MMidiCollector, 0)

using Orvantide::IPtr;

MMidiCollector::MMidiCollector(const MMidiCollector& other) : MMidiPlayer(other.transport()), m_keepOutside(other.m_keepOutside)
{
    m_events.reserve(other.m_events.size());
    for (const auto& event : other.m_events)
        m_events.push_back(event->cloneEvent());
}

void MMidiCollector::insert(IPtr<PMidiEvent> event)
{
    const double time = event->getTime();
    // Mostly in order: the end first, else after the last event of the same time.
    if (m_events.empty() || m_events.back()->getTime() <= time) {
        m_events.push_back(std::move(event));
        return;
    }
    auto at = std::upper_bound(m_events.begin(), m_events.end(), time,
                               [](double t, const IPtr<PMidiEvent>& e) { return t < e->getTime(); });
    m_events.insert(at, std::move(event));
}

void MMidiCollector::moveEventsFrom(MMidiCollector& other)
{
    for (auto& event : other.m_events)
        insert(std::move(event));
    other.m_events.clear();
}

void MMidiCollector::removeMidiMessages()
{
    std::erase_if(m_events, [](const IPtr<PMidiEvent>& e) { return (e->getFlags() & PMidiEvent::kMidiMessage) != 0; });
}

bool MMidiCollector::collectTrack(MPlayContext& context, MEvent* track, double from, double length)
{
    if (!track || !track->getNode())
        return false;
    MPlaySlice slice;
    slice.start = from == 0.0 ? -kYear : from;
    slice.end = length == 0.0 ? kYear : from + length;
    MPlayContext trackContext(context, track);
    IPtr<MAccessor> parts = track->getNode()->newAccessor(MLockMode::kRead);
    if (!parts)
        return false;
    while (MEvent* part = parts->next())
        if (part->isPart() && part->isAudible())
            playPart(part, trackContext, slice);
    return true;
}

void MMidiCollector::playPart(MEvent* part, MPlayContext& trackContext, const MPlaySlice& slice)
{
    MDataNode* node = part->getNode();
    IPtr<MAccessor> events = node ? node->newAccessor(MLockMode::kRead) : IPtr<MAccessor>();
    if (!events)
        return;
    MPlayContext inner(trackContext, part);
    auto* track = dynamic_cast<MMidiTrack*>(trackContext.getChannelLink());
    PMidiChannel* channel = track ? track->getEngineChannel() : nullptr;
    const double partStart = trackContext.getEventStartSeconds(part);
    const double partEnd = trackContext.getEventEndSeconds(part);
    while (MEvent* event = events->next()) {
        const double start = inner.getEventStartSeconds(event);
        const double end = inner.getEventEndSeconds(event);
        if ((m_keepOutside ? start : std::max(start, partStart)) < slice.start)
            continue;
        if (start > slice.end || start > partEnd)
            break;
        if (!m_keepOutside && end < partStart)
            continue;
        if (m_keepOutside && start < partStart - 0.0001)
            continue;
        IPtr<PMidiEvent> port = toPortEvent(inner, event);
        if (!port)
            continue;
        if (!m_keepOutside) {
            if (port->getEnd() > partEnd)
                port->setLength(partEnd - port->getTime());
            if (start < partStart)
                port->setOffset(partStart - start);
        }
        if (port->getLength() < 0.0)
            continue;
        if (channel && !channel->passesOutputFilter(*port))
            continue;
        outputEvent(slice, inner, *port);
    }
}

IPtr<PMidiEvent> MMidiCollector::smfToPortEvent(MPlayContext& context, MSmfEvent& smf)
{
    const int32_t type = smf.getType();
    // Tempo and signature come from the tempo and signature tracks, never from a part.
    if (type == 0x51 || type == 0x58)
        return {};
    auto meta = IPtr<PSmfEvent>::adopt(new PSmfEvent(type, {}));
    const bool textual = (type >= 1 && type <= 7) || type == 0x54 || type == 0x59 || type == 0x7F;
    if (type != 0 && type != 0x20)
        meta->setData(std::span<const uint8_t>(smf.getData()));
    if (!textual)
        meta->setValue(smf.getValue());
    MTrack* link = context.getChannelLink();
    const double offset = (getPlayerFlags() & kNoStartCorrection) != 0 || !link ? 0.0 : link->getTimeOffset();
    meta->setTime(context.getEventStartSeconds(&smf) + offset);
    return IPtr<PMidiEvent>(meta);
}

IPtr<PMidiEvent> MMidiCollector::toPortEvent(MPlayContext& context, MEvent* event)
{
    // Nearly everything a part holds is a MIDI event: the class test is left to the rest.
    if (event && !event->isMidiEvent())
        if (auto* smf = dynamic_cast<MSmfEvent*>(event))
            return smf->isAudible() ? smfToPortEvent(context, *smf) : IPtr<PMidiEvent>();
    IScoreTextEvents* texts = IScoreTextEvents::installed();
    Orvantide::String text;
    bool lyric = false;
    if (!event || !event->isAudible() || !texts || !texts->readTextEvent(event, text, lyric))
        return MMidiPlayer::toPortEvent(context, event);
    const char* bytes = text.getText() ? text.getText() : "";
    const auto* data = reinterpret_cast<const uint8_t*>(bytes);
    auto meta = IPtr<PMidiEvent>::adopt(
        new PSmfEvent(lyric ? 5 : 1, std::span<const uint8_t>(data, static_cast<size_t>(text.length()))));
    meta->setTime(context.getEventStartSeconds(event));
    return meta;
}

void MMidiCollector::outputEvent(const MPlaySlice& slice, MPlayContext& context, PMidiEvent& event)
{
    event.setSliceMode(slice.mode);
    if (event.getStatus() == PMidiEvent::kNoteOn && (event.getFlags() & PMidiEvent::kMidiMessage) != 0) {
        // The project's transpose track, as in force at the note; folded by octaves like the part's.
        ITransposeContext& transpose = MTransposePlayer::instance();
        CmTArray<TransposePoint> points;
        if (transpose.hasTransposition(false) &&
            transpose.getTranspositions(gSecondsDomain, event.getTime(), event.getTime() + 0.1, 0, -1, points) &&
            points.count() > 0)
            event.setNote(foldMidiNote(event.getNote() + points.at(0).transposition));
    }
    IPtr<PMidiEvent> kept = IPtr<PMidiEvent>::share(&event);
    const bool message = (event.getFlags() & PMidiEvent::kMidiMessage) != 0 && !event.isSystem();
    if (message) {
        auto* track = dynamic_cast<MMidiTrack*>(context.getChannelLink());
        if (track && track->getOutputChannel() >= 0)
            event.setChannel(track->getOutputChannel());
    }
    insert(kept);
    if (message && event.getStatus() == PMidiEvent::kNoteOn) {
        IPtr<PMidiEvent> off = event.cloneEvent();
        off->setStatus(PMidiEvent::kNoteOff);
        off->setTime(event.getEnd());
        off->setLength(0.0);
        off->setOffset(0.0);
        off->setData2(event.getData3());
        insert(std::move(off));
    }
}
