#pragma once

#include "foundation/object/funknown.h"

class MContext;
class MEvent;

// The crossfade links of an audio event as the audio part sees them when it splits: the part
// stands below the audio events and the clips, so it reaches the links through this face,
// which the audio event implements. User-interface thread.
class IAudioCrossfadeLink {
public:
    virtual MEvent* getCrossfadeNextEvent() const = 0;
    virtual MEvent* getCrossfadePreviousEvent() const = 0;
    // Makes next (an event with this face, or null to unlink) the later side of this event's crossfade.
    virtual void linkCrossfadeEvent(MEvent* next) = 0;
    // The event's split with both pieces kept, also inside a crossfade: a part that splits keeps all
    // of its audio and links the pieces itself.
    virtual bool splitKeepingPieces(MContext& context, double position, Orvantide::IPtr<MEvent>& left,
                                    Orvantide::IPtr<MEvent>& right) = 0;

protected:
    ~IAudioCrossfadeLink() = default;
};
