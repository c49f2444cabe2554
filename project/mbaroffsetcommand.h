#pragma once

#include <cstdint>

#include "project/mcommand.h"

class PArrangement;

// Records a change of the project's bar offset inside the undo step that moved the events with it;
// executing swaps, as MDisplayOffsetCommand does. Holds the document. User-interface thread.
class MBarOffsetCommand : public MCommand {
    CM_DECLARE_CLASS(MBarOffsetCommand, MCommand)
public:
    MBarOffsetCommand() = default;
    MBarOffsetCommand(PArrangement* document, int32_t barOffset);
    MBarOffsetCommand(const MBarOffsetCommand& other);
    MBarOffsetCommand& operator=(const MBarOffsetCommand&) = delete;
    ~MBarOffsetCommand() override;

    void collectTargets(CmContainer* containers, CmContainer* objects) const override;
    void execute() override;
    void undo() override { execute(); }

    int32_t getBarOffset() const { return m_barOffset; }

private:
    PArrangement* m_document = nullptr; // one reference
    int32_t m_barOffset = 0;
};
