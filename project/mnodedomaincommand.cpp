#include "project/mnodedomaincommand.h"

#include "foundation/object/cmclassinfo.h"
#include "project/mdatanode.h"

CM_REGISTER_ABSTRACT_CLASS(MNodeDomainCommand, 0)

MNodeDomainCommand::MNodeDomainCommand(MDataNode* node, const TTimeDomain& domain) : m_node(node), m_domain(domain)
{
    if (m_node)
        m_node->addReference();
}

MNodeDomainCommand::~MNodeDomainCommand()
{
    if (m_node)
        m_node->releaseReference();
}

void MNodeDomainCommand::execute()
{
    if (!m_node) {
        setFlag(kUndoable, false);
        return;
    }
    m_oldDomain = m_node->getDomain();
    m_node->setDomain(m_domain);
    m_node->markAllChanged(true);
}

void MNodeDomainCommand::undo()
{
    if (!m_node)
        return;
    m_node->setDomain(m_oldDomain);
    m_node->markAllChanged(true);
}

void MNodeDomainCommand::collectTargets(CmContainer* containers, CmContainer* objects) const
{
    (void)objects;
    addTarget(containers, m_node);
}
