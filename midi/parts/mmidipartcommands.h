#pragma once

#include <cstdint>

#include "project/melementcommands.h"

class MMidiPartEvent;
class MRoot;

// Sets a MIDI part's transpose; executing keeps the value it replaced, so undo and redo execute
// again. A value equal to the current one records nothing. User-interface thread.
class MMidiPartTransposeCommand : public MElementCommand {
    CM_DECLARE_CLASS(MMidiPartTransposeCommand, MElementCommand)
public:
    MMidiPartTransposeCommand() = default;
    // The part's own parent node is the container told about the change; root may be null.
    MMidiPartTransposeCommand(MMidiPartEvent* part, MRoot* root, int32_t value);
    MMidiPartTransposeCommand(const MMidiPartTransposeCommand& other) = default;

    void execute() override;
    bool uniteWith(MCommand* later) override { return sameTarget(later); }

private:
    int16_t m_value = 0;
};

// Sets a MIDI part's velocity offset, telling the data node that holds the part; as above.
class MMidiPartVelocityCommand : public MElementCommand {
    CM_DECLARE_CLASS(MMidiPartVelocityCommand, MElementCommand)
public:
    MMidiPartVelocityCommand() = default;
    MMidiPartVelocityCommand(MMidiPartEvent* part, MDataNode* container, int32_t value);
    MMidiPartVelocityCommand(const MMidiPartVelocityCommand& other) = default;

    void execute() override;
    bool uniteWith(MCommand* later) override { return sameTarget(later); }

private:
    int16_t m_value = 0;
};
