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

bool MNodeDomainCommand::execute()
{
    if (!m_node)
        return false;
    m_oldDomain = m_node->getDomain();
    m_node->setDomain(m_domain);
    m_node->markAllChanged(true);
    return true;
}

bool MNodeDomainCommand::undo()
{
    if (!m_node)
        return false;
    m_node->setDomain(m_oldDomain);
    m_node->markAllChanged(true);
    return true;
}

void MNodeDomainCommand::collectTargets(int32_t mode, CmContainer& list) const
{
    (void)mode;
    addTarget(list, m_node);
}
