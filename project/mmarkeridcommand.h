#pragma once

#include <cstdint>

#include "project/mcommand.h"

class MMarkerEvent;
class MMarkerTrackEvent;

// Gives a marker a new number; when another marker of its kind holds that number, the two swap. Execute,
// undo and redo are one operation. Changes nothing (and is not recorded) when the holder of the number
// is not free for editing. Holds a reference to marker and track. User-interface thread.
class MMarkerIdCommand : public MCommand {
    CM_DECLARE_CLASS(MMarkerIdCommand, MCommand)
public:
    MMarkerIdCommand() = default;
    MMarkerIdCommand(MMarkerEvent* marker, MMarkerTrackEvent* track, int32_t id);
    MMarkerIdCommand(const MMarkerIdCommand& other);
    MMarkerIdCommand& operator=(const MMarkerIdCommand&) = delete;
    ~MMarkerIdCommand() override;

    void collectTargets(CmContainer* containers, CmContainer* objects) const override;
    void execute() override;
    void undo() override { execute(); }

private:
    MMarkerEvent* m_marker = nullptr;     // one reference
    MMarkerTrackEvent* m_track = nullptr; // one reference
    int32_t m_id = 0;
    bool m_range = false;
};
