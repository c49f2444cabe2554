#pragma once

#include "project/mcommand.h"

class MDataNode;
class MTrackEvent;

// Hides an automation track instead of removing it; executing again shows it. Hiding the node's last
// shown lane collapses the node, showing one expands it (IAutomationNode::setExpanded). The track must lie in
// an automation node; elsewhere the command does nothing and stays in the history without effect.
// No references held: the tree owns track and node while the command is in the history.
class MHideAutoTrackCommand : public MCommand {
    CM_DECLARE_CLASS(MHideAutoTrackCommand, MCommand)
public:
    static constexpr uint32_t kShownTrack = 0x200;
    static constexpr uint32_t kHiddenByUser = 0x400;

    explicit MHideAutoTrackCommand(MTrackEvent* track);
    MHideAutoTrackCommand(const MHideAutoTrackCommand& other) = default;

    void collectTargets(CmContainer* containers, CmContainer* objects) const override;
    void execute() override;
    void undo() override { execute(); }

    MTrackEvent* getTrack() const { return m_track; }
    MDataNode* getNode() const { return m_node; }
    bool isHidden() const { return m_hidden; }

private:
    MTrackEvent* m_track;
    MDataNode* m_node = nullptr; // the automation node holding the track, or null
    bool m_hidden = false;
};
