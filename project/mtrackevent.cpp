#include "project/mtrackevent.h"

#include "foundation/object/cmclassinfo.h"
#include "project/mdatanode.h"
#include "project/mtrack.h"

CM_REGISTER_CLASS(MTrackEvent, 0)

MTrackEvent::MTrackEvent(MDataNode* node)
{
    attach(node);
}

MTrackEvent::MTrackEvent(const MTrackEvent& other)
    : MEvent(other),
      m_start(other.m_start),
      m_length(other.m_length),
      m_timeOffset(other.m_timeOffset),
      m_trackFlags(other.m_trackFlags)
{
}

MTrackEvent::~MTrackEvent()
{
    attach(nullptr);
    setTrack(nullptr);
    setAutomationNode(nullptr);
}

bool MTrackEvent::attach(MDataNode* node)
{
    MDataNode::rebindOwner(this, m_node, node);
    return true;
}

void MTrackEvent::setTrack(MTrack* track)
{
    if (track == m_track)
        return;
    if (track)
        track->addReference();
    if (m_track)
        m_track->releaseReference();
    m_track = track;
}

void MTrackEvent::setAutomationNode(MDataNode* node)
{
    if (node == m_automationNode)
        return;
    if (node)
        node->addReference();
    if (m_automationNode)
        m_automationNode->releaseReference();
    m_automationNode = node;
}

double MTrackEvent::getTimeOffset() const
{
    return m_timeOffset + (m_track ? m_track->getTimeOffset() : 0.0);
}
