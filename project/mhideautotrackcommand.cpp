#include "project/mhideautotrackcommand.h"

#include "foundation/object/cmclassinfo.h"
#include "project/iautomationnode.h"
#include "project/mdatanode.h"
#include "project/mtrackevent.h"

// Named for is-a tests, but not creatable by name.
CM_REGISTER_ABSTRACT_CLASS(MHideAutoTrackCommand, 0)

MHideAutoTrackCommand::MHideAutoTrackCommand(MTrackEvent* track) : m_track(track)
{
    MDataNode* container = m_track ? m_track->getParentNode() : nullptr;
    if (container && IAutomationNode::of(container))
        m_node = container;
}

void MHideAutoTrackCommand::collectTargets(CmContainer* containers, CmContainer* objects) const
{
    addTarget(containers, m_node);
    addTarget(objects, m_track);
}

void MHideAutoTrackCommand::execute()
{
    if (!m_node || !m_track)
        return;
    // The node's show-automation switch follows the shown tracks in the automation subsystem.
    const uint32_t flags = m_track->getTrackFlags();
    m_track->setTrackFlags(m_hidden ? (flags | kShownTrack) : (flags & ~kShownTrack));
    m_hidden = !m_hidden;
    m_node->addFlags(MDataNode::kChangeMembership);
    m_node->deferChanged(1);
}
