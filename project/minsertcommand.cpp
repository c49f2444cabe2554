#include "project/minsertcommand.h"

#include "foundation/object/cmclassinfo.h"
#include "project/mdatanode.h"
#include "project/mevent.h"

CM_REGISTER_ABSTRACT_CLASS(MInsertCommand, 0)

MInsertCommand::MInsertCommand(MEvent* event, MDataNode* node) : m_event(event), m_node(node)
{
    if (m_event)
        m_event->addReference();
    if (m_node)
        m_node->addReference();
}

MInsertCommand::~MInsertCommand()
{
    if (m_event)
        m_event->releaseReference();
    if (m_node)
        m_node->releaseReference();
}

bool MInsertCommand::execute()
{
    if (!m_event || !m_node || m_inserted)
        return false;
    // The node adopts a reference of its own; the command keeps one for undo.
    m_event->addReference();
    if (!m_node->insert(m_event)) {
        m_event->releaseReference();
        return false;
    }
    m_node->includeEvent(m_event, true);
    m_inserted = true;
    return true;
}

bool MInsertCommand::undo()
{
    if (!m_inserted)
        return false;
    m_node->includeEvent(m_event, true);
    if (!m_node->remove(m_event))
        return false;
    m_event->releaseReference();
    m_inserted = false;
    return true;
}

void MInsertCommand::collectTargets(int32_t mode, CmContainer& list) const
{
    (void)mode;
    addTarget(list, m_event);
    addTarget(list, m_node);
}
