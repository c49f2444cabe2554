#pragma once

#include <cstdint>

#include "project/mcommand.h"

class MDataNode;
class MEvent;

// Changes an event's start, length and offset (as its flags choose); undo restores them. With a node,
// the event is taken out and put back so that the node stays sorted, and the old and new ranges are
// marked changed. Holds a reference to the event and the node.
class MSizeCommand : public MCommand {
    CM_DECLARE_CLASS(MSizeCommand, MCommand)
public:
    enum Change : uint32_t { kStart = 0x08, kLength = 0x10, kOffset = 0x20 };

    MSizeCommand(MEvent* event, MDataNode* node, double start, double length, double offset, uint32_t changes);
    MSizeCommand(const MSizeCommand&) = delete;
    MSizeCommand& operator=(const MSizeCommand&) = delete;
    ~MSizeCommand() override;

    void execute() override;
    void undo() override;
    void redo() override;
    void collectTargets(CmContainer* containers, CmContainer* objects) const override;

    MEvent* getEvent() const { return m_event; }
    uint32_t getChanges() const { return m_changes; }
    double getStart() const { return m_start; }
    double getLength() const { return m_length; }
    double getOffset() const { return m_offset; }

private:
    bool apply(double start, double length, double offset);

    MEvent* m_event;   // one reference
    MDataNode* m_node; // one reference, or null
    double m_start;
    double m_length;
    double m_offset;
    uint32_t m_changes;
    double m_oldStart = 0.0;
    double m_oldLength = 0.0;
    double m_oldOffset = 0.0;
};
