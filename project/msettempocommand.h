#pragma once

#include <cstdint>

#include "project/mcommand.h"

class MDataNode;
class MTempoEvent;

// Sets the tempo (BPM, held to at least 1) of one tempo event in place. Executing swaps the stored value with
// the event's, so undo and redo execute again; the release of its writing accessor recalculates the tempo
// map. Quick successive changes of one event unite into one step. Holds a reference to the event and the
// node. User-interface thread.
class MSetTempoCommand : public MCommand {
    CM_DECLARE_CLASS(MSetTempoCommand, MCommand)
public:
    MSetTempoCommand() = default;
    MSetTempoCommand(MTempoEvent* event, MDataNode* container, float tempo);
    MSetTempoCommand(const MSetTempoCommand& other);
    MSetTempoCommand& operator=(const MSetTempoCommand&) = delete;
    ~MSetTempoCommand() override;

    void collectTargets(CmContainer* containers, CmContainer* objects) const override;
    void execute() override;
    void undo() override { execute(); }
    // The same event in the same node.
    bool uniteWith(MCommand* later) override;

    MTempoEvent* getEvent() const { return m_event; }
    // Before execution the new value, after it the previous one.
    float getTempo() const { return m_tempo; }

private:
    MTempoEvent* m_event = nullptr;   // one reference
    MDataNode* m_container = nullptr; // one reference
    float m_tempo = 120.0f;
};
