#pragma once

#include <cstdint>

#include "foundation/object/cmobject.h"
#include "transport/time/itempomapserial.h"
#include "transport/time/ttime.h"

// The loop of one track, independent of the transport's cycle: while it is on, the track's playback
// folds every position into the loop range, measured in musical time so that tempo changes are
// respected. Every track of the project model owns one. The handler keeps the range and the prepared
// playback position; the loop's on state lives in the track's flag word, which the handler reaches,
// like the track's device link and automation tracks, through hooks the project model installs once
// at start-up (the transport stands below the project and cannot see tracks). Without hooks or a
// track the loop is off.
// The range and switches change on the user-interface thread; the players read the range and call
// prepare and mapTime on their own thread, one player per handler.
class TrackLoopHandler : public CmObject {
    CM_DECLARE_CLASS(TrackLoopHandler, CmObject)
public:
    // Bits of the track's flag word that belong to the loop.
    static constexpr uint32_t kLoopOn = 0x8;
    static constexpr uint32_t kLoopWasOn = 0x10;   // the loop was on when its last user left

    struct TrackHooks {
        uint32_t (*getFlags)(const CmObject* track);
        void (*setFlags)(CmObject* track, uint32_t flags);
        // Tells the track's device link that what plays has changed.
        void (*refresh)(CmObject* track);
        // Calls visit with the handler of every automation track of the track.
        void (*forEachAutomationHandler)(CmObject* track, void (*visit)(TrackLoopHandler&, void*), void* data);
    };
    // Program-wide; the project model sets them during static initialisation.
    static void setTrackHooks(const TrackHooks& hooks);

    TrackLoopHandler();
    // The track is not referenced: it owns its handler.
    explicit TrackLoopHandler(CmObject* track);
    // Same values and the same track; its own start and end times.
    TrackLoopHandler(const TrackLoopHandler& other);
    TrackLoopHandler& operator=(const TrackLoopHandler&) = delete;

    CmObject* getTrack() const { return m_track; }

    // The loop is on and its range not empty: what the loop transformer asks.
    virtual bool isValid() const;
    // Without into: the bound's value in its own domain; with it, into becomes the bound too.
    virtual double getLoopStart(TTime* into = nullptr) const;
    virtual double getLoopEnd(TTime* into = nullptr) const;
    // In the bound's own domain; the track's device link is refreshed.
    void setLoopStart(double value);
    void setLoopEnd(double value);
    // Takes the other's bounds as they are, telling nobody (a track copying its original's loop).
    void copyRange(const TrackLoopHandler& other);

    // The track's loop bit is set and the transport is not driven from outside.
    bool isLoopOn() const;
    // -1 for a bound keeps it. Automation tracks of the track follow.
    void setLoop(bool on, double start, double end);

    // Editors bracket their use: the loop is off while nobody uses it and returns with a user.
    void beginUse();
    void endUse();
    int32_t getUseCount() const { return m_useCount; }

    // Start plus seconds modulo the length, in seconds; an empty loop answers seconds as they are.
    double wrap(double seconds) const;
    // Playback starts or relocates at seconds; the loop's conversions that stay fixed until the next
    // prepare are made here once.
    void prepare(double seconds);
    // The time folded into the loop relative to the prepared position, in time's own domain, measured
    // in ticks through the transport's tempo map; an empty loop answers time's value unchanged.
    // Allocates nothing. Costs two tempo conversions while the tempo map, the range and the prepared
    // position stay as they were; a map that publishes no serial is asked for all of them each time.
    double mapTime(const TTime& time) const;

    double getReferencePosition() const { return m_referencePosition; }
    double getOffset() const { return m_offset; }
    double getPhase() const { return m_phase; }

private:
    // The loop's fixed positions in ticks, and what they were made from.
    struct LoopTicks {
        uint64_t serial = 0; // of the tempo map; 0: nothing kept
        double startSeconds = 0.0;
        double endSeconds = 0.0;
        double reference = 0.0;
        double start = 0.0;
        double end = 0.0;
        double wrapped = 0.0;
        double referenceTicks = 0.0;
        double inverseLength = 0.0; // 1 / (end - start) for a loop that is not empty
    };
    // The kept positions when they still hold for this map, else new ones (kept when the map tells
    // its serial).
    const LoopTicks& loopTicks(Orvantide::ITempoTrack* tempo, uint64_t installation) const;
    // The map's serial through a face asked for once per installation of the map, not once per call.
    uint64_t serialOf(Orvantide::ITempoTrack* tempo, uint64_t installation) const;

    uint32_t trackFlags() const;
    void setTrackFlags(uint32_t flags);
    void refreshTrack();

    double m_value = 0.0;
    double m_referencePosition = 0.0;
    TTime m_loopStart;
    TTime m_loopEnd;
    int32_t m_intValue = 0;
    int32_t m_useCount = 0;
    CmObject* m_track = nullptr;
    double m_offset = 0.0;
    double m_phase = 0.0;
    double m_preparedPosition = 0.0;
    mutable LoopTicks m_loopTicks; // the player's thread
    // The serial face of the map of the transport's installation last seen (not counted: it is valid
    // while that installation stands, which the installation number tells); the player's thread.
    mutable uint64_t m_serialInstallation = 0;
    mutable Orvantide::ITempoMapSerial* m_serialFace = nullptr;
};
