#pragma once

#include <cstdint>
#include <vector>

#include "midi/player/mmidiplayer.h"

class MSmfEvent;

// A MIDI player that plays into a list instead of the outputs: every port event playback would
// send, in time order (an event at a time already listed goes after those events), with the
// note-off of every note as an event of its own. Turns a track into the stream of MIDI and text
// events that playback produces (transposition, velocity offsets, part boundaries, length
// correction), for the MIDI file export, filter plug-ins and MIDI functions. Built for one job on
// the caller's thread; never registered with the transport.
class MMidiCollector : public MMidiPlayer {
    CM_DECLARE_CLASS(MMidiCollector, MMidiPlayer)
public:
    static constexpr double kYear = 31536000.0;

    explicit MMidiCollector(TGTransport* transport = nullptr) : MMidiPlayer(transport) {}
    // The events are copied.
    MMidiCollector(const MMidiCollector& other);

    // Plays the track (a track event under the context's node) from `from` for `length` seconds
    // into the list, which is not emptied first. from 0: a year before the project start; length
    // 0: up to a year after it. False when the track has no content.
    bool collectTrack(MPlayContext& context, MEvent* track, double from, double length);
    void clearEvents() { m_events.clear(); }
    void moveEventsFrom(MMidiCollector& other);
    // Every MIDI message event goes; text and meta events stay.
    void removeMidiMessages();
    const std::vector<Orvantide::IPtr<PMidiEvent>>& getEvents() const { return m_events; }

    // Events outside their part are kept whole instead of cut at the part's edges.
    void setKeepOutside(bool keep) { m_keepOutside = keep; }

    // Besides MIDI events, score texts become text (1) or lyric (5) meta events, and stored meta
    // events (MSmfEvent) engine meta events of their type, except tempo (0x51) and signature (0x58).
    [[nodiscard]] Orvantide::IPtr<PMidiEvent> toPortEvent(MPlayContext& context, MEvent* event) override;
    // Into the list; a note-on adds its note-off at its end with its release velocity.
    void outputEvent(const MPlaySlice& slice, MPlayContext& context, PMidiEvent& event) override;

private:
    [[nodiscard]] Orvantide::IPtr<PMidiEvent> smfToPortEvent(MPlayContext& context, MSmfEvent& smf);
    void playPart(MEvent* part, MPlayContext& trackContext, const MPlaySlice& slice);
    void insert(Orvantide::IPtr<PMidiEvent> event);

    std::vector<Orvantide::IPtr<PMidiEvent>> m_events;
    bool m_keepOutside = false;
};
