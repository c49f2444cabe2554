#pragma once

#include <cstdint>
#include <vector>

#include "foundation/object/funknown.h"
#include "project/audio/ieventqueue.h"
#include "project/mevent.h"
#include "project/mprojectplayer.h"
#include "studio/devices/peventqueue.h"

class AudioStream;
class AudioWarpStreamBase;
class ITransposeContext;
class MAudioEvent;
class PAudioClip;
class TWarpContext;
class MAutoFadeSetting;
class PAudioSegment;

// Where one audio event sounds, in frames of the project's sample rate (each value rounded).
struct AudioEventFrames {
    int64_t start = 0;
    int64_t end = 0;
    int64_t offset = 0;
    int64_t clipOrigin = 0; // where clip frame 0 would sound: start - offset
    int64_t fadeIn = 0;
    int64_t fadeOut = 0; // from the start of the fade-out to the end
    MAudioEvent* event = nullptr;

    // From times in seconds; fadeOutStart is absolute. Negative fade lengths count as none.
    static AudioEventFrames fromSeconds(MAudioEvent* event, double start, double end, double offset, double fadeIn,
                                        double fadeOutStart, double rate);
};

// The frames [r0, r1] over which an earlier event hands over to a later one.
struct CrossfadeRegion {
    int64_t r0 = 0;
    int64_t r1 = 0;
    int64_t length() const { return r1 - r0; }
};

// The audio kind of the project player: turns audio events into PAudioSegments (a span of a stream
// with gain and layer key) and keeps them in time order until a flattener drains them through
// IEventQueue. One thread at a time (the one rendering).
class MAudioPlayer : public MPlayer, public IEventQueue {
    CM_DECLARE_CLASS(MAudioPlayer, MPlayer)
public:
    // Player flag bits.
    static constexpr int32_t kPlayMuted = 0x20;
    static constexpr int32_t kMutedMakesNothing = 0x40;
    static constexpr int32_t kSkipTrackFades = 0x80;
    static constexpr int32_t kKeepEvent = 0x100;
    // Collected segments are read through the real-time warp playlist.
    static constexpr int32_t kRealtimeWarp = 0x200;
    // Crossfade regions this short stay with the later event.
    static constexpr int64_t kLongestIgnoredCrossfade = 5;

    // What one event's segment is made of besides its own frames.
    struct SegmentSources {
        AudioStream* stream = nullptr;         // the event's stream; null for a silent segment
        const AudioEventFrames* previous = nullptr; // a playable crossfade partner before it
        const AudioEventFrames* next = nullptr;     // and after it, with its stream
        AudioStream* nextStream = nullptr;
        MAutoFadeSetting* trackFades = nullptr; // the track's automatic fades when switched on
        int64_t key = 0;
        int64_t playbackOffset = 0; // frames added to the times unless kNoStartCorrection is set
    };

    // The attribute under which an event keeps the stream this player built for it (neither stored
    // nor copied); removed when the player goes.
    static constexpr uint32_t kPlaybackStreamKey = mFourCC('P', 'S', 't', 'm');
    // Transposition segments this short play the clip unshifted.
    static constexpr int64_t kShortestShiftedFrames = 100;

    explicit MAudioPlayer(TGTransport* transport = nullptr);
    ~MAudioPlayer() override;

    PEvent* popEvent() override;
    // Segments of no length are not queued. Takes a reference of its own.
    void queueSegment(PAudioSegment* segment);
    int32_t countQueued() const { return m_queue.count(); }
    void clearQueue() { m_queue.removeAll(); }

    void setSkipTrackFades(bool skip);
    // Not when muted (unless muted events play), silent, without a clip or with its clip missing.
    bool isEventPlayable(MAudioEvent* event) const;

    // The segment of one event: its fades and the crossfade into the next event are built around the
    // stream; the overlap with the previous one is left to that one's segment. Null when nothing of
    // the event remains.
    [[nodiscard]] Orvantide::IPtr<PAudioSegment> makeSegment(const AudioEventFrames& frames,
                                                             const SegmentSources& sources, double rate);
    // The same for an event in its play context, on its clip's own stream.
    [[nodiscard]] Orvantide::IPtr<PAudioSegment> createPlaybackEvent(MPlayContext& context, MAudioEvent* event,
                                                                     MAutoFadeSetting* trackFades = nullptr);
    // Queues the segment of an audio event, cut to the window and moved by its offset. Events
    // directly on an audio track get the track's automatic fades when they are switched on.
    void renderEvent(MEvent* event, MPlayContext& context, PlayWindow& window) override;
    // The events of an audio part, each cut to the part.
    void renderPart(MEvent* part, MPlayContext& context, PlayWindow& window) override;
    // Audio tracks, audio parts and folder tracks are entered; audio tracks own what they hold.
    static bool descendsInto(const MEvent* event);
    static bool ownsTrack(const MEvent* event);
    bool canPlayTrack(MEvent* track) const override { return descendsInto(track); }
    bool acceptsTrack(MEvent* track) const override { return ownsTrack(track); }

    // The stream an event plays, borrowed (the event's cache or the clip keeps it alive): the clip's
    // own stream, or one built over it with the transposition in force, the event's pitch and the
    // clip's warp (see buildEventStream). Null without a clip.
    AudioStream* getPlaybackStream(MAudioEvent* event, MContext& context);
    // A new stream for the event: under a transposition a cluster over the clip's stream with a
    // pitch-shifting stream for every stretch of more than 100 frames that is shifted or warped;
    // otherwise one stretch stream over the event's frames when it is pitched or warped; otherwise
    // the clip's stream itself.
    [[nodiscard]] Orvantide::IPtr<AudioStream> buildEventStream(MAudioEvent* event, MContext& context);
    // The clip's kind of stretch stream over source, told the ratio, the frames and the warp.
    [[nodiscard]] static Orvantide::IPtr<AudioWarpStreamBase> createStretchStream(PAudioClip& clip, AudioStream* source,
                                                                               double ratio, int64_t from, int64_t to,
                                                                               TWarpContext* warp);
    // The transpose context asked while this player builds streams (looked up once); tests set
    // their own. Not referenced.
    void setTransposeContext(ITransposeContext* context);
    int32_t countStreamUsers() const { return static_cast<int32_t>(m_streamUsers.size()); }

    // The event's frames in the context, at rate.
    static AudioEventFrames framesIn(MPlayContext& context, MAudioEvent* event, double rate);

    // The linked crossfade partner while it lies in the event's own list, else null.
    static MAudioEvent* crossfadePartner(const MAudioEvent* event, MAudioEvent* partner);
    // Larger lies on top: an event on a track by its lane and priority; inside a part first by the
    // part's lane and Z-order, then by its own.
    static int64_t layerKey(const MEvent& event, const MEvent* part);
    // An active crossfade of a sets both fades to the overlap first.
    static CrossfadeRegion crossfadeRegion(AudioEventFrames& a, AudioEventFrames& b);

protected:
    // The range over which play lists and flattened tracks are rendered, in seconds.
    static constexpr double kWholeTimelineFrom = -3600.0;
    static constexpr double kWholeTimelineTo = 31536000.0;

    // Renders the events of the track whose link is track over [from, to] seconds into the queue;
    // rate is the project's sample rate. False when the track's context is not found.
    bool renderTrack(MTrack* track, double from, double to, double& rate);
    // The events and parts of the node of a track's context within the window.
    void renderTrackContent(MPlayContext& trackContext, PlayWindow& window);
    static double projectRate(const MContext& context);

    PEventQueue m_queue;

private:
    ITransposeContext* transposeContext();

    std::vector<Orvantide::IPtr<MAudioEvent>> m_streamUsers; // events holding a stream of ours
    ITransposeContext* m_transpose = nullptr;
    bool m_transposeLookedUp = false;
    bool m_transposing = false; // the context has a root key or transposition points
    struct ClipFacts {
        PAudioClip* clip = nullptr; // not referenced: compared only
        bool warpScale = false;
        bool transposeLocked = false;
    } m_clipFacts;
    // While a part renders, segments are cut to it.
    bool m_cutToPart = false;
    double m_partStart = 0.0;
    double m_partEnd = 0.0;
};
