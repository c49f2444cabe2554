#include "project/minsertcommand.h"

#include "foundation/object/cmclassinfo.h"
#include "project/mdatanode.h"
#include "project/mevent.h"
#include "project/mprojectlist.h"
#include "project/mroot.h"

CM_REGISTER_ABSTRACT_CLASS(MInsertCommand, 0)

namespace {

bool inActiveProject(const MDataNode* node)
{
    const MProject* projects = MProject::instance();
    return projects && node && projects->isActiveRoot(node->getRoot());
}

} // namespace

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
    if (hasFlag(kUniqueName)) {
        setFlag(kUniqueName, false);
        if (MRoot* root = m_node->getRoot())
            root->makeUniqueName(m_event);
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
    if (hasFlag(kNoUsage))
        return;
    if (inActiveProject(m_node))
        (void)m_event->activate();
    m_event->addUsage(m_node);
}

void MInsertCommand::undo()
{
    if (!m_inserted)
        return;
    if (!hasFlag(kNoUsage)) {
        if (inActiveProject(m_node))
            (void)m_event->deactivate();
        m_event->removeUsage(m_node);
    }
    m_node->includeEvent(m_event, true);
    if (!m_node->remove(m_event)) {
        if (!hasFlag(kNoUsage))
            m_event->addUsage(m_node);
        return;
    }
    m_event->releaseReference();
    m_inserted = false;
}

void MInsertCommand::collectTargets(CmContainer* containers, CmContainer* objects) const
{
    addTarget(containers, m_node);
    addTarget(objects, m_event);
}
