#pragma once

#include "project/mcommand.h"
#include "transport/time/ttime.h"

class PArrangement;

// Records a change of the project's start and display offset inside the undo step that moved the
// events with it. Executing swaps the command's times with those in force (the transport's for the
// active project, else the setup's), so undo and redo execute again. Holds the document.
// User-interface thread.
class MDisplayOffsetCommand : public MCommand {
    CM_DECLARE_CLASS(MDisplayOffsetCommand, MCommand)
public:
    MDisplayOffsetCommand() = default;
    MDisplayOffsetCommand(PArrangement* document, const TTime& start, const TTime& displayOffset);
    MDisplayOffsetCommand(const MDisplayOffsetCommand& other);
    MDisplayOffsetCommand& operator=(const MDisplayOffsetCommand&) = delete;
    ~MDisplayOffsetCommand() override;

    void collectTargets(CmContainer* containers, CmContainer* objects) const override;
    void execute() override;
    void undo() override { execute(); }

    const TTime& getStart() const { return m_start; }
    const TTime& getDisplayOffset() const { return m_displayOffset; }

private:
    PArrangement* m_document = nullptr; // one reference
    TTime m_displayOffset;
    TTime m_start;
};
