#pragma once

class CmObject;
class TTime;

// The loop range of one track or part, as a looping player sees it; the transport's loop
// transformer reads it. Every track of the project model makes one for itself; what it answers
// comes from the project model through hooks it installs once at start-up (the transport stands
// below the project and cannot see tracks). Without hooks, or without a track, there is no loop.
// Called from the players' threads; the hooks answer a consistent range without blocking for long.
class TrackLoopHandler {
public:
    struct TrackHooks {
        bool (*isValid)(const CmObject* track);
        // Each written into the caller's time, in the caller's domain.
        void (*getLoopStart)(const CmObject* track, TTime& start);
        void (*getLoopEnd)(const CmObject* track, TTime& end);
    };
    // Program-wide; the project model sets them during static initialisation.
    static void setTrackHooks(const TrackHooks& hooks);

    TrackLoopHandler() = default;
    // The track is not referenced: it owns its handler.
    explicit TrackLoopHandler(const CmObject* track) : m_track(track) {}
    TrackLoopHandler(const TrackLoopHandler&) = delete;
    TrackLoopHandler& operator=(const TrackLoopHandler&) = delete;
    virtual ~TrackLoopHandler() = default;

    const CmObject* getTrack() const { return m_track; }

    virtual bool isValid() const;
    virtual void getLoopStart(TTime& start) const;
    virtual void getLoopEnd(TTime& end) const;

private:
    const CmObject* m_track = nullptr;
};
