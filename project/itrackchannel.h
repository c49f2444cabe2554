#pragma once

#include "foundation/object/funknown.h"

class CmObject;
class MTrackEvent;
class TrackLoopHandler;

// What an active track hands to the channel of its device link: the track itself (the channel's
// back pointer, through which a mixer channel also offers the track's controller), the track's loop
// handler and its colour controller. The mixer's channels, in a higher library, answer it through
// queryInterface; a channel that does not is told nothing. Each call with null takes the thing away.
// Nothing is referenced: the track clears all three before it lets the channel go.
//
// User-interface thread only, as the channels behind it.
class ITrackChannel : public Orvantide::FUnknown {
public:
    virtual void setOwnerTrack(MTrackEvent* track) = 0;
    virtual void setLoopHandler(TrackLoopHandler* handler) = 0;
    virtual void setColorController(CmObject* controller) = 0;

    static const Orvantide::TUID iid;
};

// The object's face, without a reference (the object keeps it alive); null when the object is null
// or does not answer it.
ITrackChannel* trackChannelOf(CmObject* object);
