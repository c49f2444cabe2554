#pragma once

#include "foundation/object/funknown.h"

class MEvent;
class MMidiTrack;
class MPlayContext;
class PMidiEvent;

// What a MIDI track asks of the player it registers with. The MIDI player answers it; the track
// never names the player's class, which plays the tracks.
class IMidiTrackPlayer {
public:
    // The player tracks register with; null when none. Not owned.
    static IMidiTrackPlayer* current();
    // Makes player current and answers the one before.
    static IMidiTrackPlayer* setCurrent(IMidiTrackPlayer* player);
    // Clears the current player only while it is player (a player that is going away).
    static void clearCurrent(IMidiTrackPlayer* player);

    virtual void addTrack(MMidiTrack* track) = 0;
    virtual void removeTrack(MMidiTrack* track) = 0;
    virtual bool hasTrack(const MMidiTrack* track) const = 0;
    // The project time the player is at.
    virtual double playingProjectTime() = 0;
    // The port event that plays the event in the context; null when it is not audible or not MIDI.
    [[nodiscard]] virtual Orvantide::IPtr<PMidiEvent> toPortEvent(MPlayContext& context, MEvent* event) = 0;

protected:
    ~IMidiTrackPlayer() = default;
};
