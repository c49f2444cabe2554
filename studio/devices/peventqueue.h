#pragma once

#include <cstdint>

#include "foundation/object/cmidlinkedlist.h"

class PEvent;

// Events sorted by time, counted (the queue holds a reference to each). Events of equal time keep
// the order in which they were inserted. A queue cannot be copied: an event is in one list at most.
// One thread at a time.
class PEventQueue : public CmIDLinkedList {
    CM_DECLARE_CLASS(PEventQueue, CmIDLinkedList)
public:
    PEventQueue();
    PEventQueue(const PEventQueue&) = delete;
    PEventQueue& operator=(const PEventQueue&) = delete;

    // After the last event whose time is not later than the event's, searching from the tail (where
    // events in time order arrive); at the head when there is none. False for null, for an event
    // already in a list, for a time that is not a number, and for a full queue.
    [[nodiscard]] bool insertByTime(PEvent* event);

    PEvent* firstEvent() const;
};
