#pragma once

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "midi/files/imiditrackplayer.h"
#include "foundation/thread/flock.h"
#include "midi/events/mplayslice.h"
#include "project/mprojectplayer.h"

class MMidiTrack;
class MTrackEvent;
class PMidiEvent;

// The project player of the MIDI tracks. Woken on the transport's clock thread, it renders the
// stretch ahead of the transport (pre-roll + 0.6 s, in stretches of at least 0.3 s), splits it into
// play slices (two around a cycle wrap), converts every audible MIDI event of its tracks into a
// port event with the part's transposition (folded into 0..127 by octaves), velocity offset and
// the length correction of the MIDI settings, and hands it to the track's output. It sends each
// track's bank and program on a chase rendering and resets the outputs at stop.
//
// Threads: renders on the clock thread under MPlayer's lock; the track list has its own lock, held
// through a render, so a track that leaves waits for the render to end.
class MMidiPlayer : public MPlayer, public IMidiTrackPlayer {
    CM_DECLARE_CLASS(MMidiPlayer, MPlayer)
public:
    static constexpr double kMinimumChunk = 0.3;
    // Player flag: patches carry the track's start time (an export renders).
    static constexpr int32_t kTimedPatches = 0x100;
    static constexpr int32_t kSuppressPatches = 0x200;

    explicit MMidiPlayer(TGTransport* transport = nullptr);
    MMidiPlayer(const MMidiPlayer&) = delete;
    ~MMidiPlayer() override;

    // The player MIDI tracks register with; null when none. Not owned.
    static MMidiPlayer* instance();
    static MMidiPlayer* setInstance(MMidiPlayer* player);

    void addTrack(MMidiTrack* track) override;
    void removeTrack(MMidiTrack* track) override;
    bool hasTrack(const MMidiTrack* track) const override;
    double playingProjectTime() override;
    // The slices of the last render.
    std::vector<MPlaySlice> getSlices();

    double getMinimumChunk() const { return kMinimumChunk; }
    double getLookAhead() const override;
    double getWakeInterval() const override { return kMinimumChunk; }
    bool canPlayTrack(MEvent* track) const override;
    bool acceptsTrack(MEvent* track) const override;
    bool isMidiTrack(MEvent* track) const;

    void render(double from, double to, MPlayPosition& position, int32_t mode) override;
    [[nodiscard]] Orvantide::IPtr<MPlayable> makePlayable(MPlayContext& context, MEvent* event) override;
    void deliver(PlayWindow& window, MPlayContext& context, MPlayable& copy) override;

    // The port event that plays the event in the context; null when it is not audible or not MIDI.
    [[nodiscard]] Orvantide::IPtr<PMidiEvent> toPortEvent(MPlayContext& context, MEvent* event) override;
    // Hands the event to its track's output (chased notes that ended are dropped).
    virtual void outputEvent(const MPlaySlice& slice, MPlayContext& context, PMidiEvent& event);
    // Bank and program of the track at the slice start: CC 0, CC 32, then the program change.
    virtual void sendTrackPatch(MMidiTrack* track, const MPlaySlice& slice);

    // Restarts the loop of every track under the context's node that has one (stopping at the
    // first child that is not a track), folders included.
    void playFolder(MPlayContext& context);

    bool transportStarted() override;
    bool transportStopped() override;
    // The metronome moved the transport: every track drops its queued output.
    void metronomeJumped();

protected:
    const MPlaySlice& currentSlice() const { return m_current; }
    // Project slices of the eternal range (one for a chase rendering).
    std::vector<MPlaySlice> makeSlices(double from, double to, int32_t mode);

private:
    void broadcastToDevices(const char* name, const MPlaySlice* slice);
    // A looping track plays its own slices: the loop's image of the eternal range.
    void renderLoopedTrack(MMidiTrack* track, double from, double to);
    // The parts of one track that overlap the window.
    void renderTrackParts(MPlayContext& trackContext, PlayWindow& window);

    mutable FLock m_trackLock;
    std::vector<MMidiTrack*> m_tracks;
    std::vector<MPlaySlice> m_slices;
    MPlaySlice m_current;
    double m_lastSliceStart = -1.0;
    double m_lastSliceEnd = -1.0;
    double m_lengthCorrection = 0.0;
    // The render in progress: the common walk leaves looping tracks to their own slices and
    // collects them here (the clock thread, under the track lock).
    mutable std::vector<MMidiTrack*> m_looping;
    int32_t m_renderMode = 0;
    double m_renderTo = 0.0;
    std::atomic<std::thread::id> m_renderThread{};
};
