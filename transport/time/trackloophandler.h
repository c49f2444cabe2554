#pragma once

class TTime;

// The loop range of one track or part, as a looping player sees it. The project model implements it;
// the transport's loop transformer reads it. Called from the players' threads; an implementation
// answers a consistent range without blocking for long.
class TrackLoopHandler {
public:
    virtual bool isValid() const = 0;
    // Each written into the caller's time, in the caller's domain.
    virtual void getLoopStart(TTime& start) const = 0;
    virtual void getLoopEnd(TTime& end) const = 0;

protected:
    ~TrackLoopHandler() = default;
};
