#include "project/audiofiles/maudiocollector.h"

#include "foundation/object/cmclassinfo.h"
#include "project/audio/maudioflattransformer.h"
#include "project/audio/warp/audiowarpplaylist.h"
#include "project/mroot.h"
#include "project/mcontext.h"
#include "project/mevent.h"
#include "studio/devices/pevent.h"
#include "transport/time/tgtransport.h"

using Orvantide::IPtr;

CM_REGISTER_CLASS(MAudioCollector, 0)

namespace {
constexpr double kCollectReach = 31536000.0;
} // namespace

MAudioCollector::MAudioCollector(TGTransport* transport) : MAudioPlayer(transport)
{
    setPlayerFlags(getPlayerFlags() | kIgnoreEditSolo | kNoStartCorrection);
}

double MAudioCollector::flattenRate() const
{
    TGTransport* clock = transport();
    return clock && clock->getSampleRate() > 0.0 ? clock->getSampleRate() : 44100.0;
}

bool MAudioCollector::collectObject(MContext& context, MEvent* object, double shift, double limit)
{
    if (!object || !context.getRoot())
        return false;
    IPtr<MPlayContext> play = MPlayContext::copyOf(context);
    m_projectRate = context.getRoot()->getSampleRate();
    const double origin = play->getEventStartSeconds(object);
    PlayWindow window;
    window.from = -kCollectReach;
    window.to = kCollectReach;
    window.further[0] = 1;
    clearQueue();
    if (object->isTrack()) {
        MPlayContext inner(*play, object);
        renderTrackContent(inner, window);
    } else if (object->isPart()) {
        renderPart(object, *play, window);
    } else {
        renderEvent(object, *play, window);
    }
    return collectQueued(origin, shift, limit);
}

bool MAudioCollector::collectQueued(double origin, double shift, double limit)
{
    MAudioFlatTransformer flattener(this, flattenRate());
    const bool warping = (getPlayerFlags() & kRealtimeWarp) != 0;
    AudioWarpPlaylist playlist(flattener, m_projectRate);
    while (IPtr<PEvent> segment = warping ? playlist.next() : flattener.next()) {
        segment->setTime(segment->getTime() - origin - shift);
        if (segment->getEnd() <= 0.0)
            continue;
        if (segment->getTime() < 0.0)
            segment->trimStart(-segment->getTime());
        if (limit > 0.0) {
            if (segment->getTime() > limit)
                continue;
            if (segment->getEnd() > limit)
                segment->setEnd(limit);
        }
        (void)m_collected.insertByTime(segment.get());
    }
    clearQueue();
    return m_collected.count() > 0;
}
