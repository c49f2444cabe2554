#pragma once

#include "project/melementcommands.h"

// Sets an audio event's snap point (a position in its clip's domain). Executing swaps the stored
// position with the event's, so undo and redo execute again. Holds the event and its container.
class MSnapPointCommand : public MElementCommand {
    CM_DECLARE_CLASS(MSnapPointCommand, MElementCommand)
public:
    MSnapPointCommand() = default;
    MSnapPointCommand(MEvent* event, MDataNode* container, double position);
    MSnapPointCommand(const MSnapPointCommand& other) = default;

    void execute() override;
    // The position the next execution sets.
    double getPosition() const { return m_position; }

private:
    double m_position = 0.0;
};
