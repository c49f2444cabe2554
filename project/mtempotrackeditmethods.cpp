#include "project/mtempotrackeditmethods.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "foundation/object/cmcontainer.h"
#include "foundation/object/cmlinkedlist.h"
#include "project/gaction.h"
#include "project/maccessor.h"
#include "project/mcommandpreparer.h"
#include "project/mcontext.h"
#include "project/mdatanode.h"
#include "project/melementcommands.h"
#include "project/minsertcommand.h"
#include "project/msettempocommand.h"
#include "project/mtempoevent.h"
#include "project/mtempotrackevent.h"
#include "project/mtransfermatrix.h"
#include "project/mtransfertrack.h"

using Orvantide::IPtr;

namespace {

bool tempoEditAt(double a, double b)
{
    return std::fabs(a - b) <= MTempoTrackEditMethods::kAt;
}

// The events that may move: never the first one (permanent), never a locked one.
std::vector<MTempoEvent*> tempoEditEventsOf(MAccessor& accessor)
{
    std::vector<MTempoEvent*> events;
    accessor.first();
    while (!accessor.isDone())
        if (auto* event = dynamic_cast<MTempoEvent*>(accessor.next()); event && event->canRemove())
            events.push_back(event);
    return events;
}

void tempoEditInsert(MCommandPreparer& preparer, MDataNode* node, double position, float bpm, int32_t type)
{
    auto event = IPtr<MTempoEvent>::adopt(new MTempoEvent(position, bpm, type));
    preparer.addCommand(new MInsertCommand(event.get(), node));
}

void tempoEditMove(MCommandPreparer& preparer, MDataNode* node, MEvent* event, double position)
{
    preparer.addCommand(new MMoveInsideCommand(event, node, position, event->getPriority(), -1));
}

} // namespace

MTempoTrackEditMethods& MTempoTrackEditMethods::instance()
{
    static MTempoTrackEditMethods methods;
    return methods;
}

MTempoTrackEvent* MTempoTrackEditMethods::trackOf(MContext& context)
{
    MDataNode* node = context.getNode();
    if (!node)
        return nullptr;
    if (auto* track = dynamic_cast<MTempoTrackEvent*>(context.getEvent()); track && track->getNode() == node)
        return track;
    return dynamic_cast<MTempoTrackEvent*>(node->getFirstOwner());
}

bool MTempoTrackEditMethods::acceptsEvent(MEvent* event, MContext& context)
{
    (void)context;
    return dynamic_cast<MTempoEvent*>(event) != nullptr;
}

int32_t MTempoTrackEditMethods::interpretAction(CmObject* target, GAction* action, int32_t argument)
{
    (void)target;
    (void)argument;
    const char* name = action && !action->getName().isEmpty() ? action->getName().getText() : nullptr;
    return name && std::strcmp(name, "Process Tempo") == 0 ? kProcessTempoAnswer : 0;
}

bool MTempoTrackEditMethods::insertTime(MCommandPreparer& preparer, MContext& context, const MTimeSpan& span,
                                        bool testOnly, bool shiftInContext, IPtr<MAccessor> accessor,
                                        CmObject* extra)
{
    (void)shiftInContext;
    (void)extra;
    const double s = span.seconds.start;
    const double e = span.seconds.end;
    if (!(e - s > 0.0))
        return false;
    MTempoTrackEvent* track = trackOf(context);
    IPtr<MAccessor> walk = walkOf(context, std::move(accessor));
    MDataNode* node = context.getNode();
    if (!track || !walk)
        return false;
    const double ps = context.fromSeconds(s);
    const double pe = context.fromSeconds(e);
    const double length = pe - ps;
    // Read before anything is prepared: the tempo the inserted time runs at.
    const float tempoAtStart = track->getTempoAtTicks(ps);
    MTempoEvent* atStart = nullptr;
    MTempoEvent* firstMoved = nullptr;
    for (MTempoEvent* event : tempoEditEventsOf(*walk)) {
        const double p = event->getStart();
        if (tempoEditAt(p, ps)) {
            atStart = event;
        } else if (p > ps) {
            if (testOnly)
                return true;
            if (!firstMoved)
                firstMoved = event;
            tempoEditMove(preparer, node, event, p + length);
        }
    }
    if (testOnly)
        return false;
    if (firstMoved && firstMoved->getType() == MTempoEvent::kRamp) {
        if (atStart) {
            tempoEditMove(preparer, node, atStart, atStart->getStart() + length);
            tempoEditInsert(preparer, node, ps, atStart->getTempo(), MTempoEvent::kJump);
        } else {
            tempoEditInsert(preparer, node, ps, tempoAtStart, MTempoEvent::kRamp);
            tempoEditInsert(preparer, node, pe, tempoAtStart, MTempoEvent::kJump);
        }
    }
    return true;
}

bool MTempoTrackEditMethods::deleteTime(MCommandPreparer& preparer, MContext& context, double start, double length,
                                        bool testOnly, bool shiftInContext, IPtr<MAccessor> accessor,
                                        CmObject* extra)
{
    (void)shiftInContext;
    (void)extra;
    if (!(length > 0.0))
        return false;
    MTempoTrackEvent* track = trackOf(context);
    IPtr<MAccessor> walk = walkOf(context, std::move(accessor));
    MDataNode* node = context.getNode();
    if (!track || !walk || !node)
        return false;
    const double ps = context.fromSeconds(start);
    const double pe = context.fromSeconds(start + length);
    const double removed = pe - ps;
    // Both read from the map as it is before the edit.
    const float tempoAtStart = track->getTempoAtTicks(ps);
    const float tempoAtEnd = track->getTempoAtTicks(pe);
    MTempoEvent* atStart = nullptr;
    MTempoEvent* atEnd = nullptr;
    MTempoEvent* firstAffected = nullptr;
    for (MTempoEvent* event : tempoEditEventsOf(*walk)) {
        const double p = event->getStart();
        const bool endsHere = tempoEditAt(p, pe);
        if (tempoEditAt(p, ps))
            atStart = event;
        if (endsHere)
            atEnd = event;
        if (p < pe && !endsHere && (p > ps || tempoEditAt(p, ps))) {
            if (testOnly)
                return true;
            if (!firstAffected)
                firstAffected = event;
            preparer.removeEvent(event, &context, false, true);
        } else if (p > pe || endsHere) {
            if (testOnly)
                return true;
            if (!firstAffected)
                firstAffected = event;
            if (endsHere)
                preparer.removeEvent(event, &context, false, true);
            else
                tempoEditMove(preparer, node, event, p - removed);
        }
    }
    if (testOnly)
        return false;
    if (!firstAffected)
        return true;
    const float tempo = atEnd ? atEnd->getTempo() : tempoAtEnd;
    if (firstAffected->getType() == MTempoEvent::kJump) {
        if (tempoEditAt(ps, 0.0)) {
            if (auto* first = dynamic_cast<MTempoEvent*>(node->getAt(0)))
                preparer.addCommand(new MSetTempoCommand(first, node, tempo));
        } else {
            tempoEditInsert(preparer, node, ps, tempo, MTempoEvent::kJump);
        }
    } else {
        const float before = atStart ? atStart->getTempo() : tempoAtStart;
        tempoEditInsert(preparer, node, ps - kAt, before, MTempoEvent::kRamp);
        tempoEditInsert(preparer, node, ps + kAt, tempo, MTempoEvent::kJump);
    }
    return true;
}

namespace {

// Tolerance of the range bounds of copies and pastes, in ticks.
constexpr double kTempoTransferAt = 0.001;

} // namespace

IPtr<MTransferTrack> MTempoTrackEditMethods::copyRange(MContext& context, double start, double length, int32_t flags,
                                                       int32_t cloneMode, MTransferMatrix* groups)
{
    (void)groups;
    MTempoTrackEvent* track = trackOf(context);
    IPtr<MAccessor> walk = walkOf(context, {});
    if (!track || !walk || !std::isfinite(start) || !std::isfinite(length) || length < 0.0)
        return {};
    const double a = context.fromSeconds(start);
    const double b = context.fromSeconds(start + length);
    CmLinkedList taken;
    bool eventAtStart = false;
    walk->first();
    while (!walk->isDone()) {
        auto* event = dynamic_cast<MTempoEvent*>(walk->next());
        if (!event)
            continue;
        const double p = event->getStart();
        if (p >= a - kTempoTransferAt && p < b - kTempoTransferAt) {
            eventAtStart = eventAtStart || std::fabs(p - a) <= kTempoTransferAt;
            (void)taken.add(event);
        }
    }
    CmLinkedList clones;
    if (!clones.setOwnership(CmContainer::kCounted) || !cloneEvents(context.getRoot(), taken, clones, cloneMode))
        return {};
    auto row = IPtr<MTransferTrack>::adopt(new MTransferTrack(context, 0, (flags & 0x8) == 0));
    row->setFlags(((static_cast<uint32_t>(flags) >> 11) << 8 & 0x1FFFFFFFu) | ((flags & 0x8) ? 0u : 1u));
    if (!eventAtStart) {
        auto opening = IPtr<MTempoEvent>::adopt(new MTempoEvent(0.0, track->getTempoAtTicks(a), MTempoEvent::kJump));
        row->addEvent(opening.get());
    }
    for (int32_t i = 0; i < clones.count(); ++i)
        if (auto* clone = dynamic_cast<MEvent*>(clones.at(i))) {
            clone->setStart(std::max(0.0, clone->getStart() - a));
            clone->clearFlags(MEvent::kPositionLocked | MEvent::kPermanent | MEvent::kNotCopiedFlags);
            row->addEvent(clone);
        }
    return row;
}

bool MTempoTrackEditMethods::pasteTransfer(MCommandPreparer& preparer, MContext& context, MTransferTrack* transfer,
                                           const MRangePair& span, int32_t flags, int32_t cloneMode,
                                           MTransferMatrix* groups)
{
    (void)groups;
    MTempoTrackEvent* track = trackOf(context);
    IPtr<MAccessor> walk = walkOf(context, {});
    MDataNode* node = context.getNode();
    if (!transfer || (flags & 0x800) || !track || !walk || !node)
        return false;
    const double a = span.ticks.getStart();
    const double b = span.ticks.getEnd();
    if (!std::isfinite(a) || !std::isfinite(b) || a < 0.0 || b < a)
        return false;
    CmLinkedList sources;
    for (const auto& event : transfer->getEvents())
        if (acceptsEvent(event.get(), context))
            (void)sources.add(event.get());
    CmLinkedList clones;
    if (sources.count() == 0 || !clones.setOwnership(CmContainer::kCounted) ||
        !cloneEvents(context.getRoot(), sources, clones, cloneMode))
        return false;
    const bool insertMode = (flags & 0x1) != 0;
    // The tempo the material after the paste ran at before it: in insert mode that at the span's
    // start (the material moves to its end), otherwise that at its end.
    const float resumeTempo = track->getTempoAtTicks(insertMode ? a : b);
    bool eventResumes = false;
    for (MTempoEvent* event : tempoEditEventsOf(*walk)) {
        const double p = event->getStart();
        if (insertMode) {
            if (p >= a - kTempoTransferAt) {
                eventResumes = eventResumes || std::fabs(p - a) <= kTempoTransferAt;
                tempoEditMove(preparer, node, event, p + (b - a));
            }
        } else if (std::fabs(p - b) <= kTempoTransferAt) {
            eventResumes = true;
        } else if (p >= a - kTempoTransferAt && p < b) {
            preparer.removeEvent(event, &context, false, true);
        }
    }
    for (int32_t i = 0; i < clones.count(); ++i) {
        auto* clone = dynamic_cast<MTempoEvent*>(clones.at(i));
        if (!clone)
            return false;
        const double p = clone->getStart() + a;
        if (p >= b - kTempoTransferAt && b > a)
            continue;
        clone->setStart(p);
        if (std::fabs(p) <= kTempoTransferAt) {
            // The track keeps one first event: the pasted one takes its tempo and kind.
            if (auto* first = dynamic_cast<MTempoEvent*>(node->getAt(0))) {
                preparer.addCommand(new MSetTempoCommand(first, node, clone->getTempo()));
                continue;
            }
            clone->setStart(0.0);
            clone->addFlags(MEvent::kPermanent);
        }
        preparer.insertEvent(clone, &context, true);
    }
    if (!eventResumes && b > a)
        tempoEditInsert(preparer, node, b, resumeTempo, MTempoEvent::kJump);
    return true;
}
