#include "project/audiofiles/maudiotrackcollector.h"

#include "foundation/object/cmclassinfo.h"
#include "project/audio/maudioflattransformer.h"
#include "project/audiofiles/maudiotrack.h"
#include "project/audiofiles/maudiotrackevent.h"
#include "studio/devices/pevent.h"

using Orvantide::IPtr;

CM_REGISTER_CLASS(MAudioTrackCollector, 0)

bool MAudioTrackCollector::collectTrack(MAudioTrack* track)
{
    clearQueue();
    // Muted events treated as deleted leave no silent segment that would hide the events below.
    const int32_t flags = getPlayerFlags() & ~kMutedMakesNothing;
    setPlayerFlags(MAudioTrackEvent::playMutedAsDeleted() ? flags | kMutedMakesNothing : flags);
    double rate = 0.0;
    if (!track || !renderTrack(track, kWholeTimelineFrom, kWholeTimelineTo, rate))
        return false;
    MAudioFlatTransformer flattener(this, rate);
    while (IPtr<PEvent> segment = flattener.next())
        track->addPlayEvent(segment.get());
    clearQueue();
    return true;
}
