#pragma once

class PEvent;

// A source of engine events in time order, drained one at a time (an audio player's queue).
class IEventQueue {
public:
    // The earliest event, removed; the caller takes over the queue's reference. Null when empty.
    virtual PEvent* popEvent() = 0;

protected:
    ~IEventQueue() = default;
};
