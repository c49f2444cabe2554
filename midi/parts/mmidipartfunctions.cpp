#include "midi/parts/mmidipartfunctions.h"

#include "midi/channel/midichannelstate.h"
#include "midi/setup/pmidisetup.h"
#include "midi/events/mmididatacommands.h"
#include "midi/events/mmidievent.h"
#include "midi/events/mmidinote.h"
#include "midi/events/pmidievent.h"
#include "midi/parts/mgridquantize.h"
#include "midi/parts/mmidipart.h"
#include "project/maccessor.h"
#include "project/mcontext.h"
#include "project/melementcommands.h"
#include "project/minsertcommand.h"
#include "project/mmacrocommand.h"
#include "project/mroot.h"
#include "project/mtrackevent.h"
#include "project/mtransposeplayer.h"
#include "transport/time/isignaturetrack.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <vector>

namespace midipartfunctions_detail {

constexpr int32_t kNoteStatus = 144;
constexpr int32_t kPolyPressureStatus = 160;
constexpr int32_t kControllerStatus = 176;
constexpr int32_t kAfterTouchStatus = 208;
constexpr int32_t kPitchBendStatus = 224;
constexpr int32_t kPitchBendCentre = 8192;
constexpr int32_t kSustainController = 64;
// Controllers from 64 on are switches: never thinned.
constexpr int32_t kFirstSwitchController = 64;

// The part's MIDI events in content order; the vector holds no references (the part does).
std::vector<MMidiEvent*> midiEventsOf(MMidiPartEvent& part)
{
    std::vector<MMidiEvent*> events;
    MDataNode* content = part.getNode();
    if (!content)
        return events;
    Orvantide::IPtr<MAccessor> walk = content->newAccessor(MLockMode::kRead);
    if (!walk)
        return events;
    walk->first();
    while (MEvent* event = walk->next())
        if (auto* midi = castTo<MMidiEvent>(event))
            events.push_back(midi);
    return events;
}

bool isContinuous(int32_t status)
{
    return status == kControllerStatus || status == kPolyPressureStatus || status == kAfterTouchStatus ||
           status == kPitchBendStatus;
}

int32_t bendValueOf(const MMidiEvent& event)
{
    return event.getData2() * 128 + event.getData1();
}

// The window of "Thin Out" for a starting status; 0 when the event starts none.
double thinWindowSeconds(const MMidiEvent& event)
{
    switch (event.getMidiStatus()) {
    case kControllerStatus:
        return event.getData1() < kFirstSwitchController ? MMidiPartFunctions::kControllerWindow : 0.0;
    case kPitchBendStatus:
        return bendValueOf(event) == kPitchBendCentre ? 0.0 : MMidiPartFunctions::kPitchBendWindow;
    case kPolyPressureStatus:
    case kAfterTouchStatus:
        return MMidiPartFunctions::kPressureWindow;
    default:
        return 0.0;
    }
}

void removeFromPart(MMidiPartEvent& part, MEvent* event, MMacroCommand* macro, bool execute)
{
    MDataNode* content = part.getNode();
    if (!macro) {
        if (content && content->remove(event))
            event->releaseReference();
        return;
    }
    auto* command = new MRemoveCommand(event, content);
    if (execute)
        command->execute();
    (void)macro->addCommand(command);
}

void insertIntoPart(MMidiPartEvent& part, Orvantide::IPtr<MMidiEvent> event, MMacroCommand* macro)
{
    MDataNode* content = part.getNode();
    if (!content || !event)
        return;
    if (!macro) {
        if (content->insert(event.get()))
            (void)event.take();
        return;
    }
    auto* command = new MInsertCommand(event.get(), content);
    command->execute();
    (void)macro->addCommand(command);
}

} // namespace midipartfunctions_detail

bool MMidiPartFunctions::removeRedundantEvents(MMidiPartEvent& part, MMacroCommand* macro, bool execute)
{
    using namespace midipartfunctions_detail;
    MidiChannelStates states;
    states.resetAll();
    for (MMidiEvent* event : midiEventsOf(part)) {
        const int32_t status = event->getMidiStatus();
        const PMidiEvent message(status, event->getChannel(), event->getData1(), event->getData2());
        if (states.matches(message))
            removeFromPart(part, event, macro, execute);
        else
            (void)states.record(message, 0);
    }
    return true;
}

bool MMidiPartFunctions::thinOut(MMidiPartEvent& part, MMacroCommand& macro, MContext& context)
{
    using namespace midipartfunctions_detail;
    auto redundant = Orvantide::IPtr<MMacroCommand>::adopt(new MMacroCommand);
    (void)removeRedundantEvents(part, redundant.get(), true);
    if (redundant->count() > 0)
        (void)macro.addCommand(redundant.take());

    MDataNode* content = part.getNode();
    if (!content)
        return true;
    const MContext inner(context, &part);
    auto thinning = Orvantide::IPtr<MMacroCommand>::adopt(new MMacroCommand);
    const std::vector<MMidiEvent*> events = midiEventsOf(part);
    std::unordered_set<const MMidiEvent*> handled;
    handled.reserve(100);
    for (size_t i = 0; i < events.size(); ++i) {
        MMidiEvent* first = events[i];
        if (handled.count(first))
            continue;
        handled.insert(first);
        const double seconds = thinWindowSeconds(*first);
        if (seconds <= 0.0)
            continue;
        const int32_t status = first->getMidiStatus();
        if (status == kPolyPressureStatus || status == kAfterTouchStatus)
            continue; // they open a window but collect nothing
        const double start = first->getStart();
        const double length = inner.fromSeconds(inner.toSeconds(start) + seconds) - start;
        if (!(length > 0.0))
            continue;
        const double windowStart = std::floor(start / length) * length;
        const double windowEnd = windowStart + length;
        int64_t sum = 0;
        int32_t collected = 0;
        for (size_t j = i + 1; j < events.size(); ++j) {
            MMidiEvent* other = events[j];
            const double at = other->getStart();
            if (at >= windowEnd)
                break;
            if (at < windowStart || handled.count(other) || other->getMidiStatus() != status ||
                other->getChannel() != first->getChannel())
                continue;
            if (status == kPitchBendStatus) {
                if (bendValueOf(*other) == kPitchBendCentre)
                    continue;
                sum += bendValueOf(*other);
            } else {
                // Only the same controller: thinning one controller never touches another.
                if (other->getData1() != first->getData1())
                    continue;
                if (first->getData2() != 0)
                    sum += other->getData2();
            }
            handled.insert(other);
            ++collected;
            (void)thinning->addCommand(new MRemoveCommand(other, content));
        }
        if (collected == 0)
            continue;
        const int64_t mean = sum / collected;
        if (status == kPitchBendStatus) {
            // The two 7-bit halves are one 14-bit value: averaged apart, they would jump.
            (void)thinning->addCommand(
                new MMidiData1Command(first, content, static_cast<int32_t>(mean & 0x7F)));
            (void)thinning->addCommand(
                new MMidiData2Command(first, content, static_cast<int32_t>(mean >> 7)));
        } else {
            (void)thinning->addCommand(new MMidiData2Command(first, content, static_cast<int32_t>(mean)));
        }
    }
    if (thinning->count() > 0) {
        thinning->execute();
        (void)macro.addCommand(thinning.take());
    }
    return true;
}

bool MMidiPartFunctions::insertResetEvents(MMidiPartEvent& part, MMacroCommand* macro)
{
    using namespace midipartfunctions_detail;
    MDataNode* content = part.getNode();
    if (PMidiSetup::instance().getInsertResetEvents() == 0 || !content)
        return false;
    part.rebuildControllerValues(true);
    const double epsilon = content->getDomain().isMusical() ? 0.5 : 0.001;
    const double end = part.getOffset() + part.getLength() - epsilon;
    const std::vector<MMidiEvent*> events = midiEventsOf(part);
    double latest = part.getOffset();
    for (MMidiEvent* event : events) {
        const double eventEnd = event->getMidiStatus() == kNoteStatus ? event->getStart() + event->getLength()
                                                                      : event->getStart();
        latest = std::max(latest, eventEnd);
    }
    // Never past the part's end (itself a step before the edge): with a last event reaching the
    // end, every reset lands there.
    const double resetAt = std::min(latest + epsilon, end);

    MidiChannelStates states;
    states.resetAll();
    for (MMidiEvent* event : events)
        (void)states.record(
            PMidiEvent(event->getMidiStatus(), event->getChannel(), event->getData1(), event->getData2()), 0);
    MidiChannelStates::ProjectEvents resets;
    (void)states.createEvents(resets, resetAt);
    for (Orvantide::IPtr<MMidiEvent>& reset : resets) {
        const int32_t status = reset->getMidiStatus();
        if (status == kControllerStatus && reset->getData1() == kSustainController) {
            reset->setStart(end);
            reset->setData2(0);
        } else if (status == kPitchBendStatus) {
            reset->setStart(end);
            reset->setData1(0);
            reset->setData2(64);
        } else if (status == kAfterTouchStatus) {
            reset->setStart(resetAt);
            reset->setData1(0);
        } else {
            reset->setStart(resetAt);
            reset->setData2(0);
        }
        insertIntoPart(part, reset, macro);
    }
    (void)removeRedundantEvents(part, macro, true);
    part.rebuildControllerValues(true);
    return true;
}

bool MMidiPartFunctions::pairContinuousData(MMidiPartEvent& part, IMidiPairSink& sink, bool selectedOnly)
{
    using namespace midipartfunctions_detail;
    const std::vector<MMidiEvent*> events = midiEventsOf(part);
    std::vector<size_t> notes;
    for (size_t i = 0; i < events.size(); ++i)
        if (events[i]->getMidiStatus() == kNoteStatus)
            notes.push_back(i);
    auto candidate = [&](const MMidiEvent* note, MMidiEvent* event) {
        return isContinuous(event->getMidiStatus()) && event->getChannel() == note->getChannel() &&
               (!selectedOnly || event->hasFlag(MEvent::kSelected)) && !sink.holds(event);
    };
    for (size_t index : notes) {
        MMidiEvent* note = events[index];
        const double start = note->getStart();
        const double end = start + note->getLength();
        for (MMidiEvent* event : events)
            if (candidate(note, event) && event->getStart() >= start && event->getStart() < end)
                sink.addPair(note, event);
    }
    for (size_t n = 1; n < notes.size(); ++n) {
        MMidiEvent* previous = events[notes[n - 1]];
        const double from = previous->getStart();
        const double to = events[notes[n]]->getStart();
        for (size_t i = notes[n - 1]; i < notes[n]; ++i) {
            MMidiEvent* event = events[i];
            if (candidate(previous, event) && event->getStart() > from && event->getStart() < to)
                sink.addPair(previous, event);
        }
    }
    return true;
}

void MMidiPartFunctions::initRecordedPart(MMidiPartEvent& part)
{
    if (PMidiSetup::instance().isSet(PMidiSetup::kAutoQuantize) && part.getQuantize())
        part.getQuantize()->clearForRecordedPart();
    const int16_t rootKey = MTransposePlayer::instance().getRootKey();
    if (rootKey != -1)
        part.setRootKey(rootKey);
    part.setTransposeValue(0);
}

namespace midipartfunctions_detail {

// Bar lines of the root's signature at or before (at or after) a tick position.
int64_t barLineBefore(Orvantide::ISignatureTrack& signature, double ticks)
{
    return signature.snapToBar(static_cast<int64_t>(std::floor(ticks)), 1, 0);
}

int64_t barLineAfter(Orvantide::ISignatureTrack& signature, double ticks)
{
    return signature.snapToBar(static_cast<int64_t>(std::ceil(ticks)), 2, 0);
}

// The silence a dissolve needs: bars of the signature in force at the bar after the position.
double silenceTicks(Orvantide::ISignatureTrack& signature, double ticks, int32_t bars)
{
    Orvantide::BarPosition position;
    const int64_t next = barLineAfter(signature, ticks);
    if (!signature.getBarPosition(static_cast<double>(next), &position) || position.denominator <= 0)
        return static_cast<double>(bars) * 1920.0;
    return static_cast<double>(bars) * position.numerator * 1920.0 / position.denominator;
}

} // namespace midipartfunctions_detail

bool MMidiPartFunctions::dissolveAtSilences(MMidiPartEvent& part, MContext& context, MMacroCommand& macro,
                                            int32_t bars)
{
    using namespace midipartfunctions_detail;
    MRoot* root = context.getRoot();
    Orvantide::ISignatureTrack* signature = root ? root->getSignatureTrack() : nullptr;
    MDataNode* content = part.getNode();
    MDataNode* track = part.getParentNode();
    if (!signature || !root->getTempoTrack() || !content || !track)
        return false;
    std::vector<MEvent*> events;
    {
        Orvantide::IPtr<MAccessor> walk = content->newAccessor(MLockMode::kRead);
        if (!walk)
            return false;
        walk->first();
        while (MEvent* event = walk->next())
            events.push_back(event);
    }
    if (events.empty())
        return false;

    const MContext inner(context, &part);
    const Orvantide::String& nameText = content->getName();
    const char* name = nameText.isEmpty() ? nullptr : nameText.getText();
    const double partStart = context.getEventStartSeconds(&part);
    const double partEnd = context.getEventEndSeconds(&part);
    auto secondsToTicks = [&](double seconds) { return context.secondsToTicks(seconds); };
    auto ticksToSeconds = [&](double ticks) { return context.ticksToSeconds(ticks); };

    auto newPiece = [&] {
        auto piece =
            Orvantide::IPtr<MMidiPartEvent>::adopt(new MMidiPartEvent(name, part.getContentDomain()));
        context.setEventStartSeconds(piece.get(), partStart, false);
        context.setEventEndSeconds(piece.get(), partEnd);
        piece->copyPartParameters(part);
        return piece;
    };
    auto insertPiece = [&](Orvantide::IPtr<MMidiPartEvent>& piece) {
        (void)macro.addCommand(new MInsertCommand(piece.get(), track));
        piece = nullptr;
    };

    bool result = false;
    Orvantide::IPtr<MMidiPartEvent> piece = newPiece();
    bool pieceEmpty = true;
    double latestEnd = -1.0e300; // ticks
    double afterSilence = 0.0;   // A, ticks
    for (size_t i = 0; i < events.size(); ++i) {
        MEvent* event = events[i];
        const double startSeconds = inner.getEventStartSeconds(event);
        const double endSeconds = event->isPointEvent() ? startSeconds : inner.getEventEndSeconds(event);
        latestEnd = std::max(latestEnd, secondsToTicks(endSeconds));
        const double threshold = silenceTicks(*signature, latestEnd, bars);
        afterSilence =
            static_cast<double>(barLineAfter(*signature, secondsToTicks(ticksToSeconds(latestEnd) + 0.1)));
        const double nextStart =
            i + 1 < events.size() ? secondsToTicks(inner.getEventStartSeconds(events[i + 1])) : latestEnd;
        const double beforeNext = static_cast<double>(barLineBefore(*signature, nextStart));

        if (pieceEmpty) {
            const double barStart =
                ticksToSeconds(static_cast<double>(barLineBefore(*signature, secondsToTicks(startSeconds))));
            if (std::fabs(barStart - context.getEventStartSeconds(piece.get())) > 1e-9) {
                context.setEventStartSeconds(piece.get(), barStart, false);
                context.setEventEndSeconds(piece.get(), partEnd);
                result = true;
            }
        }
        Orvantide::IPtr<MEvent> copy = static_cast<const MEvent*>(event)->clone(0);
        if (copy) {
            const MContext pieceContext(context, piece.get());
            pieceContext.setEventStartSeconds(copy.get(), startSeconds, false);
            if (!event->isPointEvent())
                pieceContext.setEventLengthSeconds(copy.get(), endSeconds - startSeconds);
            if (piece->getNode()->insert(copy.get())) {
                (void)copy.take();
                pieceEmpty = false;
            }
        }
        if (beforeNext - afterSilence > threshold && i + 1 < events.size()) {
            context.setEventEndSeconds(piece.get(), ticksToSeconds(afterSilence));
            insertPiece(piece);
            result = true;
            piece = newPiece();
            pieceEmpty = true;
        }
    }
    const double endBar = static_cast<double>(barLineAfter(*signature, secondsToTicks(partEnd)));
    if (!pieceEmpty && endBar - afterSilence > silenceTicks(*signature, latestEnd, bars)) {
        context.setEventEndSeconds(piece.get(), ticksToSeconds(afterSilence));
        result = true;
    }
    if (result && !pieceEmpty)
        insertPiece(piece);
    if (result)
        if (MTrackEvent* owner = context.getTrack())
            owner->updateTrack();
    return result;
}
