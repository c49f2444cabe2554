#include "project/mcommandpreparer.h"

#include <algorithm>
#include <atomic>
#include <limits>

#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cmlinkedlist.h"
#include "project/gaction.h"
#include "project/maccessor.h"
#include "project/mcontext.h"
#include "project/mdatanode.h"
#include "project/melementcommands.h"
#include "project/mevent.h"
#include "project/mhideautotrackcommand.h"
#include "project/minsertcommand.h"
#include "project/mlistnode.h"
#include "project/mmacrocommand.h"
#include "project/mmovecommand.h"
#include "project/mroot.h"
#include "project/mshufflecommands.h"
#include "project/msizecommand.h"
#include "project/msplitcommand.h"
#include "project/mtrackevent.h"
#include "project/mtracklist.h"
#include "project/mvirtualgroup.h"
#include "project/mvirtualgroupcommands.h"
#include "project/mvirtualgroupevent.h"

CM_REGISTER_ABSTRACT_CLASS(MNegativeIdentityFilter, 0)

namespace {

// Class bit of insert and remove commands: no activation and no usage registration.
constexpr uint16_t kPreparerNoUsage = 0x0008;
// Class bit of track insertion: the track gets a unique name.
constexpr uint16_t kPreparerUniqueName = 0x0008;

std::atomic<bool> s_preparerPartNameToTrack{false};

MEvent* preparerEventAt(const CmContainer& list, int32_t index)
{
    return dynamic_cast<MEvent*>(list.at(index));
}

bool preparerSameFormat(const TTimeDomain& a, const TTimeDomain& b)
{
    return a.getFormat() == b.getFormat() && a.getPeriod() == b.getPeriod();
}

// The length of the event when it starts at start, measured through the context's conversions.
double preparerLengthAt(MContext& context, MEvent* event, double start)
{
    const double seconds = context.toSeconds(start);
    return context.fromSeconds(seconds + context.getEventLengthSeconds(event)) - context.fromSeconds(seconds);
}

int32_t preparerNextPriority(MDataNode* container, MEvent* event)
{
    if (auto* list = dynamic_cast<MListNode*>(container))
        return list->nextId();
    return event->getPriority();
}

} // namespace

bool MNegativeIdentityFilter::accept(MEvent* event)
{
    return !m_excluded || !m_excluded->contains(event);
}

MCommandPreparer::MCommandPreparer(MRoot* root, MMacroCommand* macro, bool shuffle)
    : m_root(root), m_macro(macro), m_shuffle(shuffle)
{
    if (m_macro)
        m_macro->addReference();
}

MCommandPreparer::~MCommandPreparer()
{
    if (m_macro)
        closeSubMacro();
    if (m_macro)
        m_macro->releaseReference();
    if (m_subMacro)
        m_subMacro->releaseReference();
    for (MContext* context : m_contexts)
        context->releaseReference();
}

MMacroCommand* MCommandPreparer::getMacro()
{
    if (!m_macro)
        m_macro = new MMacroCommand;
    return m_macro;
}

MMacroCommand* MCommandPreparer::getSubMacro(bool create)
{
    if (!m_subMacro && create)
        m_subMacro = new MMacroCommand;
    return m_subMacro;
}

void MCommandPreparer::addCommand(MCommand* command)
{
    getMacro()->addCommand(command);
}

void MCommandPreparer::addToSubMacro(MCommand* command)
{
    getSubMacro(true)->addCommand(command);
}

bool MCommandPreparer::isEmpty() const
{
    return !m_macro || m_macro->count() == 0;
}

bool MCommandPreparer::touchesContainer(MDataNode* node) const
{
    if (!m_macro || !node)
        return false;
    CmLinkedList containers;
    m_macro->collectTargets(&containers, nullptr);
    return containers.contains(node);
}

void MCommandPreparer::addContext(MContext* context)
{
    if (!context)
        return;
    context->addReference();
    m_contexts.push_back(context);
}

MContext* MCommandPreparer::getContext(int32_t index) const
{
    if (index < 0 || index >= countContexts())
        return nullptr;
    return m_contexts[static_cast<size_t>(index)];
}

void MCommandPreparer::closeSubMacro()
{
    if (!m_subMacro)
        return;
    // The sub-macro's commands run after everything else of the edit.
    if (m_subMacro->count() > 0 && m_macro)
        m_macro->addCommand(m_subMacro);
    else
        m_subMacro->releaseReference();
    m_subMacro = nullptr;
}

MMacroCommand* MCommandPreparer::takeMacro()
{
    if (m_subMacro && m_subMacro->count() > 0)
        getMacro();
    closeSubMacro();
    MMacroCommand* macro = m_macro;
    m_macro = nullptr;
    if (macro && macro->count() == 0) {
        macro->releaseReference();
        return nullptr;
    }
    return macro;
}

bool MCommandPreparer::perform(const char* description)
{
    MMacroCommand* macro = takeMacro();
    if (!macro)
        return false;
    const bool done = macro->performUnlessEmpty(description, m_root);
    macro->releaseReference();
    return done;
}

bool MCommandPreparer::performWith(GAction* action, const char* description)
{
    if (!action)
        return perform(description);
    MMacroCommand* macro = takeMacro();
    if (!macro)
        return false;
    const bool done = macro->performActionUnlessEmpty(*action, description, m_root);
    macro->releaseReference();
    return done;
}

bool MCommandPreparer::attachTo(GAction* action, const char* description)
{
    MMacroCommand* macro = takeMacro();
    if (!macro)
        return false;
    if (action)
        macro->attachToAction(*action, description, m_root);
    macro->releaseReference();
    return action != nullptr;
}

bool MCommandPreparer::performAsSubAction(GAction* action, const char* description)
{
    if (!action || isEmpty())
        return false;
    action->setDescription(description);
    auto* sub = new GAction("Edit", "Command");
    if (!action->addChild(sub)) {
        sub->releaseReference();
        return false;
    }
    return attachTo(sub, description);
}

void MCommandPreparer::collectTouched(std::vector<MEvent*>& objects) const
{
    if (!m_macro)
        return;
    CmLinkedList list;
    m_macro->collectTargets(nullptr, &list);
    for (int32_t i = 0; i < list.count(); ++i)
        if (MEvent* event = preparerEventAt(list, i))
            objects.push_back(event);
}

void MCommandPreparer::insertTrack(MEvent* track, MDataNode* trackList, int32_t index, bool uniqueName)
{
    if (!track || !dynamic_cast<MTrackList*>(trackList))
        return;
    auto* command = new MInsertTrackCommand(track, trackList, index);
    if (uniqueName)
        command->setFlag(kPreparerUniqueName, true);
    addCommand(command);
}

void MCommandPreparer::insertEventDirect(MEvent* event, MDataNode* node)
{
    auto* command = new MInsertCommand(event, node);
    command->setFlag(MCommand::kOwnsObject, false);
    command->setFlag(kPreparerNoUsage, true);
    addCommand(command);
}

void MCommandPreparer::removeEventDirect(MEvent* event, MDataNode* node)
{
    auto* command = new MRemoveCommand(event, node);
    command->setFlag(MCommand::kOwnsObject, false);
    command->setFlag(kPreparerNoUsage, true);
    addCommand(command);
}

double MCommandPreparer::shufflePosition(double position, MContext* context, const CmContainer& moving,
                                         bool keepOrigin, bool skipMoving)
{
    if (moving.count() == 0 || !context || !context->getNode())
        return position;
    double smallestStart = std::numeric_limits<double>::max();
    double sum = 0.0;
    for (int32_t i = 0; i < moving.count(); ++i) {
        MEvent* event = preparerEventAt(moving, i);
        if (!event)
            continue;
        if (event->hasFlag(MEvent::kNoShuffle))
            return position;
        smallestStart = std::min(smallestStart, event->getStart());
        sum += context->getEventLengthInContext(event);
    }
    auto accessor = context->getNode()->newAccessor(MLockMode::kRead);
    if (!accessor)
        return 0.0;
    MNegativeIdentityFilter filter(&moving);
    if (skipMoving)
        accessor->setFilter(&filter);
    accessor->seekTime(position);
    MEvent* found = accessor->current();
    if (!found)
        return 0.0;
    const double start = found->getStart();
    const double end = context->getEventEnd(found);
    double snap = 0.0;
    if (end < position)
        snap = end;
    else if (start < position)
        snap = (position - start <= end - position) ? start : end;
    else {
        if (position < start - position)
            return 0.0;
        snap = start;
    }
    if (keepOrigin || start <= smallestStart)
        return snap;
    return std::max(0.0, snap - sum);
}

void MCommandPreparer::leaveVirtualGroup(MEvent* event)
{
    MVirtualGroupEvent* group = m_root ? m_root->findVirtualGroup(event) : nullptr;
    MVirtualGroup* members = group ? group->getGroup() : nullptr;
    if (!members)
        return;
    removeEventDirect(event, members);
    std::vector<MEvent*> touched;
    collectTouched(touched);
    int32_t left = 0;
    for (int32_t i = 0; i < members->getCount(); ++i)
        if (std::find(touched.begin(), touched.end(), members->getAt(i)) == touched.end())
            ++left;
    if (left == 1)
        dissolveGroupOf(event);
}

void MCommandPreparer::insertEvent(MEvent* event, MContext* context, bool assignPriority)
{
    if (!event || !context || !context->getNode())
        return;
    MDataNode* container = context->getNode();
    auto* insert = new MInsertCommand(event, container);
    if (assignPriority)
        event->setPriority(preparerNextPriority(container, event));
    if (m_shuffle && !event->hasFlag(MEvent::kNoShuffle)) {
        CmLinkedList alone;
        alone.add(event);
        event->setStart(shufflePosition(event->getStart(), context, alone, true, true));
        addCommand(new MShuffleMoveCommand(container, event, context->getEventLengthInContext(event), false));
    }
    addCommand(insert);
    addPartRename(event, context, container);
}

void MCommandPreparer::addPartRename(MEvent* event, MContext* context, MDataNode* container)
{
    MEvent* owner = context ? context->getEvent() : nullptr;
    if (!partNameToTrack() || !event->isPart() || !owner || !owner->isTrack())
        return;
    addCommand(new MRenameCommand(event, container, owner->getName()));
}

bool MCommandPreparer::removeEvent(MEvent* event, MContext* context, bool direct, bool force)
{
    if (!event || !context || !context->getNode())
        return false;
    if (!force) {
        const bool allowed = direct ? !event->hasFlag(MEvent::kPositionLocked)
                                    : event->isFreeForEdit() &&
                                          !event->hasFlag(MEvent::kOtherLocked | MEvent::kPermanent);
        if (!allowed)
            return false;
    }
    MDataNode* container = context->getNode();
    const bool member = event->hasFlag(MEvent::kVirtualGroupMember);
    if (!member || !m_root || direct || force) {
        if (member)
            leaveVirtualGroup(event);
        addCommand(new MRemoveCommand(event, container));
    } else if (MVirtualGroupEvent* group = m_root->findVirtualGroup(event); group && group->getGroup()) {
        MVirtualGroup* members = group->getGroup();
        std::vector<MEvent*> touched;
        collectTouched(touched);
        std::vector<MEvent*> untouched;
        for (int32_t i = 0; i < members->getCount(); ++i)
            if (MEvent* other = members->getAt(i);
                std::find(touched.begin(), touched.end(), other) == touched.end())
                untouched.push_back(other);
        if (!untouched.empty()) {
            for (MEvent* other : untouched)
                if (other->isFreeForEdit() && other->getParentNode())
                    addCommand(new MRemoveCommand(other, other->getParentNode()));
            dissolveGroupOf(event);
        }
    } else {
        addCommand(new MRemoveCommand(event, container));
    }
    if (m_shuffle && !event->hasFlag(MEvent::kNoShuffle))
        addCommand(new MShuffleMoveCommand(container, event, -context->getEventLengthInContext(event), false));
    return true;
}

void MCommandPreparer::removeTrack(MTrackEvent* track)
{
    if (!track || !track->getProjectRoot() || !track->acceptsEdits())
        return;
    MDataNode* container = track->getParentNode();
    if (!container)
        return;
    const uint32_t trackFlags = track->getTrackFlags();
    const bool automation = track->isAutomationTrack();
    if (automation && (trackFlags & MHideAutoTrackCommand::kShownTrack) &&
        !(trackFlags & MHideAutoTrackCommand::kHiddenByUser))
        addCommand(new MHideAutoTrackCommand(track));
    else
        addCommand(new MRemoveTrackCommand(track, container));
    MDataNode* own = track->getNode();
    if (!m_root || !own)
        return;
    std::vector<MEvent*> children;
    if (auto accessor = own->newAccessor(MLockMode::kRead)) {
        accessor->first();
        while (!accessor->isDone())
            if (MEvent* child = accessor->next())
                children.push_back(child);
    }
    for (MEvent* child : children) {
        if (automation)
            addCommand(new MRemoveCommand(child, own));
        if (child->hasFlag(MEvent::kVirtualGroupMember))
            leaveVirtualGroup(child);
    }
}

void MCommandPreparer::sizeStart(MEvent* event, MContext* context, double start)
{
    if (!event || !context || !context->getNode())
        return;
    const double old = event->getStart();
    addCommand(new MSizeStartCommand(event, context, start));
    if (m_shuffle && !event->hasFlag(MEvent::kNoShuffle))
        addToSubMacro(new MShuffleMoveCommand(context->getNode(), event, old - start, true));
}

void MCommandPreparer::sizeEnd(MEvent* event, MContext* context, double end, const double* startOrNull)
{
    if (!event || !context || !context->getNode())
        return;
    const double old = context->getEventEnd(event);
    addCommand(new MSizeEndCommand(event, context, end, startOrNull));
    if (m_shuffle && !event->hasFlag(MEvent::kNoShuffle))
        addToSubMacro(new MShuffleMoveCommand(context->getNode(), event, end - old, false));
}

void MCommandPreparer::moveStart(MEvent* event, MContext* context, double start)
{
    if (!event || !context || !context->getNode())
        return;
    const double old = event->getStart();
    addCommand(new MMoveStartCommand(event, context, start));
    if (m_shuffle && !event->hasFlag(MEvent::kNoShuffle))
        addToSubMacro(new MShuffleMoveCommand(context->getNode(), event, old - start, true));
}

void MCommandPreparer::moveEnd(MEvent* event, MContext* context, double end)
{
    if (!event || !context || !context->getNode())
        return;
    const double old = context->getEventEnd(event);
    addCommand(new MMoveEndCommand(event, context, end));
    if (m_shuffle && !event->hasFlag(MEvent::kNoShuffle))
        addToSubMacro(new MShuffleMoveCommand(context->getNode(), event, end - old, false));
}

void MCommandPreparer::moveEventInside(MEvent* event, MContext* context, double start, bool newPriority,
                                       int32_t vertical)
{
    if (!event || !context || !context->getNode() || event->hasFlag(MEvent::kPositionLocked))
        return;
    MDataNode* container = context->getNode();
    const int32_t priority = newPriority ? preparerNextPriority(container, event) : event->getPriority();
    if (!m_shuffle || event->hasFlag(MEvent::kNoShuffle) || start == event->getStart()) {
        addCommand(new MMoveInsideCommand(event, container, start, priority, vertical));
        return;
    }
    CmLinkedList alone;
    alone.add(event);
    const double target = shufflePosition(start, context, alone, false, true);
    if (target == event->getStart())
        return;
    const double length = preparerLengthAt(*context, event, target);
    addCommand(new MShuffleMoveCommand(container, event, -context->getEventLengthInContext(event), false));
    addCommand(new MMoveInsideCommand(event, container, target, priority, vertical));
    addCommand(new MShuffleMoveCommand(container, event, length, false));
}

void MCommandPreparer::setPartNameToTrack(bool on)
{
    s_preparerPartNameToTrack.store(on);
}

bool MCommandPreparer::partNameToTrack()
{
    return s_preparerPartNameToTrack.load();
}

void MCommandPreparer::dissolveGroupOf(MEvent* event)
{
    addCommand(new MVGroupRemoveCommand(m_root, event));
}

void MCommandPreparer::moveEvent(MEvent* event, MContext* from, MContext* to, double start, int32_t priorityOffset)
{
    if (!event || !from || !to || !from->getNode() || !to->getNode() || event->hasFlag(MEvent::kPositionLocked))
        return;
    const bool sameFormat = preparerSameFormat(from->getTimeFormat(), to->getTimeFormat());
    MDataNode* own = event->getNode();
    // Shared content cannot follow one of its parts into another time format.
    if (event->isPart() && own && own->getUseCount() > 1 && !sameFormat)
        return;
    MDataNode* source = from->getNode();
    MDataNode* target = to->getNode();
    const bool shuffles = m_shuffle && !event->hasFlag(MEvent::kNoShuffle);
    if (shuffles) {
        CmLinkedList alone;
        alone.add(event);
        const double landing = shufflePosition(start, to, alone, true, true);
        addCommand(new MShuffleMoveCommand(source, event, -from->getEventLengthInContext(event), false));
        start = landing;
    }
    MEvent* sourceOwner = from->getEvent();
    MEvent* targetOwner = to->getEvent();
    if (partNameToTrack() && event->isPart() && sourceOwner && sourceOwner->isTrack() && targetOwner)
        addCommand(new MRenameCommand(event, target, targetOwner->getName()));
    if (event->isPart() && !sameFormat) {
        const double oldStart = event->getStart();
        event->setStart(start);
        std::vector<MDataNode*> visited;
        (void)event->changeContentDomain(*to, *getMacro(), to->getTimeFormat(), visited);
        event->setStart(oldStart);
    }
    addCommand(new MMoveCommand(event, source, target, start, event->getPriority() + priorityOffset));
    if (shuffles)
        addCommand(new MShuffleMoveCommand(target, event, preparerLengthAt(*from, event, start), false));
}

MSplitCommand* MCommandPreparer::split(MEvent* event, MContext* context, double position)
{
    if (!event || !context || event->hasFlag(MEvent::kOtherLocked))
        return nullptr;
    auto* command = new MSplitCommand(event, context, position);
    addCommand(command);
    return command;
}

bool MCommandPreparer::addSplitPosition(MSplitCommand* command, double position)
{
    if (command)
        command->addPosition(position);
    return true;
}

bool MCommandPreparer::moveGroupInside(const CmContainer& objects, MContext* context, double start, bool snap,
                                       int32_t verticalOffset)
{
    if (!context || !context->getNode())
        return false;
    MDataNode* container = context->getNode();
    double smallest = std::numeric_limits<double>::max();
    double sum = 0.0;
    for (int32_t i = 0; i < objects.count(); ++i) {
        MEvent* event = preparerEventAt(objects, i);
        if (!event)
            continue;
        if (event->hasFlag(MEvent::kPositionLocked | MEvent::kNoShuffle))
            return false;
        smallest = std::min(smallest, event->getStart());
        sum += context->getEventLengthInContext(event);
    }
    if (snap)
        start = shufflePosition(start, context, objects, false, true);
    if (sum <= 0.0)
        return true;
    const auto verticalOf = [verticalOffset](MEvent* event) {
        return verticalOffset != 0 ? event->getVerticalPosition() + verticalOffset : -1;
    };
    if (start == smallest) {
        if (verticalOffset != 0)
            for (int32_t i = 0; i < objects.count(); ++i)
                if (MEvent* event = preparerEventAt(objects, i))
                    addCommand(new MMoveInsideCommand(event, container, event->getStart(), event->getPriority(),
                                                      verticalOf(event)));
        return true;
    }
    for (int32_t i = 0; i < objects.count(); ++i)
        if (MEvent* event = preparerEventAt(objects, i))
            addCommand(new MShuffleMoveCommand(container, event, -context->getEventLengthInContext(event), false));
    auto* opening = new MShuffleMoveVCommand(container, start, sum);
    addCommand(opening);
    for (int32_t i = 0; i < objects.count(); ++i) {
        MEvent* event = preparerEventAt(objects, i);
        if (!event)
            continue;
        opening->exclude(event);
        addCommand(new MMoveInsideCommand(event, container, start, event->getPriority(), verticalOf(event)));
        start += context->getEventLengthInContext(event);
    }
    return true;
}

bool MCommandPreparer::moveGroupTo(const CmContainer& objects, MContext* from, MContext* to, double start, bool snap)
{
    if (!from || !to || !from->getNode() || !to->getNode())
        return false;
    MDataNode* source = from->getNode();
    MDataNode* target = to->getNode();
    // An object's length once it lies in the destination.
    const auto convertedLength = [from, to](MEvent* event) {
        const double begin = to->fromSeconds(from->toSeconds(event->getStart()));
        const double end = to->fromSeconds(from->toSeconds(from->getEventEnd(event)));
        return end - begin;
    };
    double sum = 0.0;
    for (int32_t i = 0; i < objects.count(); ++i) {
        MEvent* event = preparerEventAt(objects, i);
        if (!event)
            continue;
        if (event->hasFlag(MEvent::kPositionLocked | MEvent::kNoShuffle))
            return false;
        sum += convertedLength(event);
    }
    if (snap)
        start = shufflePosition(start, to, objects, true, true);
    if (sum <= 0.0)
        return true;
    for (int32_t i = 0; i < objects.count(); ++i)
        if (MEvent* event = preparerEventAt(objects, i))
            addCommand(new MShuffleMoveCommand(source, event, -from->getEventLengthInContext(event), false));
    auto* opening = new MShuffleMoveVCommand(target, start, sum);
    addCommand(opening);
    for (int32_t i = 0; i < objects.count(); ++i) {
        MEvent* event = preparerEventAt(objects, i);
        if (!event)
            continue;
        opening->exclude(event);
        const double length = convertedLength(event);
        addCommand(new MMoveCommand(event, source, target, start, preparerNextPriority(target, event)));
        start += length;
    }
    return true;
}
