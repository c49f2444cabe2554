#pragma once

#include "foundation/object/funknown.h"
#include "studio/devices/pflattransformer.h"

class PEvent;

// The real-time warp playlist: reads a flattened track segment by segment and hands out what the
// engine plays when clips follow the project's tempo in real time.
// Least form: the flattener's segments pass unchanged, so a collector asking for it collects what
// it would without; the warp issue fills in the warping.
// One thread at a time (the collector's).
class AudioWarpPlaylist {
public:
    // Neither is owned; the flattener outlives the playlist.
    AudioWarpPlaylist(PFlatTransformer& flattener, double sampleRate);

    // The next segment, or null at the end.
    Orvantide::IPtr<PEvent> next();
    double getSampleRate() const { return m_sampleRate; }

private:
    PFlatTransformer& m_flattener;
    double m_sampleRate;
};
