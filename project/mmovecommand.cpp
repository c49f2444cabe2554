#include "project/mmovecommand.h"

#include "foundation/object/cmclassinfo.h"
#include "project/maccessor.h"
#include "project/mdatanode.h"
#include "project/mevent.h"

CM_REGISTER_CLASS(MMoveCommand, 0)
CM_REGISTER_CLASS(MSimpleMoveCommand, 0)

MMoveCommand::MMoveCommand(MEvent* object, MDataNode* source, MDataNode* target, double start, int32_t priority)
    : MElementCommand(object, target), m_source(source), m_start(start), m_priority(priority)
{
    if (m_source)
        m_source->addReference();
}

MMoveCommand::MMoveCommand(const MMoveCommand& other)
    : MElementCommand(other), m_source(other.m_source), m_start(other.m_start), m_priority(other.m_priority),
      m_oldStart(other.m_oldStart), m_oldPriority(other.m_oldPriority), m_moved(other.m_moved)
{
    if (m_source)
        m_source->addReference();
}

MMoveCommand::~MMoveCommand()
{
    if (m_source)
        m_source->releaseReference();
}

void MMoveCommand::collectTargets(CmContainer* containers, CmContainer* objects) const
{
    addTarget(containers, m_container);
    addTarget(containers, m_source);
    addTarget(objects, m_object);
}

bool MMoveCommand::transfer(MDataNode* from, MDataNode* to, double start, int32_t priority)
{
    if (!m_object || !from || !to)
        return false;
    const auto fromAccessor = from->newAccessor(MLockMode::kWrite);
    const auto toAccessor = from == to ? fromAccessor : to->newAccessor(MLockMode::kWrite);
    if (!fromAccessor || !toAccessor)
        return false;
    const double oldStart = m_object->getStart();
    const int32_t oldPriority = m_object->getPriority();
    from->includeEvent(m_object, true);
    m_object->removeUsage(from);
    // The reference the source hands back passes to the target.
    if (!from->remove(m_object)) {
        m_object->addUsage(from);
        return false;
    }
    m_object->setStart(start);
    m_object->setPriority(priority);
    if (!to->insert(m_object)) {
        m_object->setStart(oldStart);
        m_object->setPriority(oldPriority);
        if (!from->insert(m_object))
            m_object->releaseReference();
        else
            m_object->addUsage(from);
        return false;
    }
    m_object->addUsage(to);
    to->includeEvent(m_object, true);
    from->addFlags(MDataNode::kChangeMembership);
    to->addFlags(MDataNode::kChangeMembership);
    return true;
}

void MMoveCommand::execute()
{
    if (m_moved || !m_object) {
        setFlag(kUndoable, false);
        return;
    }
    const double start = m_object->getStart();
    const int32_t priority = m_object->getPriority();
    if (!transfer(m_source, m_container, m_start, m_priority)) {
        setFlag(kUndoable, false);
        return;
    }
    m_oldStart = start;
    m_oldPriority = priority;
    m_moved = true;
}

void MMoveCommand::undo()
{
    if (m_moved && transfer(m_container, m_source, m_oldStart, m_oldPriority))
        m_moved = false;
}

void MSimpleMoveCommand::execute()
{
    const auto accessor = m_container ? m_container->newAccessor(MLockMode::kWrite) : Orvantide::IPtr<MAccessor>();
    if (!m_object || !accessor) {
        setFlag(kUndoable, false);
        return;
    }
    const double start = m_object->getStart();
    if (getState() == kNeverExecuted && start == m_start) {
        setFlag(kUndoable, false);
        return;
    }
    m_container->addFlags(MDataNode::kChangeMembership);
    m_container->includeEvent(m_object, true);
    // The node's reference passes straight back in.
    const bool out = m_container->remove(m_object);
    m_object->setStart(m_start);
    if (out && !m_container->insert(m_object)) {
        m_object->releaseReference();
        setFlag(kFailed, true);
        return;
    }
    m_container->includeEvent(m_object, true);
    m_start = start;
}
