#include "project/msignaturetracknode.h"

#include "foundation/object/cmclassinfo.h"
#include "project/mevent.h"
#include "project/mnodelock.h"
#include "project/msignaturetrackaccessor.h"
#include "project/msignaturetrackevent.h"
#include "project/mtimesignatureevent.h"

CM_REGISTER_CLASS(MSignatureTrackNode, 0)

Orvantide::IPtr<MAccessor> MSignatureTrackNode::newAccessor(MLockMode mode)
{
    return Orvantide::IPtr<MAccessor>::adopt(new MSignatureTrackAccessor(this, mode));
}

namespace {

MTimeSignatureEvent* signatureOf(CmIDLink* link)
{
    return link ? castTo<MTimeSignatureEvent>(static_cast<MEvent*>(link)) : nullptr;
}

} // namespace

bool MSignatureTrackNode::insert(MEvent* event)
{
    {
        MNodeLock lock(getLock(), MLockMode::kWrite);
        if (!castTo<MTimeSignatureEvent>(event) || !insertSortedUnlocked(event))
            return false;
        shiftAfterInsert(event);
    }
    contentChanged();
    return true;
}

bool MSignatureTrackNode::remove(MEvent* event)
{
    {
        MNodeLock lock(getLock(), MLockMode::kWrite);
        const PendingShift pending = shiftForRemove(event);
        if (!removeUnlocked(event))
            return false;
        shiftFrom(pending.next, pending.shift);
    }
    contentChanged();
    return true;
}

bool MSignatureTrackNode::appendStored(MEvent* event)
{
    if (!castTo<MTimeSignatureEvent>(event) || !insertUnlocked(event, nullptr))
        return false;
    includeEvent(event, true);
    return true;
}

void MSignatureTrackNode::shiftAfterInsert(MEvent* event)
{
    auto* inserted = castTo<MTimeSignatureEvent>(event);
    MTimeSignatureEvent* before = inserted ? signatureOf(inserted->getPrevious()) : nullptr;
    MTimeSignatureEvent* after = inserted ? signatureOf(inserted->getNext()) : nullptr;
    if (!before || !after)
        return;
    const int64_t bars = (after->getPosition() - inserted->getPosition()) / before->getBarLength();
    shiftFrom(after, bars * (inserted->getBarLength() - before->getBarLength()));
}

MSignatureTrackNode::PendingShift MSignatureTrackNode::shiftForRemove(MEvent* event) const
{
    auto* removed = castTo<MTimeSignatureEvent>(event);
    if (!removed || !events().isMember(removed))
        return {};
    MTimeSignatureEvent* before = signatureOf(removed->getPrevious());
    MTimeSignatureEvent* after = signatureOf(removed->getNext());
    if (!before || !after)
        return {};
    const int64_t bars = (after->getPosition() - removed->getPosition()) / removed->getBarLength();
    return {after, bars * (before->getBarLength() - removed->getBarLength())};
}

void MSignatureTrackNode::shiftFrom(MEvent* first, int64_t shift)
{
    if (shift == 0)
        return;
    for (MTimeSignatureEvent* event = castTo<MTimeSignatureEvent>(first); event;
         event = signatureOf(event->getNext())) {
        event->setPosition(event->getPosition() + shift);
        if (auto* node = event->getParentNode())
            node->includeEvent(event, true);
    }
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
