#pragma once

#include "project/mcommand.h"
#include "transport/time/ttimedomain.h"

class MDataNode;

// Sets the time domain of a node's content; undo restores the old one. Holds a reference to the node.
class MNodeDomainCommand : public MCommand {
    CM_DECLARE_CLASS(MNodeDomainCommand, MCommand)
public:
    MNodeDomainCommand(MDataNode* node, const TTimeDomain& domain);
    MNodeDomainCommand(const MNodeDomainCommand&) = delete;
    MNodeDomainCommand& operator=(const MNodeDomainCommand&) = delete;
    ~MNodeDomainCommand() override;

    void execute() override;
    void undo() override;
    void collectTargets(CmContainer* containers, CmContainer* objects) const override;

    MDataNode* getNode() const { return m_node; }
    const TTimeDomain& getDomain() const { return m_domain; }

private:
    MDataNode* m_node; // one reference
    TTimeDomain m_domain;
    TTimeDomain m_oldDomain;
};
