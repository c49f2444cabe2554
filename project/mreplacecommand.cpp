#include "project/mreplacecommand.h"

#include <algorithm>
#include <memory>

#include "foundation/archive/fintidattributelist.h"
#include "foundation/object/cmclassinfo.h"
#include "project/maccessor.h"
#include "project/mdatanode.h"
#include "project/mevent.h"
#include "project/mgroupevent.h"
#include "project/mprojectlist.h"
#include "project/mroot.h"
#include "project/mvirtualgroup.h"
#include "project/mvirtualgroupcommands.h"
#include "project/mvirtualgroupevent.h"
#include "transport/time/ttimedomain.h"

CM_REGISTER_CLASS(MReplaceCommand, 0)

namespace {

// The new groups made for one old group within the current edit.
struct ReplaceGroupSplit {
    MVirtualGroupEvent* old = nullptr;         // one reference
    std::vector<MVirtualGroupEvent*> made;     // one reference each
};

// Shared by every replacement of the program until the edit's finishing step. UI thread only.
struct ReplaceEditState {
    std::vector<MReplaceCommand*> running; // one reference each
    std::vector<std::unique_ptr<ReplaceGroupSplit>> splits;
    std::vector<MVirtualGroupEvent*> pending; // one reference each
};

ReplaceEditState& replaceEditState()
{
    static ReplaceEditState state;
    return state;
}

template <typename T>
void replaceHoldAll(const std::vector<T*>& list)
{
    for (T* item : list)
        item->addReference();
}

template <typename T>
void replaceReleaseAll(std::vector<T*>& list)
{
    for (T* item : list)
        item->releaseReference();
    list.clear();
}

bool replaceListed(const std::vector<MEvent*>& list, const MEvent* object)
{
    return std::find(list.begin(), list.end(), object) != list.end();
}

bool replaceInActiveProject(const MRoot* root)
{
    const MProject* projects = MProject::instance();
    return projects && projects->isActiveRoot(root);
}

MGroupEvent* replaceRootOfGroup(MVirtualGroupEvent* group)
{
    return group ? group->getBoundRoot() : nullptr;
}

bool replaceJoinGroup(MVirtualGroupEvent* group, MEvent* object)
{
    MVirtualGroup* members = group ? group->getGroup() : nullptr;
    if (!members || object->hasFlag(MEvent::kVirtualGroupMember) || !members->insert(object))
        return false;
    object->addFlags(MEvent::kVirtualGroupMember);
    return true;
}

} // namespace

MReplaceCommand::MReplaceCommand(MDataNode* container, MEvent* oldObject, MEvent* newObject) : m_container(container)
{
    if (m_container)
        m_container->addReference();
    addOld(oldObject);
    addNew(newObject);
}

MReplaceCommand::MReplaceCommand(const MReplaceCommand& other)
    : MCommand(other), m_container(other.m_container), m_old(other.m_old), m_new(other.m_new),
      m_groupsAdded(other.m_groupsAdded), m_groupsRemoved(other.m_groupsRemoved), m_keep(other.m_keep),
      m_executed(other.m_executed)
{
    if (m_container)
        m_container->addReference();
    replaceHoldAll(m_old);
    replaceHoldAll(m_new);
    replaceHoldAll(m_groupsAdded);
    replaceHoldAll(m_groupsRemoved);
}

MReplaceCommand::~MReplaceCommand()
{
    replaceReleaseAll(m_old);
    replaceReleaseAll(m_new);
    replaceReleaseAll(m_groupsAdded);
    replaceReleaseAll(m_groupsRemoved);
    if (m_container)
        m_container->releaseReference();
}

void MReplaceCommand::addOld(MEvent* object)
{
    if (!object || replaceListed(m_old, object))
        return;
    object->addReference();
    m_old.push_back(object);
}

void MReplaceCommand::addNew(MEvent* object)
{
    if (!object || replaceListed(m_new, object))
        return;
    object->addReference();
    m_new.push_back(object);
    if (m_old.empty())
        return;
    MRoot* root = m_old.front()->getProjectRoot();
    if (!root && m_old.front()->getParentNode())
        root = m_old.front()->getParentNode()->getRoot();
    if (root)
        object->setRoot(root);
}

void MReplaceCommand::collectTargets(CmContainer* containers, CmContainer* objects) const
{
    addTarget(containers, m_container);
    for (MEvent* object : m_old)
        addTarget(objects, object);
    for (MEvent* object : m_new)
        addTarget(objects, object);
}

MGroupEvent* MReplaceCommand::groupRoot() const
{
    return m_container ? m_container->getRoot() : nullptr;
}

bool MReplaceCommand::joinBestGroup(MEvent* object, const std::vector<MVirtualGroupEvent*>& groups, bool bySegments)
{
    const TTimeDomain& domain = m_container->getDomain();
    const double start = object->getStart();
    const double end = start + object->getLength();
    MVirtualGroupEvent* best = nullptr;
    double bestOverlap = 0.0;
    for (MVirtualGroupEvent* group : groups) {
        double begin = 0.0;
        double finish = 0.0;
        if (bySegments) {
            double seconds = 0.0;
            const FIntIDAttributeList* tags = group->getAttributes();
            if (!tags || !tags->getDouble(kGroupBeginKey, seconds))
                continue;
            begin = domain.fromSeconds(seconds);
            if (!tags->getDouble(kGroupEndKey, seconds))
                continue;
            finish = domain.fromSeconds(seconds);
            if (end < begin || start > finish)
                continue;
        } else {
            MVirtualGroup* members = group->getGroup();
            MEvent* first = members ? members->getAt(0) : nullptr;
            if (!first)
                continue;
            begin = first->getStart();
            finish = begin + first->getLength();
        }
        const double overlap = std::min(end, finish) - std::max(start, begin);
        if (overlap > bestOverlap) {
            bestOverlap = overlap;
            best = group;
        }
    }
    return best && replaceJoinGroup(best, object);
}

void MReplaceCommand::splitGroups(MGroupEvent& root)
{
    ReplaceEditState& state = replaceEditState();
    const std::vector<double>* positions = getSplitPositions();
    std::vector<ReplaceGroupSplit*> met;
    for (MEvent* old : m_old) {
        MVirtualGroupEvent* group =
            old->hasFlag(MEvent::kVirtualGroupMember) ? root.findVirtualGroup(old) : nullptr;
        if (!group)
            continue;
        auto found = std::find_if(state.splits.begin(), state.splits.end(),
                                  [group](const auto& split) { return split->old == group; });
        ReplaceGroupSplit* split = found != state.splits.end() ? found->get() : nullptr;
        if (!split) {
            state.splits.push_back(std::make_unique<ReplaceGroupSplit>());
            split = state.splits.back().get();
            group->addReference();
            split->old = group;
            group->addReference();
            m_groupsRemoved.push_back(group);
            group->addReference();
            state.pending.push_back(group);
            if (positions) {
                std::vector<double> bounds{0.0};
                bounds.insert(bounds.end(), positions->begin(), positions->end());
                bounds.push_back(1e50);
                for (size_t i = 0; i + 1 < bounds.size(); ++i) {
                    MVirtualGroupEvent* made = root.createVirtualGroup(group->getName());
                    if (!made)
                        continue;
                    made->attributes().setDouble(kGroupBeginKey, bounds[i]);
                    made->attributes().setDouble(kGroupEndKey, bounds[i + 1]);
                    made->addReference();
                    split->made.push_back(made);
                    made->addReference();
                    m_groupsAdded.push_back(made);
                }
            }
        }
        if (std::find(met.begin(), met.end(), split) == met.end())
            met.push_back(split);
    }
    if (met.empty())
        return;
    for (MEvent* piece : m_new) {
        if (positions) {
            for (ReplaceGroupSplit* split : met)
                if (joinBestGroup(piece, split->made, true))
                    break;
            continue;
        }
        // Without cut positions the new objects go with the first group met: to the new group
        // whose first member they overlap most, else into a new group of their own.
        ReplaceGroupSplit* split = met.front();
        if (joinBestGroup(piece, split->made, false))
            continue;
        MVirtualGroupEvent* made = root.createVirtualGroup(split->old->getName());
        if (!made)
            continue;
        made->addReference();
        split->made.push_back(made);
        made->addReference();
        m_groupsAdded.push_back(made);
        (void)replaceJoinGroup(made, piece);
    }
}

int32_t MReplaceCommand::swapObjects(const std::vector<MEvent*>& out, const std::vector<MEvent*>& in,
                                     MAccessor& accessor)
{
    // Not every kind of event knows its parent node; the container's own walk does. A copy may
    // still name its original's node, so only the walk says that an incoming object is there.
    auto holds = [&](MEvent* object) {
        return object->getParentNode() == m_container || accessor.contains(object);
    };
    auto present = [&](MEvent* object) { return accessor.contains(object); };
    MRoot* root = m_container->getRoot();
    const bool active = replaceInActiveProject(root);
    int32_t changed = 0;
    std::vector<MEvent*> leaving;
    for (MEvent* object : out)
        if (holds(object)) {
            leaving.push_back(object);
            if (active)
                (void)object->deactivate();
            object->removeUsage(m_container);
        }
    for (MEvent* object : leaving) {
        m_container->includeEvent(object, true);
        // The node hands its reference back; the command keeps its own.
        if (m_container->remove(object)) {
            object->releaseReference();
            ++changed;
        } else {
            object->addUsage(m_container);
        }
    }
    for (MEvent* object : in) {
        if (present(object))
            continue;
        object->addReference();
        if (!m_container->insert(object)) {
            object->releaseReference();
            continue;
        }
        ++changed;
        m_container->includeEvent(object, true);
        if (active)
            (void)object->activate();
        object->addUsage(m_container);
    }
    m_container->addFlags(MDataNode::kChangeMembership);
    return changed;
}

void MReplaceCommand::execute()
{
    if (!m_container) {
        setFlag(kUndoable, false);
        return;
    }
    const auto accessor = m_container->newAccessor(MLockMode::kWrite);
    if (!accessor) {
        setFlag(kUndoable, false);
        return;
    }
    if (MGroupEvent* root = groupRoot()) {
        if (!m_executed) {
            splitGroups(*root);
        } else {
            for (MVirtualGroupEvent* group : m_groupsAdded)
                if (relistVirtualGroup(root, group))
                    announceVirtualGroupMembers(group);
            for (MVirtualGroupEvent* group : m_groupsRemoved) {
                announceVirtualGroupMembers(group);
                (void)unlistVirtualGroup(root, group);
            }
        }
    }
    const bool wasClear = (m_container->getChangeFlags() & MDataNode::kChangeEvents) == 0;
    const int32_t changed = swapObjects(m_old, m_new, *accessor);
    if (m_keep == 0 && wasClear)
        m_container->clearFlags(MDataNode::kChangeEvents);
    if (!m_executed && changed == 0)
        setFlag(kUndoable, false);
    m_executed = true;
    ReplaceEditState& state = replaceEditState();
    if (std::find(state.running.begin(), state.running.end(), this) == state.running.end()) {
        addReference();
        state.running.push_back(this);
    }
}

void MReplaceCommand::undo()
{
    if (!m_executed || !m_container)
        return;
    const auto accessor = m_container->newAccessor(MLockMode::kWrite);
    if (!accessor)
        return;
    if (MGroupEvent* root = groupRoot()) {
        for (MVirtualGroupEvent* group : m_groupsAdded) {
            announceVirtualGroupMembers(group);
            (void)unlistVirtualGroup(root, group);
        }
        ReplaceEditState& state = replaceEditState();
        for (MVirtualGroupEvent* group : m_groupsRemoved) {
            // Undone within its own edit: the old group stays.
            auto pending = std::find(state.pending.begin(), state.pending.end(), group);
            if (pending != state.pending.end()) {
                (*pending)->releaseReference();
                state.pending.erase(pending);
            }
            if (relistVirtualGroup(root, group) || root->getVirtualGroups().isMember(group))
                announceVirtualGroupMembers(group);
        }
    }
    const bool wasClear = (m_container->getChangeFlags() & MDataNode::kChangeEvents) == 0;
    (void)swapObjects(m_new, m_old, *accessor);
    if (m_keep == 0 && wasClear)
        m_container->clearFlags(MDataNode::kChangeEvents);
}

bool MReplaceCommand::findReplacements(const MEvent* object, std::vector<MEvent*>& list)
{
    bool found = false;
    for (const MReplaceCommand* replacement : replaceEditState().running) {
        if (replacement->getState() == kDone && replaceListed(replacement->m_old, object)) {
            list.insert(list.end(), replacement->m_new.begin(), replacement->m_new.end());
            found = true;
        } else if (replacement->getState() == kUndone && replaceListed(replacement->m_new, object)) {
            list.insert(list.end(), replacement->m_old.begin(), replacement->m_old.end());
            found = true;
        }
    }
    return found;
}

void MReplaceCommand::finishPending()
{
    ReplaceEditState& state = replaceEditState();
    std::vector<MVirtualGroupEvent*> dissolved;
    for (const auto& split : state.splits) {
        for (MVirtualGroupEvent* made : split->made) {
            if (made->getAttributes()) {
                made->attributes().remove(kGroupBeginKey);
                made->attributes().remove(kGroupEndKey);
            }
            MVirtualGroup* members = made->getGroup();
            if (!members || members->getCount() < 2) {
                (void)unlistVirtualGroup(replaceRootOfGroup(made), made);
                dissolved.push_back(made);
            }
        }
    }
    // A dissolved new group is gone for good: a redo that listed it again would bring back a group
    // of one, which the edit itself never left behind. The commands let go of it now.
    for (MReplaceCommand* replacement : state.running) {
        auto& added = replacement->m_groupsAdded;
        for (auto it = added.begin(); it != added.end();) {
            if (std::find(dissolved.begin(), dissolved.end(), *it) != dissolved.end()) {
                (*it)->releaseReference();
                it = added.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (const auto& split : state.splits) {
        replaceReleaseAll(split->made);
        split->old->releaseReference();
    }
    state.splits.clear();
    for (MVirtualGroupEvent* old : state.pending)
        (void)unlistVirtualGroup(replaceRootOfGroup(old), old);
    replaceReleaseAll(state.pending);
    replaceReleaseAll(state.running);
}
