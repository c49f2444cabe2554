#include "project/mnodedomaincommand.h"

#include "foundation/message/fmessage.h"
#include "foundation/object/cmclassinfo.h"
#include "project/mdatanode.h"
#include "project/mtrack.h"
#include "project/mtrackevent.h"

CM_REGISTER_CLASS(MNodeDomainCommand, 0)

MNodeDomainCommand::MNodeDomainCommand(MDataNode* node, const TTimeDomain& domain) : m_node(node), m_domain(domain)
{
    if (m_node)
        m_node->addReference();
}

MNodeDomainCommand::MNodeDomainCommand(const MNodeDomainCommand& other)
    : MCommand(other), m_node(other.m_node), m_domain(other.m_domain)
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
    TTimeDomain previous = m_node->getDomain();
    m_node->setDomain(m_domain);
    m_node->addFlags(MDataNode::kChangeAll);
    m_domain = std::move(previous);
    m_node->markAllChanged(true);
    m_node->deferChanged(1);
    // Device links convert positions with the node's domain.
    for (int32_t i = 0; i < m_node->countOwners(); ++i) {
        MEvent* owner = m_node->getOwner(i);
        auto* track = owner && owner->isTrack() ? static_cast<MTrackEvent*>(owner) : nullptr;
        MTrack* link = track ? track->getTrack() : nullptr;
        if (link && link->getDevice()) {
            FMessage message(kDomainChangedMessage);
            link->notify(message);
        }
    }
}

void MNodeDomainCommand::collectTargets(CmContainer* containers, CmContainer* objects) const
{
    (void)objects;
    addTarget(containers, m_node);
}
