#pragma once

#include "project/audiofiles/maudioplayer.h"

class MAudioTrack;

// Builds an audio track's play list: every event of the track over the whole timeline, flattened,
// handed to the track one segment at a time. One thread at a time.
class MAudioTrackCollector : public MAudioPlayer {
    CM_DECLARE_CLASS(MAudioTrackCollector, MAudioPlayer)
public:
    explicit MAudioTrackCollector(TGTransport* transport = nullptr) : MAudioPlayer(transport) {}

    // False when the track's context is not found.
    bool collectTrack(MAudioTrack* track);
};
