#include "project/melementcommands.h"

#include <cstring>

#include "foundation/object/cmclassinfo.h"
#include "project/maccessor.h"
#include "project/mdatanode.h"
#include "project/mevent.h"
#include "project/mlistnode.h"
#include "project/mnodelock.h"
#include "project/mroot.h"

CM_REGISTER_ABSTRACT_CLASS(MElementCommand, 0)
CM_REGISTER_CLASS(MRemoveCommand, 0)
CM_REGISTER_CLASS(MMoveInsideCommand, 0)
CM_REGISTER_CLASS(MPriorityCommand, 0)
CM_REGISTER_CLASS(MVerticalCommand, 0)
CM_REGISTER_CLASS(MMuteCommand, 0)
CM_REGISTER_CLASS(MEditLockCommand, 0)
CM_REGISTER_CLASS(MRenameCommand, 0)
CM_REGISTER_CLASS(MInsertTrackCommand, 0)
CM_REGISTER_CLASS(MRemoveTrackCommand, 0)
CM_REGISTER_CLASS(MMoveTrackCommand, 0)

namespace {

constexpr uint16_t kLockBits[] = {MEvent::kPositionLocked, 0x0040, MEvent::kOtherLocked};

Orvantide::IPtr<MAccessor> writerOf(MDataNode* container)
{
    return container ? container->newAccessor(MLockMode::kWrite) : Orvantide::IPtr<MAccessor>();
}

int32_t indexIn(const MListNode& list, const MEvent* track)
{
    int32_t index = 0;
    for (CmIDLink* link = list.events().getFirst(); link; link = link->getNext(), ++index)
        if (link == track)
            return index;
    return -1;
}

// A track came into or left the list: as a track list's writer does, the list takes in the track's
// span and hands its change on, so that the root's change processing sees the membership change.
void membershipChanged(MListNode& list, MEvent* track)
{
    list.includeEvent(track, true);
    list.addFlags(MDataNode::kChangeMembership);
    list.commitChanges();
}

} // namespace

MElementCommand::MElementCommand(MEvent* object, MDataNode* container)
    : m_object(object), m_container(container)
{
    if (m_object)
        m_object->addReference();
    if (m_container)
        m_container->addReference();
}

MElementCommand::MElementCommand(const MElementCommand& other)
    : MCommand(other), m_object(other.m_object), m_container(other.m_container)
{
    if (m_object)
        m_object->addReference();
    if (m_container)
        m_container->addReference();
}

MElementCommand::~MElementCommand()
{
    if (m_object)
        m_object->releaseReference();
    if (m_container)
        m_container->releaseReference();
}

void MElementCommand::collectTargets(CmContainer* containers, CmContainer* objects) const
{
    addTarget(containers, m_container);
    addTarget(objects, m_object);
}

bool MElementCommand::sameTarget(MCommand* later) const
{
    const auto* other = castTo<MElementCommand>(later);
    return other && other->isA(getClassName()) && other->m_object == m_object &&
           other->m_container == m_container;
}

// ---- removal

void MRemoveCommand::execute()
{
    const auto accessor = writerOf(m_container);
    if (!m_object || !accessor || m_removed) {
        setFlag(kUndoable, false);
        return;
    }
    if (!hasFlag(kNoUsage))
        m_object->removeUsage(m_container);
    if (!accessor->remove(m_object)) {
        if (!hasFlag(kNoUsage))
            m_object->addUsage(m_container);
        setFlag(kOwnsObject, false);
        setFlag(kUndoable, false);
        return;
    }
    // The container's reference came back with the object; this command keeps its own.
    m_object->releaseReference();
    m_removed = true;
}

void MRemoveCommand::undo()
{
    const auto accessor = writerOf(m_container);
    if (!m_removed || !accessor)
        return;
    m_object->addReference();
    if (!accessor->insert(m_object)) {
        m_object->releaseReference();
        return;
    }
    if (!hasFlag(kNoUsage))
        m_object->addUsage(m_container);
    m_removed = false;
}

// ---- moving

MMoveInsideCommand::MMoveInsideCommand(MEvent* object, MDataNode* container, double start, int32_t priority,
                                       int32_t vertical)
    : MElementCommand(object, container), m_start(start), m_priority(priority), m_vertical(vertical)
{
}

void MMoveInsideCommand::execute()
{
    const auto accessor = writerOf(m_container);
    if (!m_object || !accessor) {
        setFlag(kUndoable, false);
        return;
    }
    const double start = m_object->getStart();
    const int32_t priority = m_object->getPriority();
    const int32_t vertical = m_vertical >= 0 ? m_object->getVerticalPosition() : m_vertical;
    m_container->addFlags(MDataNode::kChangeMembership);
    m_container->includeEvent(m_object, true);
    // A type check rather than the class-name walk: moves come by the hundred thousand in time edits.
    auto* list = dynamic_cast<MListNode*>(m_container);
    const bool out = list && list->removeUnlocked(m_object);
    m_object->setStart(m_start);
    if (m_vertical >= 0)
        m_object->setVerticalPosition(m_vertical);
    m_object->setPriority(m_priority);
    // The list's reference passes straight back in.
    if (out && !list->insertSortedUnlocked(m_object))
        m_object->releaseReference();
    m_container->includeEvent(m_object, true);
    m_start = start;
    m_priority = priority;
    m_vertical = vertical;
}

// ---- priority and vertical position

void MPriorityCommand::execute()
{
    if (!m_object) {
        setFlag(kUndoable, false);
        return;
    }
    const int32_t previous = m_object->getPriority();
    m_object->setPriority(m_value);
    if (m_container)
        m_container->includeEvent(m_object, true);
    m_value = previous;
}

void MVerticalCommand::execute()
{
    if (!m_object) {
        setFlag(kUndoable, false);
        return;
    }
    const int32_t previous = m_object->getVerticalPosition();
    m_object->setVerticalPosition(m_value);
    if (m_container)
        m_container->includeEvent(m_object, true);
    m_value = previous;
}

// ---- mute, lock, name

void MMuteCommand::execute()
{
    const auto accessor = writerOf(m_container);
    const bool muted = m_object && !m_object->isAudible();
    if (!m_object || !accessor || (getState() == kNeverExecuted && muted == m_mute)) {
        setFlag(kUndoable, false);
        return;
    }
    m_container->includeEvent(m_object, true);
    m_object->setMuted(m_mute);
    m_mute = muted;
}

uint16_t MEditLockCommand::lockOf(const MEvent& object)
{
    uint16_t lock = 0;
    for (uint16_t bit = 0; bit < 3; ++bit)
        if (object.hasFlag(kLockBits[bit]))
            lock |= static_cast<uint16_t>(1u << bit);
    return lock;
}

void MEditLockCommand::execute()
{
    const auto accessor = writerOf(m_container);
    if (!m_object || !accessor) {
        setFlag(kUndoable, false);
        return;
    }
    m_container->includeEvent(m_object, false);
    const uint16_t previous = lockOf(*m_object);
    if (previous == (m_lock & 0x7)) {
        setFlag(kUndoable, false);
        return;
    }
    for (uint16_t bit = 0; bit < 3; ++bit)
        m_object->changeFlags(kLockBits[bit], (m_lock & (1u << bit)) != 0);
    m_lock = previous;
}

void MRenameCommand::execute()
{
    const char* current = m_object ? m_object->getName() : nullptr;
    const std::string previous = current ? current : "";
    if (!m_object || (getState() == kNeverExecuted && previous == m_name)) {
        setFlag(kUndoable, false);
        return;
    }
    Orvantide::IPtr<MAccessor> accessor;
    if (!m_object->getNode() && m_container) {
        m_container->includeEvent(m_object, false);
        accessor = writerOf(m_container);
    }
    m_object->setName(m_name.c_str());
    m_name = previous;
}

// ---- tracks

void MInsertTrackCommand::execute()
{
    auto* list = castTo<MListNode>(m_container);
    if (!m_object || !list || m_inserted) {
        setFlag(kUndoable, false);
        if (!list)
            setFlag(kFailed, true);
        return;
    }
    if (hasFlag(kUniqueName)) {
        setFlag(kUniqueName, false);
        if (MRoot* root = list->getRoot())
            root->makeUniqueName(m_object);
    }
    const int32_t count = list->getCount();
    m_object->addReference();
    if (!list->insertAt(m_object, m_index < 0 || m_index > count ? -1 : m_index)) {
        m_object->releaseReference();
        setFlag(kUndoable, false);
        return;
    }
    m_object->addUsage(m_container);
    m_inserted = true;
    membershipChanged(*list, m_object);
}

void MInsertTrackCommand::undo()
{
    auto* list = castTo<MListNode>(m_container);
    if (!m_inserted || !list)
        return;
    m_object->removeUsage(m_container);
    if (list->remove(m_object)) {
        membershipChanged(*list, m_object);
        m_object->releaseReference();
    }
    m_inserted = false;
}

void MRemoveTrackCommand::execute()
{
    auto* list = castTo<MListNode>(m_container);
    const int32_t index = list && m_object ? indexIn(*list, m_object) : -1;
    if (index < 0) {
        setFlag(kUndoable, false);
        return;
    }
    m_object->removeUsage(m_container);
    if (!list->remove(m_object)) {
        m_object->addUsage(m_container);
        setFlag(kUndoable, false);
        return;
    }
    membershipChanged(*list, m_object);
    // The list's reference: this command keeps its own.
    m_object->releaseReference();
    m_index = index;
}

void MRemoveTrackCommand::undo()
{
    auto* list = castTo<MListNode>(m_container);
    if (!list || m_index < 0 || indexIn(*list, m_object) >= 0)
        return;
    m_object->addReference();
    if (!list->insertAt(m_object, m_index > list->getCount() ? -1 : m_index)) {
        m_object->releaseReference();
        return;
    }
    m_object->addUsage(m_container);
    membershipChanged(*list, m_object);
}

void MMoveTrackCommand::execute()
{
    auto* target = castTo<MListNode>(m_container);
    auto* source = m_object ? castTo<MListNode>(m_object->getParentNode()) : nullptr;
    const int32_t from = source ? indexIn(*source, m_object) : -1;
    if (!target || from < 0 || (source == target && from == m_index)) {
        setFlag(kUndoable, false);
        return;
    }
    // The reference the source held moves with the track.
    if (!source->remove(m_object)) {
        setFlag(kUndoable, false);
        return;
    }
    if (!target->insertAt(m_object, m_index < 0 || m_index > target->getCount() ? -1 : m_index)) {
        (void)source->insertAt(m_object, from);
        setFlag(kUndoable, false);
        return;
    }
    membershipChanged(*source, m_object);
    membershipChanged(*target, m_object);
    if (source != target) {
        m_object->removeUsage(source);
        m_object->addUsage(target);
        source->addReference();
        m_container->releaseReference();
        m_container = source;
    }
    m_index = from;
}
