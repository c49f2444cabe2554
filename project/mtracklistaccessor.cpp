#include "project/mtracklistaccessor.h"

#include "foundation/object/cmclassinfo.h"
#include "project/mevent.h"
#include "project/mtracklist.h"

CM_REGISTER_CLASS(MTrackListAccessor, 0)

MTrackListAccessor::MTrackListAccessor(MTrackList* list, MLockMode mode) : MListAccessor(list, mode) {}

bool MTrackListAccessor::link(MEvent* track, MEvent* before)
{
    MListNode* list = getNode();
    if (!list || !track || !list->insertUnlocked(track, before))
        return false;
    list->includeEvent(track, true);
    return true;
}

bool MTrackListAccessor::insert(MEvent* track)
{
    return link(track, nullptr);
}

bool MTrackListAccessor::insertBefore(MEvent* existing, MEvent* track)
{
    if (!existing || !contains(existing))
        return false;
    return link(track, existing);
}

bool MTrackListAccessor::insertAfter(MEvent* existing, MEvent* track)
{
    if (!existing || !contains(existing))
        return false;
    auto* following = static_cast<MEvent*>(existing->getNext());
    return link(track, following);
}
