#pragma once

#include "project/melementcommands.h"

class MDataNode;

// Gives an object another content node; executing again gives the old one back. The container stays
// a user of whichever node the object holds. A node brought in from another project is bound to the
// object's project on the first execution. Holds a reference to the node it will give.
class MSetNodeCommand : public MElementCommand {
    CM_DECLARE_CLASS(MSetNodeCommand, MElementCommand)
public:
    MSetNodeCommand() = default;
    MSetNodeCommand(MEvent* object, MDataNode* container, MDataNode* node);
    MSetNodeCommand(const MSetNodeCommand& other);
    ~MSetNodeCommand() override;

    void collectTargets(CmContainer* containers, CmContainer* objects) const override;
    void execute() override;

private:
    MDataNode* m_node = nullptr; // one reference, or null
};
