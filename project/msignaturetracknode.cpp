#include "project/msignaturetracknode.h"

#include "foundation/object/cmclassinfo.h"
#include "project/mevent.h"
#include "project/msignaturetrackaccessor.h"
#include "project/msignaturetrackevent.h"

CM_REGISTER_CLASS(MSignatureTrackNode, 0)

Orvantide::IPtr<MAccessor> MSignatureTrackNode::newAccessor(MLockMode mode)
{
    return Orvantide::IPtr<MAccessor>::adopt(new MSignatureTrackAccessor(this, mode));
}

bool MSignatureTrackNode::insert(MEvent* event)
{
    if (!MListNode::insert(event))
        return false;
    contentChanged();
    return true;
}

bool MSignatureTrackNode::remove(MEvent* event)
{
    if (!MListNode::remove(event))
        return false;
    contentChanged();
    return true;
}

void MSignatureTrackNode::eventChanged(MEvent* event)
{
    includeEvent(event, true);
    contentChanged();
}

MSignatureTrackEvent* MSignatureTrackNode::getTrack() const
{
    return castTo<MSignatureTrackEvent>(getFirstOwner());
}

void MSignatureTrackNode::writerClosed()
{
    if (m_openWriters > 0)
        --m_openWriters;
    if (m_openWriters == 0 && (m_dirty || isModified()))
        contentChanged();
}

void MSignatureTrackNode::contentChanged()
{
    m_dirty = true;
    if (m_openWriters > 0)
        return;
    if (MSignatureTrackEvent* track = getTrack()) {
        m_dirty = false;
        track->publishMap();
    }
}
