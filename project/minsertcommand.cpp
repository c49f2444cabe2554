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

void MInsertCommand::execute()
{
    // Nothing inserted is nothing to undo: the history and a macro drop the command.
    if (!m_event || !m_node || m_inserted) {
        setFlag(kUndoable, false);
        return;
    }
    // The node adopts a reference of its own; the command keeps one for undo.
    m_event->addReference();
    if (!m_node->insert(m_event)) {
        m_event->releaseReference();
        setFlag(kUndoable, false);
        return;
    }
    m_node->includeEvent(m_event, true);
    m_inserted = true;
}

void MInsertCommand::undo()
{
    if (!m_inserted)
        return;
    m_node->includeEvent(m_event, true);
    if (!m_node->remove(m_event))
        return;
    m_event->releaseReference();
    m_inserted = false;
}

void MInsertCommand::collectTargets(CmContainer* containers, CmContainer* objects) const
{
    addTarget(containers, m_node);
    addTarget(objects, m_event);
}
