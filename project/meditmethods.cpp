#include "project/meditmethods.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

#include "foundation/object/cmcontainer.h"
#include "foundation/object/cmlinkedlist.h"
#include "project/maccessor.h"
#include "project/mcommandpreparer.h"
#include "project/mcontext.h"
#include "project/mdatanode.h"
#include "project/melementcommands.h"
#include "project/mevent.h"
#include "project/mmacrocommand.h"
#include "project/mprojectactioninterpreter.h"
#include "project/mreplacecommand.h"
#include "project/mroot.h"
#include "project/msetnodecommand.h"
#include "project/mshufflecommands.h"
#include "project/msizecommand.h"
#include "project/msplitcommand.h"
#include "project/mvirtualgroupcommands.h"
#include "project/mtrackevent.h"
#include "project/mtransfermatrix.h"
#include "project/mtransfertrack.h"
#include "project/mvirtualgroup.h"
#include "project/mvirtualgroupevent.h"

using Orvantide::IPtr;

namespace {

// Installed once at start-up, read on the user-interface thread; atomics keep a late install sound.
std::atomic<uint8_t*> s_editDeleteOverlaps{nullptr};
std::atomic<uint8_t*> s_editPartNameToTrack{nullptr};
std::atomic<uint8_t*> s_editAutomationFollows{nullptr};

bool editPreference(const std::atomic<uint8_t*>& slot)
{
    const uint8_t* flag = slot.load();
    return flag && *flag != 0;
}

// Where an event moved later by a gap of length seconds starting at gapStart lands, locally.
double editShiftedStart(MContext& context, MEvent* event, const MTimeSpan& span, bool shiftInContext)
{
    const double gapStart = span.seconds.start;
    const double length = span.seconds.length();
    if (shiftInContext)
        return event->getStart() + (context.fromSeconds(gapStart + length) - context.fromSeconds(gapStart));
    if (context.getTimeFormat().isMusical())
        return event->getStart() + span.ticks.length();
    return context.fromSeconds(context.getEventStartSeconds(event) + length);
}

// The start, length and offset an event gets when its start (or end) moves to a time, read off the
// event itself with the context's own conversions and put back at once.
struct EditSizeResult {
    double start;
    double length;
    double offset;
};

EditSizeResult editSizedValues(MEvent* event, MContext& context, const double* startSeconds,
                               const double* endSeconds)
{
    const double oldStart = event->getStart();
    const double oldLength = event->getLength();
    const double oldOffset = event->getOffset();
    if (startSeconds)
        context.trimEventStartTo(event, *startSeconds);
    if (endSeconds)
        context.setEventEndSeconds(event, *endSeconds);
    const EditSizeResult result{event->getStart(), event->getLength(), event->getOffset()};
    event->setStart(oldStart);
    event->setLength(oldLength);
    event->setOffset(oldOffset);
    return result;
}

void editAddSize(MCommandPreparer& preparer, MEvent* event, MContext& context, const double* startSeconds,
                 const double* endSeconds)
{
    const EditSizeResult sized = editSizedValues(event, context, startSeconds, endSeconds);
    uint32_t changes = MSizeCommand::kLength;
    if (startSeconds)
        changes |= MSizeCommand::kStart | MSizeCommand::kOffset;
    preparer.addCommand(new MSizeCommand(event, context.getNode(), sized.start, sized.length, sized.offset, changes));
}

// Collects the events of a walk first: the commands prepared for one event must not disturb the walk.
std::vector<MEvent*> editEventsOf(MAccessor& accessor)
{
    std::vector<MEvent*> events;
    accessor.first();
    while (!accessor.isDone())
        if (MEvent* event = accessor.next())
            events.push_back(event);
    return events;
}

// Splits the event; the pieces lie in no node yet, whatever their copy took over from the event (a
// piece that seems to lie in the node already would never be put there).
bool editSplit(MEvent* event, MContext& context, double seconds, IPtr<MEvent>& left, IPtr<MEvent>& right)
{
    if (!event->split(context, seconds, left, right) || !left || !right)
        return false;
    left->setParentNode(nullptr);
    right->setParentNode(nullptr);
    return true;
}

// The piece of an event after a time, or null when the time does not cut it.
IPtr<MEvent> editPieceAfter(MEvent* event, MContext& context, double seconds)
{
    IPtr<MEvent> left;
    IPtr<MEvent> right;
    if (!editSplit(event, context, seconds, left, right))
        return {};
    return right;
}

IPtr<MEvent> editPieceBefore(MEvent* event, MContext& context, double seconds)
{
    IPtr<MEvent> left;
    IPtr<MEvent> right;
    if (!editSplit(event, context, seconds, left, right))
        return {};
    return left;
}

// A new replacement of the event by the pieces (null pieces are left out); the command takes its
// own references to them.
void editAddReplace(MCommandPreparer& preparer, MContext& context, MEvent* event,
                    std::initializer_list<MEvent*> pieces)
{
    auto* replace = new MReplaceCommand(context.getNode(), event, nullptr);
    for (MEvent* piece : pieces)
        if (piece)
            replace->addNew(piece);
    preparer.addCommand(replace);
}

bool editSpans(double a, double e, double x)
{
    return a < x && x < e;
}

// A stretch of time an edit can take: finite, and not negative (empty only where allowZero).
bool editUsableSpan(double start, double length, bool allowZero)
{
    return std::isfinite(start) && std::isfinite(length) && (allowZero ? length >= 0.0 : length > 0.0);
}

} // namespace

MEditMethods::~MEditMethods() = default;

MEditMethods& MEditMethods::defaultMethods()
{
    static MEditMethods methods;
    return methods;
}

bool MEditMethods::acceptsEvent(MEvent* event, MContext& context)
{
    (void)event;
    (void)context;
    return false;
}

bool MEditMethods::prepareNewEvent(MContext& context, MEvent* event)
{
    (void)context;
    (void)event;
    return true;
}

const TTimeDomain& MEditMethods::getDomain(MContext& context, MEvent* event)
{
    if (event)
        if (MDataNode* node = event->getNode())
            return node->getDomain();
    return context.getTimeFormat();
}

MEvent* MEditMethods::moveTo(MContext& context, CmObject* object, double seconds)
{
    auto* event = dynamic_cast<MEvent*>(object);
    if (!event)
        return nullptr;
    context.setEventStartSeconds(event, seconds, false);
    return event;
}

bool MEditMethods::cloneEvents(MRoot* root, const CmContainer& source, CmContainer& target, int32_t mode)
{
    (void)root;
    if (target.ownership() == CmContainer::kPlain || mode < 0 || mode > 2)
        return false;
    const int32_t before = target.count();
    for (int32_t i = 0; i < source.count(); ++i) {
        auto* event = dynamic_cast<MEvent*>(source.at(i));
        int32_t cloneMode = 0;
        if (mode == 1)
            cloneMode = 2;
        else if (mode == 2 && event && event->getNode() && event->getNode()->getUseCount() > 1)
            cloneMode = 2;
        IPtr<MEvent> copy = event ? event->clone(cloneMode) : IPtr<MEvent>();
        bool added = false;
        if (copy) {
            if (target.ownership() == CmContainer::kOwned) {
                added = target.add(copy.get());
                if (added)
                    copy.take();
            } else {
                added = target.add(copy.get());
            }
        }
        if (!added) {
            while (target.count() > before)
                target.removeAt(target.count() - 1);
            return false;
        }
    }
    return true;
}

IPtr<MEvent> MEditMethods::createPart(MContext& context, int32_t argument)
{
    (void)context;
    (void)argument;
    return {};
}

int32_t MEditMethods::interpretAction(CmObject* target, GAction* action, int32_t argument)
{
    (void)target;
    (void)action;
    (void)argument;
    return 0;
}

bool MEditMethods::deleteEvent(MCommandPreparer& preparer, MContext& context, MEvent* event)
{
    return preparer.removeEvent(event, &context, false, false);
}

bool MEditMethods::setMuted(MCommandPreparer& preparer, MContext& context, MEvent* event, bool muted)
{
    if (!event || event->hasFlag(kLockedFlag) || !context.getNode())
        return false;
    preparer.addCommand(new MMuteCommand(event, context.getNode(), muted));
    return true;
}

bool MEditMethods::dropOnEvent(MContext& context, MEvent* event, CmObject* object)
{
    (void)context;
    (void)event;
    (void)object;
    return false;
}

bool MEditMethods::stretchTo(MEvent* event, MContext& context, MMacroCommand* macro, double seconds, bool atStart)
{
    (void)event;
    (void)context;
    (void)macro;
    (void)seconds;
    (void)atStart;
    return false;
}

bool MEditMethods::moveOrSize(int32_t flags, MEvent* event, MContext& context, MCommandPreparer& preparer,
                              double seconds)
{
    if (!event || !context.getNode())
        return false;
    if (flags & kStretch)
        return stretchTo(event, context, preparer.getMacro(), seconds, (flags & kAtEnd) == 0);
    if ((flags & kSnap) && (flags & kSize))
        event->getSnapPoint(context, seconds);
    const double target = context.fromSeconds(seconds);
    if (flags & kAtEnd) {
        if (target == context.getEventEnd(event))
            return false;
        if (flags & kSize)
            prepareSizeEnd(preparer, event, context, target);
        else
            prepareMoveEnd(preparer, event, context, target);
        return true;
    }
    if (target == event->getStart())
        return false;
    if (flags & kSize)
        prepareSizeStart(preparer, event, context, target);
    else
        prepareMoveStart(preparer, event, context, target);
    return true;
}

bool MEditMethods::insertTime(MCommandPreparer& preparer, MContext& context, const MTimeSpan& span, bool testOnly,
                              bool shiftInContext, IPtr<MAccessor> accessor, CmObject* extra)
{
    (void)extra;
    const double s = span.seconds.start;
    const double length = span.seconds.length();
    if (!editUsableSpan(s, length, false))
        return false;
    IPtr<MAccessor> walk = walkOf(context, std::move(accessor));
    if (!walk)
        return false;
    MDataNode* node = context.getNode();
    for (MEvent* event : editEventsOf(*walk)) {
        const double a = context.getEventStartSeconds(event);
        const double e = context.getEventEndSeconds(event);
        if (editSpans(a, e, s)) {
            if (event->hasFlag(kLockedFlag))
                return false;
            if (testOnly)
                return true;
            IPtr<MEvent> left;
            IPtr<MEvent> right;
            if (!editSplit(event, context, s, left, right))
                return false;
            right->setStart(editShiftedStart(context, right.get(), span, shiftInContext));
            auto* command = new MSplitCommand(node, event, left.get());
            command->addNew(right.get());
            preparer.addCommand(command);
        } else if (a >= s) {
            if (event->hasFlag(kPositionLockedFlag))
                return false;
            if (testOnly)
                return true;
            preparer.addCommand(new MMoveInsideCommand(event, node, editShiftedStart(context, event, span, shiftInContext),
                                                       event->getPriority(), -1));
        }
    }
    return !testOnly;
}

bool MEditMethods::deleteTime(MCommandPreparer& preparer, MContext& context, double start, double length,
                              bool testOnly, bool shiftInContext, IPtr<MAccessor> accessor, CmObject* extra)
{
    (void)extra;
    if (!editUsableSpan(start, length, false))
        return false;
    IPtr<MAccessor> walk = walkOf(context, std::move(accessor));
    if (!walk)
        return false;
    MDataNode* node = context.getNode();
    const double s = start;
    const double end = s + length;
    const double removed = context.fromSeconds(end) - context.fromSeconds(s);
    for (MEvent* event : editEventsOf(*walk)) {
        if (!event->canRemove())
            continue;
        const double a = context.getEventStartSeconds(event);
        const double e = context.getEventEndSeconds(event);
        if (a >= end) {
            if (testOnly)
                return true;
            const double moved = shiftInContext ? event->getStart() - removed : context.fromSeconds(a - length);
            preparer.addCommand(new MMoveInsideCommand(event, node, moved, event->getPriority(), -1));
        } else if (editSpans(a, e, s)) {
            if (testOnly)
                return true;
            IPtr<MEvent> before = editPieceBefore(event, context, s);
            IPtr<MEvent> after;
            if (e > end) {
                after = editPieceAfter(event, context, end);
                if (after)
                    context.setEventStartSeconds(after.get(), s, false);
            }
            if (!before)
                return false;
            editAddReplace(preparer, context, event, {before.get(), after.get()});
        } else if (a >= s && e <= end) {
            if (testOnly)
                return true;
            preparer.removeEvent(event, &context, false, false);
        } else if (a >= s && a < end && e > end) {
            if (testOnly)
                return true;
            IPtr<MEvent> after = editPieceAfter(event, context, end);
            if (!after)
                return false;
            context.setEventStartSeconds(after.get(), s, false);
            editAddReplace(preparer, context, event, {after.get()});
        }
    }
    return !testOnly;
}

bool MEditMethods::deleteRange(MCommandPreparer& preparer, MContext& context, double start, double length,
                               bool testOnly, IPtr<MAccessor> accessor, bool editableByFlag)
{
    if (!editUsableSpan(start, length, false))
        return false;
    IPtr<MAccessor> walk = walkOf(context, std::move(accessor));
    if (!walk)
        return false;
    MDataNode* node = context.getNode();
    const double s = start;
    const double end = s + length;
    // The range is cleared, not closed: removals must not shuffle. The commands still land in the
    // caller's macro, and one shuffle after the edit closes the gap when the caller asked for shuffle.
    MCommandPreparer plain(preparer.getRoot(), testOnly ? nullptr : preparer.getMacro(), false);
    if (!testOnly && preparer.isShuffle())
        preparer.addToSubMacro(
            new MShuffleMoveVCommand(node, context.fromSeconds(s), -(context.fromSeconds(end) - context.fromSeconds(s))));
    for (MEvent* event : editEventsOf(*walk)) {
        if (event->hasFlag(kRecordFlag))
            continue;
        const bool taken = event->canRemove() || (editableByFlag && !event->hasFlag(kPositionLockedFlag));
        if (!taken)
            continue;
        const double a = context.getEventStartSeconds(event);
        if (event->isPointEvent()) {
            if (a > end)
                break;
            if (a >= s) {
                if (testOnly)
                    return true;
                plain.removeEvent(event, &context, editableByFlag, false);
            }
            continue;
        }
        if (a >= end)
            break;
        const double e = context.getEventEndSeconds(event);
        if (editSpans(a, e, s)) {
            if (testOnly)
                return true;
            IPtr<MEvent> before = editPieceBefore(event, context, s);
            IPtr<MEvent> after = e > end ? editPieceAfter(event, context, end) : IPtr<MEvent>();
            if (!before)
                return false;
            editAddReplace(plain, context, event, {before.get(), after.get()});
        } else if (a >= s && e <= end) {
            if (testOnly)
                return true;
            plain.removeEvent(event, &context, editableByFlag, false);
        } else if (a >= s && e > end) {
            if (testOnly)
                return true;
            IPtr<MEvent> after = editPieceAfter(event, context, end);
            if (!after)
                return false;
            editAddReplace(plain, context, event, {after.get()});
        }
    }
    return !testOnly;
}

bool MEditMethods::overwriteRange(MCommandPreparer& preparer, MContext& context, double start, double end,
                                  CmObject* source)
{
    (void)preparer;
    (void)context;
    (void)start;
    (void)end;
    (void)source;
    return false;
}

bool MEditMethods::cropToRange(MCommandPreparer& preparer, MContext& context, double start, double length,
                               bool testOnly, IPtr<MAccessor> accessor)
{
    if (!editUsableSpan(start, length, false))
        return false;
    IPtr<MAccessor> walk = walkOf(context, std::move(accessor));
    if (!walk)
        return false;
    const double s = start;
    const double end = s + length;
    for (MEvent* event : editEventsOf(*walk)) {
        const double a = context.getEventStartSeconds(event);
        if (a >= end)
            break;
        if (event->hasFlag(kSizeLockedFlag))
            continue;
        const double e = context.getEventEndSeconds(event);
        // Test only answers exactly whether something would be sized, not whether an edge is touched.
        if (a < s && e > s) {
            if (testOnly)
                return true;
            editAddSize(preparer, event, context, &s, e > end ? &end : nullptr);
        } else if (a >= s && e > end) {
            if (testOnly)
                return true;
            editAddSize(preparer, event, context, nullptr, &end);
        }
    }
    return !testOnly;
}

bool MEditMethods::shortenTo(MCommandPreparer& preparer, bool atStart, MEvent* event, MContext& context,
                             double seconds, bool testOnly)
{
    if (!event || !context.getNode())
        return false;
    if (atStart) {
        if (!(seconds > context.getEventStartSeconds(event)))
            return false;
        if (!testOnly)
            prepareSizeStart(preparer, event, context, context.fromSeconds(seconds));
        return true;
    }
    if (!(seconds < context.getEventEndSeconds(event)))
        return false;
    if (!testOnly)
        prepareSizeEnd(preparer, event, context, context.fromSeconds(seconds));
    return true;
}

bool MEditMethods::splitRange(MCommandPreparer& preparer, MContext& context, double start, double length,
                              bool testOnly, bool selectedOnly, IPtr<MAccessor> accessor)
{
    if (!editUsableSpan(start, length, true))
        return false;
    IPtr<MAccessor> walk = walkOf(context, std::move(accessor));
    if (!walk)
        return false;
    const double s = start;
    const double end = s + length;
    MRoot* root = preparer.getRoot() ? preparer.getRoot() : context.getRoot();
    std::vector<MVirtualGroupEvent*> groups;
    std::vector<MEvent*> split;
    auto chosen = [&](MEvent* event) {
        return !selectedOnly || event->hasFlag(MEvent::kSelected) || selectedThroughFolder(event, context);
    };
    for (MEvent* event : editEventsOf(*walk)) {
        if (!canSplit(event))
            continue;
        const double a = context.getEventStartSeconds(event);
        if (a >= end)
            break;
        const double e = context.getEventEndSeconds(event);
        // Test only answers exactly whether a cut would be prepared, not whether an edge is touched.
        MSplitCommand* command = nullptr;
        if (editSpans(a, e, s)) {
            if (!chosen(event))
                continue;
            if (testOnly)
                return true;
            command = preparer.split(event, &context, s);
            if (command && length > 0.0 && editSpans(a, e, end))
                preparer.addSplitPosition(command, end);
        } else if (length > 0.0 && editSpans(a, e, end)) {
            if (!chosen(event))
                continue;
            if (testOnly)
                return true;
            command = preparer.split(event, &context, end);
        }
        if (!command)
            continue;
        split.push_back(event);
        if (event->hasFlag(kGroupedFlag) && root)
            if (MVirtualGroupEvent* group = root->findVirtualGroup(event);
                group && std::find(groups.begin(), groups.end(), group) == groups.end())
                groups.push_back(group);
    }
    if (testOnly)
        return false;
    // A group cut on one member is cut on all its members in this node, so that it splits whole.
    for (MVirtualGroupEvent* group : groups) {
        MVirtualGroup* members = group->getGroup();
        for (int32_t i = 0; members && i < members->getCount(); ++i) {
            MEvent* member = members->getAt(i);
            if (!member || member->getParentNode() != context.getNode() ||
                std::find(split.begin(), split.end(), member) != split.end())
                continue;
            if (!editSpans(context.getEventStartSeconds(member), context.getEventEndSeconds(member), s))
                continue;
            if (preparer.split(member, &context, s))
                split.push_back(member);
        }
    }
    return true;
}

bool MEditMethods::glueEvents(MCommandPreparer& preparer, const CmContainer& events, MContext* context)
{
    if (!context || events.count() < 2 || !context->getNode())
        return false;
    if (MTrackEvent* track = context->getTrack(); track && track->isLocked())
        return false;
    auto* first = dynamic_cast<MEvent*>(events.at(0));
    if (!first)
        return false;
    IPtr<MEvent> result = IPtr<MEvent>::share(first);
    for (int32_t i = 1; i < events.count(); ++i) {
        auto* next = dynamic_cast<MEvent*>(events.at(i));
        IPtr<MEvent> glued = next ? result->glue(*context, next) : IPtr<MEvent>();
        if (!glued)
            break;
        result = glued;
    }
    if (result.get() == first)
        return false;
    auto* replace = new MReplaceCommand(context->getNode(), nullptr, nullptr);
    for (int32_t i = 0; i < events.count(); ++i)
        if (auto* event = dynamic_cast<MEvent*>(events.at(i)))
            replace->addOld(event);
    replace->addNew(result.get());
    preparer.addCommand(replace);
    return true;
}

IPtr<MCommand> MEditMethods::createTransposeCommand(MEvent* event, MDataNode* node, int32_t semitones,
                                                    bool& refused)
{
    (void)event;
    (void)node;
    (void)semitones;
    refused = false;
    return {};
}

bool MEditMethods::setRootKey(MCommandPreparer& preparer, MEvent* event, int32_t key)
{
    (void)preparer;
    (void)event;
    (void)key;
    return false;
}

void MEditMethods::adoptClipSettings(MTrackEvent* track, CmObject* clip)
{
    (void)track;
    (void)clip;
}

bool MEditMethods::canSplit(MEvent* event)
{
    return event && !event->hasFlag(kLockedFlag) && !event->isPointEvent();
}

bool MEditMethods::makeUnique(MCommandPreparer& preparer, MContext& context, MEvent* event)
{
    MDataNode* content = event ? event->getNode() : nullptr;
    if (!content || !context.getNode())
        return false;
    auto copy = IPtr<MDataNode>::adopt(dynamic_cast<MDataNode*>(content->clone()));
    if (!copy)
        return false;
    preparer.addCommand(new MSetNodeCommand(event, context.getNode(), copy.get()));
    return true;
}

bool MEditMethods::canMakeUnique(MEvent* event)
{
    return event && event->isFreeForEdit() && event->getNode() && !event->hasFlag(kLockedFlag);
}

bool MEditMethods::deleteOverlaps()
{
    return editPreference(s_editDeleteOverlaps);
}

double MEditMethods::getLengthInContext(MContext& context, MEvent* event)
{
    return context.getEventLengthInContext(event);
}

bool MEditMethods::isSelectedInFolder(MTrackEvent* track, MEvent* event, MContext& context)
{
    (void)track;
    (void)event;
    (void)context;
    return false;
}

bool MEditMethods::isSharedPartOfOtherDomain(MEvent* event, MContext& context)
{
    if (!event || !event->isPart() || !event->getNode() || event->getNode()->getUseCount() <= 1)
        return false;
    MTrackEvent* track = context.getTrack();
    MDataNode* trackContent = track ? track->getNode() : nullptr;
    if (!trackContent)
        return false;
    return event->getContentDomain().getFormat() != trackContent->getDomain().getFormat();
}

bool MEditMethods::selectedThroughFolder(MEvent* event, MContext& context)
{
    MTrackEvent* track = context.getTrack();
    // Bounded: a broken tree must not loop.
    for (int32_t depth = 0; track && depth < 256; ++depth) {
        MEditMethods* methods = track->editMethods();
        if (methods && methods->isSelectedInFolder(track, event, context))
            return true;
        MDataNode* container = track->getParentNode();
        track = container ? dynamic_cast<MTrackEvent*>(container->getFirstOwner()) : nullptr;
    }
    return false;
}

void MEditMethods::installPreferences(uint8_t* deleteOverlaps, uint8_t* partNameToTrack,
                                      uint8_t* automationFollowsEvents)
{
    s_editDeleteOverlaps.store(deleteOverlaps);
    s_editPartNameToTrack.store(partNameToTrack);
    s_editAutomationFollows.store(automationFollowsEvents);
}

bool MEditMethods::partNameToTrack()
{
    return editPreference(s_editPartNameToTrack);
}

bool MEditMethods::automationFollowsEvents()
{
    return editPreference(s_editAutomationFollows);
}

void MEditMethods::setAutomationFollowsEvents(bool on)
{
    if (uint8_t* flag = s_editAutomationFollows.load())
        *flag = on ? 1 : 0;
}

bool MEditMethods::registerActionInterpreter(MProjectActionInterpreter* interpreter)
{
    return MProjectActionInterpreter::registerInterpreter(interpreter);
}

int32_t MEditMethods::runActionInterpreters(CmObject* target, GAction* action, int32_t argument)
{
    return MProjectActionInterpreter::runInterpreters(target, action, argument);
}

void MEditMethods::prepareSizeStart(MCommandPreparer& preparer, MEvent* event, MContext& context, double local)
{
    const double seconds = context.toSeconds(local);
    editAddSize(preparer, event, context, &seconds, nullptr);
}

void MEditMethods::prepareSizeEnd(MCommandPreparer& preparer, MEvent* event, MContext& context, double local)
{
    const double seconds = context.toSeconds(local);
    editAddSize(preparer, event, context, nullptr, &seconds);
}

void MEditMethods::prepareMoveStart(MCommandPreparer& preparer, MEvent* event, MContext& context, double local)
{
    preparer.addCommand(new MMoveInsideCommand(event, context.getNode(), local, event->getPriority(), -1));
}

void MEditMethods::prepareMoveEnd(MCommandPreparer& preparer, MEvent* event, MContext& context, double local)
{
    const double length = context.getEventEnd(event) - event->getStart();
    preparer.addCommand(new MMoveInsideCommand(event, context.getNode(), local - length, event->getPriority(), -1));
}

IPtr<MAccessor> MEditMethods::walkOf(MContext& context, IPtr<MAccessor> given)
{
    if (given)
        return given;
    MDataNode* node = context.getNode();
    return node ? node->newAccessor(MLockMode::kRead) : IPtr<MAccessor>();
}

// ---- transfer

IPtr<MTransferTrack> MEditMethods::copyRange(MContext& context, double start, double length, int32_t flags,
                                             int32_t cloneMode, MTransferMatrix* groups)
{
    const double s = start;
    const double e = start + length;
    if (!std::isfinite(s) || !std::isfinite(e) || length < 0.0)
        return {};
    IPtr<MAccessor> walk = walkOf(context, {});
    if (!walk)
        return {};
    const bool inside = (flags & 0x2) != 0;
    CmLinkedList taken;
    for (MEvent* event : editEventsOf(*walk)) {
        // Tracks inside a folder are copied by their own rows.
        if (event->isTrack() || event->hasFlag(kRecordFlag))
            continue;
        const bool takeIt = (flags & 0x1) ? !event->hasFlag(kPositionLockedFlag) : event->isEditable();
        if (!takeIt)
            continue;
        const double a = context.getEventStartSeconds(event);
        const double b = context.getEventEndSeconds(event);
        if (a > e)
            break;
        const bool wanted = event->isPointEvent() ? (s <= a && a <= e)
                            : inside             ? (s <= a && b <= e)
                                                 : (s < b && a < e);
        if (wanted)
            (void)taken.add(event);
    }
    if (taken.count() == 0)
        return {};
    CmLinkedList clones;
    if (!clones.setOwnership(CmContainer::kCounted) || !cloneEvents(context.getRoot(), taken, clones, cloneMode))
        return {};
    auto row = IPtr<MTransferTrack>::adopt(new MTransferTrack(context, 0, (flags & 0x8) == 0));
    row->setFlags(((static_cast<uint32_t>(flags) >> 11) << 8 & 0x1FFFFFFFu) | ((flags & 0x8) ? 0u : 1u));
    const double origin = context.fromSeconds(s);
    for (int32_t i = 0; i < clones.count(); ++i) {
        auto* source = dynamic_cast<MEvent*>(taken.at(i));
        auto* clone = dynamic_cast<MEvent*>(clones.at(i));
        if (!source || !clone)
            return {};
        if (!(flags & 0x1))
            clone->clearFlags(kPositionLockedFlag);
        clone->clearFlags(MEvent::kNotCopiedFlags);
        if (!inside && !clone->isPointEvent()) {
            if (context.getEventStartSeconds(clone) < s)
                context.setEventStartSeconds(clone, s, true);
            if (context.getEventEndSeconds(clone) > e)
                context.setEventEndSeconds(clone, e);
        }
        clone->setStart(clone->getStart() - origin);
        row->addEvent(clone);
        if (groups && source->hasFlag(kGroupedFlag))
            copyGroupMembership(context.getRoot(), source, clone, *groups);
    }
    return row;
}

void MEditMethods::copyGroupMembership(MRoot* root, MEvent* source, MEvent* clone, MTransferMatrix& groups)
{
    MVirtualGroupEvent* group = root ? root->findVirtualGroup(source) : nullptr;
    if (!group)
        return;
    MVirtualGroupEvent* copied = groups.findVirtualGroupNamed(group->getName());
    if (!copied)
        copied = groups.addVirtualGroup(group->getName());
    if (MVirtualGroup* members = copied ? copied->getGroup() : nullptr)
        (void)members->insert(clone);
}

bool MEditMethods::pasteTransfer(MCommandPreparer& preparer, MContext& context, MTransferTrack* transfer,
                                 const MRangePair& span, int32_t flags, int32_t cloneMode, MTransferMatrix* groups)
{
    MTrackEvent* track = context.getTrack();
    if (!transfer || (track && track->isLocked()) || !context.getNode())
        return false;
    if (flags & 0x800)
        return true;
    const TTimeDomain& rowDomain = transfer->getDomain();
    const bool sameDomain = rowDomain == context.getTimeFormat();
    const bool musicalRow = rowDomain.isMusical();
    // The span's length in the row's own units.
    const double spanLength = musicalRow ? span.ticks.getEnd() - span.ticks.getStart()
                                         : rowDomain.fromSeconds(span.seconds.getEnd()) -
                                               rowDomain.fromSeconds(span.seconds.getStart());
    CmLinkedList sources;
    for (const auto& event : transfer->getEvents()) {
        const double at = event->getStart();
        if (at >= 0.0 && (at < spanLength || (at == 0.0 && spanLength == 0.0)) && acceptsEvent(event.get(), context))
            (void)sources.add(event.get());
    }
    if (sources.count() == 0)
        return false;
    CmLinkedList clones;
    if (!clones.setOwnership(CmContainer::kCounted) || !cloneEvents(context.getRoot(), sources, clones, cloneMode))
        return false;
    if (flags & 0x1) {
        const MTimeSpan inserted(span.ticks.getStart(), span.ticks.getEnd(), span.seconds.getStart(),
                                 span.seconds.getEnd());
        if (!insertTime(preparer, context, inserted, false, false, {}, nullptr))
            return false;
    }
    const double localStart = musicalRow && sameDomain ? context.fromTicks(span.ticks.getStart())
                                                       : context.fromSeconds(span.seconds.getStart());
    const double localEnd = musicalRow && sameDomain ? context.fromTicks(span.ticks.getEnd())
                                                     : context.fromSeconds(span.seconds.getEnd());
    // Absolute seconds of a position of the row, for rows of another domain.
    const auto rowSeconds = [&](double position) {
        if (musicalRow)
            return context.ticksToSeconds(span.ticks.getStart() + position);
        return rowDomain.toSeconds(rowDomain.fromSeconds(span.seconds.getStart()) + position);
    };
    // One new project group per copied group, shared by every row of the paste; its command runs
    // after the inserts prepared so far, and later rows add their members before anything runs.
    std::vector<IPtr<MVGroupCreateCommand>> newGroups;
    for (int32_t i = 0; i < clones.count(); ++i) {
        auto* clone = dynamic_cast<MEvent*>(clones.at(i));
        if (!clone)
            return false;
        clone->clearFlags(MEvent::kVirtualGroupMember);
        if (MVirtualGroupEvent* copied = groups ? groups->findVirtualGroupOf(dynamic_cast<MEvent*>(sources.at(i)))
                                                : nullptr;
            copied && context.getRoot()) {
            MVGroupCreateCommand* command = groups->findPastedGroup(copied, &preparer);
            if (!command) {
                auto made = IPtr<MVGroupCreateCommand>::adopt(new MVGroupCreateCommand(context.getRoot(), copied->getName()));
                groups->setPastedGroup(copied, &preparer, made.get());
                command = made.get();
                newGroups.push_back(std::move(made));
            }
            command->addObject(clone);
        }
        if (sameDomain) {
            clone->setStart(clone->getStart() + localStart);
        } else {
            const double startSeconds = rowSeconds(clone->getStart());
            const double endSeconds = rowSeconds(clone->getStart() + clone->getLength());
            clone->setStart(context.fromSeconds(startSeconds));
            if (!clone->isPointEvent())
                clone->setLength(context.secondsToEventLength(clone, endSeconds - startSeconds));
        }
        if (!clone->isPointEvent() && clone->getStart() + clone->getLength() > localEnd)
            clone->setLength(std::max(0.0, localEnd - clone->getStart()));
        if (flags & 0x10)
            clone->addFlags(MEvent::kSelected);
        (void)prepareNewEvent(context, clone);
        preparer.insertEvent(clone, &context, (flags & 0x4) == 0);
    }
    for (IPtr<MVGroupCreateCommand>& command : newGroups)
        preparer.addCommand(command.take());
    return true;
}
