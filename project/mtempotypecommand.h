#pragma once

#include <cstdint>

#include "project/mcommand.h"

class MDataNode;
class MTempoEvent;

// Sets the type (0 a jump, 1 a ramp) of one tempo event in place. Executing swaps the stored value with the
// event's, so undo and redo execute again; the release of its writing accessor recalculates the tempo map.
// Quick successive changes of one event unite into one step. Holds a reference to the event and the node.
// User-interface thread.
class MTempoTypeCommand : public MCommand {
    CM_DECLARE_CLASS(MTempoTypeCommand, MCommand)
public:
    MTempoTypeCommand() = default;
    MTempoTypeCommand(MTempoEvent* event, MDataNode* container, int32_t type);
    MTempoTypeCommand(const MTempoTypeCommand& other);
    MTempoTypeCommand& operator=(const MTempoTypeCommand&) = delete;
    ~MTempoTypeCommand() override;

    void collectTargets(CmContainer* containers, CmContainer* objects) const override;
    void execute() override;
    void undo() override { execute(); }
    // The same event in the same node.
    bool uniteWith(MCommand* later) override;

    MTempoEvent* getEvent() const { return m_event; }
    // Before execution the new value, after it the previous one.
    int32_t getType() const { return m_type; }

private:
    MTempoEvent* m_event = nullptr;   // one reference
    MDataNode* m_container = nullptr; // one reference
    int32_t m_type = 0;
};
