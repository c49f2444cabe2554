#pragma once

#include "project/mcommand.h"

class MDataNode;
class MEvent;

// Inserts an event into a node; undo takes it out again. The node becomes a user of the event's
// content (as MRemoveCommand undoes), and in the active project the event takes part in playback,
// unless kNoUsage is set. Holds a reference to both.
class MInsertCommand : public MCommand {
    CM_DECLARE_CLASS(MInsertCommand, MCommand)
public:
    static constexpr uint16_t kNoUsage = 0x0008;
    // Once: the node's project root first gives the event a name no other event of its class holds.
    static constexpr uint16_t kUniqueName = 0x0010;

    MInsertCommand(MEvent* event, MDataNode* node);
    MInsertCommand(const MInsertCommand&) = delete;
    MInsertCommand& operator=(const MInsertCommand&) = delete;
    ~MInsertCommand() override;

    void execute() override;
    void undo() override;
    void collectTargets(CmContainer* containers, CmContainer* objects) const override;

    MEvent* getEvent() const { return m_event; }
    MDataNode* getNode() const { return m_node; }

private:
    MEvent* m_event;    // one reference
    MDataNode* m_node;  // one reference
    bool m_inserted = false;
};
