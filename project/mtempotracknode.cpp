#include "project/mtempotracknode.h"

#include "foundation/object/cmclassinfo.h"
#include "project/mevent.h"
#include "project/mtempotrackaccessor.h"
#include "project/mtempotrackevent.h"

CM_REGISTER_CLASS(MTempoTrackNode, 0)

Orvantide::IPtr<MAccessor> MTempoTrackNode::newAccessor(MLockMode mode)
{
    return Orvantide::IPtr<MAccessor>::adopt(new MTempoTrackAccessor(this, mode));
}

bool MTempoTrackNode::insert(MEvent* event)
{
    if (!MArrayNode::insert(event))
        return false;
    contentChanged();
    return true;
}

bool MTempoTrackNode::remove(MEvent* event)
{
    if (!MArrayNode::remove(event))
        return false;
    contentChanged();
    return true;
}

void MTempoTrackNode::eventChanged(MEvent* event)
{
    includeEvent(event, true);
    contentChanged();
}

MTempoTrackEvent* MTempoTrackNode::getTrack() const
{
    return castTo<MTempoTrackEvent>(getFirstOwner());
}

void MTempoTrackNode::writerClosed()
{
    if (m_openWriters > 0)
        --m_openWriters;
    // Accessors change events without telling the node; what they marked shows in the range.
    if (m_openWriters == 0 && (m_dirty || isModified()))
        contentChanged();
}

void MTempoTrackNode::contentChanged()
{
    m_dirty = true;
    if (m_openWriters > 0)
        return;
    if (MTempoTrackEvent* track = getTrack()) {
        m_dirty = false;
        track->recalculate();
    }
}
