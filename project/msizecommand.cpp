#include "project/msizecommand.h"

#include "foundation/object/cmclassinfo.h"
#include "project/mdatanode.h"
#include "project/mevent.h"

CM_REGISTER_ABSTRACT_CLASS(MSizeCommand, 0)

MSizeCommand::MSizeCommand(MEvent* event, MDataNode* node, double start, double length, double offset,
                           uint32_t changes)
    : m_event(event), m_node(node), m_start(start), m_length(length), m_offset(offset), m_changes(changes)
{
    if (m_event)
        m_event->addReference();
    if (m_node)
        m_node->addReference();
}

MSizeCommand::~MSizeCommand()
{
    if (m_event)
        m_event->releaseReference();
    if (m_node)
        m_node->releaseReference();
}

bool MSizeCommand::apply(double start, double length, double offset)
{
    if (!m_event)
        return false;
    const bool moves = (m_changes & kStart) && start != m_event->getStart();
    // A node sorted by start keeps the event in its place only when it leaves and comes back.
    const bool reinsert = moves && m_node && m_node->remove(m_event);
    if (m_node)
        m_node->includeEvent(m_event, true);
    if (m_changes & kStart)
        m_event->setStart(start);
    if (m_changes & kLength)
        m_event->setLength(length);
    if (m_changes & kOffset)
        m_event->setOffset(offset);
    if (reinsert && !m_node->insert(m_event))
        return false;
    if (m_node)
        m_node->includeEvent(m_event, true);
    return true;
}

void MSizeCommand::execute()
{
    if (!m_event) {
        setFlag(kUndoable, false);
        return;
    }
    m_oldStart = m_event->getStart();
    m_oldLength = m_event->getLength();
    m_oldOffset = m_event->getOffset();
    // An event its node would not take back is lost to the project: the macro must roll back.
    if (!apply(m_start, m_length, m_offset))
        setFlag(kFailed, true);
}

void MSizeCommand::undo()
{
    (void)apply(m_oldStart, m_oldLength, m_oldOffset);
}

void MSizeCommand::redo()
{
    (void)apply(m_start, m_length, m_offset);
}

void MSizeCommand::collectTargets(CmContainer* containers, CmContainer* objects) const
{
    addTarget(containers, m_node);
    addTarget(objects, m_event);
}
