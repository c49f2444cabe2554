#pragma once

#include "project/mcommand.h"
#include "transport/time/ttimedomain.h"

class MDataNode;

// Sets the time domain of a node's content and keeps the one it replaced, so that executing again
// (undo, redo) swaps back. Each time the tracks that use the node and have a connected device link
// hear "Domain Changed". Holds a reference to the node.
class MNodeDomainCommand : public MCommand {
    CM_DECLARE_CLASS(MNodeDomainCommand, MCommand)
public:
    static constexpr const char* kDomainChangedMessage = "Domain Changed";

    MNodeDomainCommand() = default;
    MNodeDomainCommand(MDataNode* node, const TTimeDomain& domain);
    MNodeDomainCommand(const MNodeDomainCommand& other);
    MNodeDomainCommand& operator=(const MNodeDomainCommand&) = delete;
    ~MNodeDomainCommand() override;

    void execute() override;
    void undo() override { execute(); }
    void collectTargets(CmContainer* containers, CmContainer* objects) const override;

    MDataNode* getNode() const { return m_node; }
    // The domain the next execution sets.
    const TTimeDomain& getDomain() const { return m_domain; }

private:
    MDataNode* m_node = nullptr; // one reference
    TTimeDomain m_domain;
};
