#include "project/mtracklist.h"

#include "foundation/archive/fpersistentclasses.h"
#include "foundation/object/cmclassinfo.h"
#include "project/maccessor.h"
#include "project/mevent.h"

CM_REGISTER_CLASS(MTrackList, 0)
CM_REGISTER_PERSISTENT(MTrackList)

bool MTrackList::activateContent()
{
    Orvantide::IPtr<MAccessor> tracks = newAccessor(MLockMode::kNone);
    tracks->first();
    while (MEvent* track = tracks->next())
        track->activate();
    return true;
}

bool MTrackList::deactivateContent()
{
    Orvantide::IPtr<MAccessor> tracks = newAccessor(MLockMode::kNone);
    tracks->last();
    while (MEvent* track = tracks->previous())
        track->deactivate();
    return true;
}
