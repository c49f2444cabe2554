#pragma once

#include "project/audiofiles/maudioplayer.h"
#include "studio/devices/peventqueue.h"

// Gathers the flattened audio of an object (a part, an event, a range of a track) for previews,
// event images and edit functions: the player's queue passes through an MAudioFlatTransformer and
// the result, moved to the object's own time, ends up in collected() in time order.
// One thread at a time.
class MAudioCollector : public MAudioPlayer {
    CM_DECLARE_CLASS(MAudioCollector, MAudioPlayer)
public:
    // Playback offsets do not apply to collected audio.
    explicit MAudioCollector(TGTransport* transport = nullptr);

    // The flattened audio of object (an audio event, part or track lying in context's content) over
    // the whole timeline, moved to the object's start, as collectQueued. False without a project root
    // or when nothing was collected.
    bool collectObject(MContext& context, MEvent* object, double shift, double limit);

    // Flattens what is queued; every segment's start becomes start - origin - shift. Segments ending
    // at or before 0 are dropped, one starting before 0 loses its head; with limit > 0 segments
    // starting after it are dropped and one crossing it is cut there. Empties the queue; true when
    // anything was collected.
    bool collectQueued(double origin, double shift, double limit);

    PEventQueue& collected() { return m_collected; }

private:
    double flattenRate() const;

    PEventQueue m_collected;
    double m_projectRate = 44100.0; // of the object last collected, for the warp playlist
};
