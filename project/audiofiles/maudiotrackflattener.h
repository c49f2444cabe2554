#pragma once

#include <cstdint>

#include "project/audiofiles/maudioplayer.h"

class AudioStream;
class MAudioPlaybackIterator;
class MTrack;
class PEventQueue;

// Renders a track's audio events as they lie, for editing functions and project access: each
// event plays its clip's own stream, and the overlap with a linked crossfade partner becomes a piece
// of its own (flagged PAudioSegment::kCrossfadePiece) between the two events' segments.
// One thread at a time.
class MAudioTrackFlattener : public MAudioPlayer {
    CM_DECLARE_CLASS(MAudioTrackFlattener, MAudioPlayer)
public:
    explicit MAudioTrackFlattener(TGTransport* transport = nullptr) : MAudioPlayer(transport) {}

    // Queues the segments of one event from its frames and those of its playable crossfade
    // neighbours (null when absent or not playable), at rate frames per second. Without a stream
    // (an unplayable event) one silent segment keeps its place. False for a rate that is not positive.
    bool queueEventFrames(const AudioEventFrames& frames, const AudioEventFrames* previous,
                          const AudioEventFrames* next, AudioStream* stream, int64_t key, float gain, double rate);

    void renderEvent(MEvent* event, MPlayContext& context, PlayWindow& window) override;

    // The track's events flattened into list (by time); false when the track's context is not found.
    bool flattenTrack(MTrack* track, PEventQueue& list);
    // A new iterator over the track's flattened events, at its first segment; null on failure.
    [[nodiscard]] static Orvantide::IPtr<MAudioPlaybackIterator> makeTrackIterator(MTrack* track);

    // Flattens what is queued into list (by time) and empties the queue; frames count at rate.
    void flattenQueued(PEventQueue& list, double rate);
    // A new iterator over the flattened queue, at its first segment.
    [[nodiscard]] Orvantide::IPtr<MAudioPlaybackIterator> makeIterator(double rate);

private:
    bool neighbourPlayable(MAudioEvent* event) const;
};
