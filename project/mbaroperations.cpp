#include "project/mbaroperations.h"

#include <cmath>
#include <vector>

#include "project/maccessor.h"
#include "project/mcommandpreparer.h"
#include "project/mcontext.h"
#include "project/mdatanode.h"
#include "project/melementcommands.h"
#include "project/minsertcommand.h"
#include "project/mmacrocommand.h"
#include "project/mroot.h"
#include "project/msettempocommand.h"
#include "project/msignaturecommand.h"
#include "project/msignaturemap.h"
#include "project/msignaturetrackevent.h"
#include "project/mtempoevent.h"
#include "project/mtempotrackevent.h"
#include "project/mtimesignatureevent.h"
#include "project/mtrackaction.h"
#include "project/mtraversaltask.h"
#include "transport/time/ttimedomain.h"

using Orvantide::IPtr;

static_assert(MBarOperations::kSwitchedKey == MEvent::fourCC('T', 'D', 'c', 'h'));

namespace {

MBarOperations::DialogHook s_dialogHook = nullptr;

constexpr double kAt = 0.0001;

MSignatureTrackEvent* signatureTrackOf(MRoot* root)
{
    return root ? dynamic_cast<MSignatureTrackEvent*>(root->getSignatureTrack()) : nullptr;
}

MTempoTrackEvent* tempoTrackOf(MRoot* root)
{
    return root ? dynamic_cast<MTempoTrackEvent*>(root->getTempoTrack()) : nullptr;
}

// Whole-note ticks times the signature; a denominator of 0 counts a bar as one whole note.
int64_t barTicks(int64_t numerator, int64_t denominator)
{
    return denominator > 0 ? (numerator * 1920) / denominator : 1920;
}

double barStart(MSignatureTrackEvent& signature, int64_t bar)
{
    return signature.barsToTicks(bar, 0, 0.0);
}

// The tracks whose time is switched, with the context of their parent: every track but the global
// tempo and signature tracks and folders (their children switch on their own). Gathered first: the
// walk reads the tree under its lock, the switch measures content for writing.
class MTimeDomainSwitch : public MTraversalTask {
public:
    int32_t visit(MEvent* event, MContext& context) override
    {
        if (!event || !event->isTrack())
            return kSkip;
        if (dynamic_cast<MTempoTrackEvent*>(event) || dynamic_cast<MSignatureTrackEvent*>(event))
            return kSkip;
        auto* track = static_cast<MTrackEvent*>(event);
        if (!track->isFolderTrack() && track->getNode())
            m_found.push_back({IPtr<MContext>::adopt(new MContext(context)), track});
        return kDescend;
    }

    // False, and the tracks marked by this pass unmarked again, when a track cannot be switched.
    bool run(int32_t pass, const TTimeDomain& musical, MMacroCommand& macro)
    {
        std::vector<MDataNode*> visited;
        std::vector<MTrackEvent*> marked;
        for (Found& found : m_found) {
            MTrackEvent* track = found.track;
            int64_t mark = 0;
            const bool isMarked = track->getAttributes() &&
                                  track->getAttributes()->getInt64(MBarOperations::kSwitchedKey, mark) &&
                                  mark == 1;
            bool switched = true;
            if (pass == 1 && track->getNode()->getDomain() == musical) {
                switched = track->changeContentDomain(*found.parent, macro, TTimeDomain(), visited);
                if (switched) {
                    (void)track->attributes().setInt64(MBarOperations::kSwitchedKey, 1);
                    marked.push_back(track);
                }
            } else if (pass == 0 && isMarked) {
                (void)track->attributes().remove(MBarOperations::kSwitchedKey);
                switched = track->changeContentDomain(*found.parent, macro, musical, visited);
            }
            if (!switched) {
                for (MTrackEvent* undone : marked)
                    (void)undone->attributes().remove(MBarOperations::kSwitchedKey);
                return false;
            }
        }
        return true;
    }

private:
    struct Found {
        IPtr<MContext> parent;
        MTrackEvent* track;
    };
    std::vector<Found> m_found;
};

// Runs the action over every track, the global ones included; false when a track refused.
bool applyToAllTracks(MRoot* root, MTrackAction& action)
{
    return root->walkTree(action, true, true);
}

std::vector<MTempoEvent*> tempoEventsOf(MDataNode* node)
{
    std::vector<MTempoEvent*> events;
    IPtr<MAccessor> walk = node ? node->newAccessor(MLockMode::kRead) : IPtr<MAccessor>();
    if (!walk)
        return events;
    walk->first();
    while (!walk->isDone())
        if (auto* event = dynamic_cast<MTempoEvent*>(walk->next()))
            events.push_back(event);
    return events;
}

void insertTempo(MCommandPreparer& preparer, MDataNode* node, double position, float bpm, int32_t type)
{
    auto event = IPtr<MTempoEvent>::adopt(new MTempoEvent(position, bpm, type));
    preparer.addCommand(new MInsertCommand(event.get(), node));
}

void moveTempo(MCommandPreparer& preparer, MDataNode* node, MTempoEvent* event, double position)
{
    if (std::fabs(position - event->getStart()) > kAt)
        preparer.addCommand(new MMoveInsideCommand(event, node, position, event->getPriority(), -1));
}

} // namespace

void MBarOperations::installDialogHook(DialogHook hook)
{
    s_dialogHook = hook;
}

int32_t MBarOperations::runProcessBarsDialog(CmObject* editUnit, bool check)
{
    if (check)
        return s_dialogHook && s_dialogHook(editUnit, true) ? kCanActAnswer : kHandledAnswer;
    if (s_dialogHook)
        (void)s_dialogHook(editUnit, false);
    return kHandledAnswer;
}

const char* MBarOperations::descriptionOf(BarsOperation::Mode mode)
{
    switch (mode) {
    case BarsOperation::kInsert:
        return "Insert Bars";
    case BarsOperation::kDelete:
        return "Delete Bars";
    case BarsOperation::kReplace:
        return "Replace Bars";
    case BarsOperation::kReinterpret:
        return "Reinterpret Bars";
    }
    return "";
}

bool MBarOperations::processBars(MRoot* root, int32_t firstBar, int32_t count, BarsOperation::Mode mode,
                                 int32_t numerator, int32_t denominator, int32_t barOffset)
{
    MSignatureTrackEvent* signature = signatureTrackOf(root);
    if (!signature || count < 1 || count > kMaxBars)
        return false;
    if (mode != BarsOperation::kDelete &&
        (!MSignatureMap::isValidSignature(numerator, denominator) || denominator == 0))
        return false;
    const int64_t first = int64_t{firstBar} - barOffset - 1;
    if (first < 0 || first + count > INT32_MAX)
        return false;
    const int32_t a = static_cast<int32_t>(first);
    const int32_t b = a + count;

    const double p0 = barStart(*signature, a);
    const double p1 = p0 + static_cast<double>(count * barTicks(numerator, denominator));
    const double p2 = barStart(*signature, b);
    const TTimeDomain musical = root->makeMusicalDomain();
    const double s0 = musical.toSeconds(p0);
    const double s1 = musical.toSeconds(p1);
    const double s2 = musical.toSeconds(p2);

    BarsOperation bars(a, b, numerator, denominator, mode);
    MContext rootContext(root);
    switch (mode) {
    case BarsOperation::kInsert: {
        MCommandPreparer preparer(root);
        MInsertTimeAction action(&preparer, s0, s1 - s0, false, 1, &bars);
        return applyToAllTracks(root, action) && preparer.perform(descriptionOf(mode));
    }
    case BarsOperation::kDelete: {
        MCommandPreparer preparer(root);
        MDeleteTimeAction action(&preparer, s0, s2 - s0, false, 0, &bars);
        return applyToAllTracks(root, action) && preparer.perform(descriptionOf(mode));
    }
    case BarsOperation::kReplace: {
        MCommandPreparer preparer(root);
        if (p1 < p2) {
            MDeleteTimeAction action(&preparer, s1, s2 - s1, false, 0, &bars);
            if (!applyToAllTracks(root, action))
                return false;
        } else {
            MInsertTimeAction action(&preparer, s2, s1 - s2, false, 1, &bars);
            if (!applyToAllTracks(root, action))
                return false;
        }
        return preparer.perform(descriptionOf(mode));
    }
    case BarsOperation::kReinterpret: {
        // Our own reference to the macro: the tracks' return to musical time joins it after it ran,
        // so that one undo takes back the whole operation.
        auto macro = IPtr<MMacroCommand>::adopt(new MMacroCommand);
        MCommandPreparer preparer(root, macro.get());
        IPtr<MMacroCommand> toSeconds = switchTracksTimeDomain(root, rootContext, 1);
        if (toSeconds)
            preparer.addCommand(toSeconds.take());
        const auto unmark = [&] { (void)switchTracksTimeDomain(root, rootContext, 0); };
        if (!reinterpretBars(root, rootContext, preparer, a, b, numerator, denominator) ||
            !preparer.perform(descriptionOf(mode))) {
            unmark();
            return false;
        }
        IPtr<MMacroCommand> back = switchTracksTimeDomain(root, rootContext, 0);
        if (back && macro->getState() == MCommand::kDone)
            macro->executeAndAdd(back.take());
        return true;
    }
    }
    return false;
}

bool MBarOperations::reinterpretBars(MRoot* root, MContext& context, MCommandPreparer& preparer,
                                     int32_t first, int32_t end, int32_t numerator, int32_t denominator)
{
    (void)context;
    MSignatureTrackEvent* signature = signatureTrackOf(root);
    MDataNode* node = signature ? signature->getNode() : nullptr;
    if (!node || first < 0 || end <= first || !MSignatureMap::isValidSignature(numerator, denominator) ||
        denominator == 0)
        return false;
    const int64_t newBar = barTicks(numerator, denominator);
    double change = 0.0;
    for (int32_t bar = first; bar < end; ++bar) {
        const double start = barStart(*signature, bar);
        Orvantide::BarPosition position;
        MTimeSignatureEvent* governing = nullptr;
        if (!signature->findBarPosition(start, &position, &governing))
            return false;
        change += static_cast<double>(newBar - barTicks(position.numerator, position.denominator));
        const bool atStart =
            governing && std::fabs(static_cast<double>(governing->getPosition()) - start) < kAt;
        if (bar == first) {
            if (atStart) {
                preparer.addCommand(new MTimeSignatureCommand(
                    governing, node, static_cast<int16_t>(numerator), static_cast<int16_t>(denominator)));
            } else {
                auto event = IPtr<MTimeSignatureEvent>::adopt(new MTimeSignatureEvent(
                    std::llround(start), static_cast<int16_t>(numerator), static_cast<int16_t>(denominator)));
                preparer.addCommand(new MInsertCommand(event.get(), node));
            }
        } else if (atStart) {
            preparer.addCommand(new MRemoveCommand(governing, node));
        }
    }
    const double endStart = barStart(*signature, end);
    Orvantide::BarPosition position;
    MTimeSignatureEvent* atEnd = nullptr;
    if (!signature->findBarPosition(endStart, &position, &atEnd))
        return false;
    if (!atEnd || std::fabs(static_cast<double>(atEnd->getPosition()) - endStart) >= kAt) {
        const int64_t resumed = int64_t{end - first} * newBar + std::llround(barStart(*signature, first));
        auto event = IPtr<MTimeSignatureEvent>::adopt(
            new MTimeSignatureEvent(resumed, position.numerator, position.denominator));
        preparer.addCommand(new MInsertCommand(event.get(), node));
    }
    if (change != 0.0)
        reinterpretTempo(root, preparer, first, end, numerator, denominator, change);
    return true;
}

void MBarOperations::reinterpretTempo(MRoot* root, MCommandPreparer& preparer, int32_t first, int32_t end,
                                      int32_t numerator, int32_t denominator, double change)
{
    MSignatureTrackEvent* signature = signatureTrackOf(root);
    MTempoTrackEvent* tempo = tempoTrackOf(root);
    MDataNode* node = tempo ? tempo->getNode() : nullptr;
    if (!signature || !node || end <= first || denominator == 0)
        return;
    const std::vector<MTempoEvent*> events = tempoEventsOf(node);
    if (events.empty())
        return;
    // The last event at or before a position (the first one governs from 0).
    const auto governing = [&](double position) {
        MTempoEvent* found = events.front();
        for (MTempoEvent* event : events)
            if (event->getStart() <= position + kAt)
                found = event;
        return found;
    };

    const double p0 = barStart(*signature, first);
    const double newBar = static_cast<double>(barTicks(numerator, denominator));
    const double newEnd = newBar * (end - first) + p0;
    const double oldEnd = barStart(*signature, end);
    for (int32_t bar = first, k = 0; bar < end; ++bar, ++k) {
        const double start = barStart(*signature, bar);
        const double next = barStart(*signature, bar + 1);
        Orvantide::BarPosition position;
        if (!signature->getBarPosition(start, &position))
            return;
        const double ratio = newBar / static_cast<double>(barTicks(position.numerator, position.denominator));
        const double newStart = k * newBar + p0;
        MTempoEvent* found = governing(start);
        if (std::fabs(found->getStart() - start) >= kAt)
            insertTempo(preparer, node, newStart, static_cast<float>(tempo->getTempoAtTicks(start) * ratio),
                        found->getType());
        for (MTempoEvent* event : events) {
            const double at = event->getStart();
            if (at < start - kAt || at >= next - kAt)
                continue;
            moveTempo(preparer, node, event, at - start + newStart);
            preparer.addCommand(
                new MSetTempoCommand(event, node, static_cast<float>(event->getTempo() * ratio)));
        }
    }
    // After the range the music runs at the tempo it had at the old end: a tempo event there follows
    // by the change like every later one; otherwise that tempo is written at the new end.
    MTempoEvent* atOldEnd = governing(oldEnd);
    if (std::fabs(atOldEnd->getStart() - oldEnd) >= kAt)
        insertTempo(preparer, node, newEnd, tempo->getTempoAtTicks(oldEnd), atOldEnd->getType());
    for (MTempoEvent* event : events)
        if (event->getStart() >= oldEnd - kAt)
            moveTempo(preparer, node, event, event->getStart() + change);
}

IPtr<MMacroCommand> MBarOperations::switchTracksTimeDomain(MRoot* root, MContext& context, int32_t pass)
{
    (void)context;
    if (!root || (pass != 0 && pass != 1))
        return {};
    auto macro = IPtr<MMacroCommand>::adopt(new MMacroCommand);
    MTimeDomainSwitch task;
    (void)root->walkTree(task, true, true);
    if (!task.run(pass, root->makeMusicalDomain(), *macro) || macro->count() == 0)
        return {};
    return macro;
}
