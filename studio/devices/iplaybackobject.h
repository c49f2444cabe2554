#pragma once

#include "foundation/object/funknown.h"

namespace Orvantide {

class IProjectObject2;

// What a player hands to components about one time-stamped object it plays: its place in time, the
// project object it came from, and the object after it. Components call it, so the slot order is
// fixed. Answers are read on the thread that plays the objects.
class IPlaybackObject : public FUnknown {
public:
    // The source's project interface, without a reference for the caller; null when there is none.
    virtual IProjectObject2* getProjectObject() = 0;
    // The object after the given one in its list; null at the end or for an object of another kind.
    virtual IPlaybackObject* getNext(IPlaybackObject* object) = 0;
    virtual double getTime() = 0;
    virtual double getLength() = 0;
    virtual double getEnd() = 0;
    virtual double getOffset() = 0;
    // Reserved; the program's objects answer false.
    virtual bool isReserved() = 0;

    static const TUID iid;
};

} // namespace Orvantide
