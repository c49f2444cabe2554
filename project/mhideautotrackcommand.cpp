#include "project/mhideautotrackcommand.h"

#include "foundation/object/cmclassinfo.h"
#include "project/iautomationnode.h"
#include "project/maccessor.h"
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

namespace {

// Lanes still shown in the node: shown, and not the inline lane.
int32_t hideAutoShownLanes(MDataNode* node)
{
    int32_t shown = 0;
    if (auto accessor = node->newAccessor(MLockMode::kRead)) {
        accessor->first();
        while (!accessor->isDone()) {
            auto* track = dynamic_cast<MTrackEvent*>(accessor->next());
            if (!track)
                continue;
            const uint32_t flags = track->getTrackFlags();
            if ((flags & MHideAutoTrackCommand::kShownTrack) && !(flags & MHideAutoTrackCommand::kHiddenByUser))
                ++shown;
        }
    }
    return shown;
}

} // namespace

void MHideAutoTrackCommand::execute()
{
    if (!m_node || !m_track)
        return;
    IAutomationNode* automation = IAutomationNode::of(m_node);
    const uint32_t flags = m_track->getTrackFlags();
    if (m_hidden) {
        m_track->setTrackFlags(flags | kShownTrack);
        if (automation && !automation->isExpanded())
            automation->setExpanded(true);
    } else {
        m_track->setTrackFlags(flags & ~kShownTrack);
        if (automation && automation->isExpanded() && hideAutoShownLanes(m_node) == 0)
            automation->setExpanded(false);
    }
    m_hidden = !m_hidden;
    m_node->addFlags(MDataNode::kChangeMembership);
    m_node->deferChanged(1);
}
