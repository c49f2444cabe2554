#include "project/mpartevent.h"

#include "foundation/archive/fpersistentclasses.h"
#include "foundation/object/cmclassinfo.h"
#include "project/mdatanode.h"

CM_REGISTER_CLASS(MPartEvent, 0)
CM_REGISTER_PERSISTENT(MPartEvent)

MPartEvent::MPartEvent(MDataNode* node)
{
    attach(node);
}

MPartEvent::MPartEvent(const MPartEvent& other)
    : MEvent(other),
      m_start(other.m_start),
      m_length(other.m_length),
      m_offset(other.m_offset),
      m_priority(other.m_priority),
      m_verticalPosition(other.m_verticalPosition)
{
}

MPartEvent::~MPartEvent()
{
    attach(nullptr);
}

bool MPartEvent::attach(MDataNode* node)
{
    MDataNode::rebindOwner(this, m_node, node);
    return true;
}

bool MPartEvent::split(MContext& context, double position, Orvantide::IPtr<MEvent>& left,
                       Orvantide::IPtr<MEvent>& right)
{
    return splitWithContent(context, position, true, nullptr, left, right);
}
