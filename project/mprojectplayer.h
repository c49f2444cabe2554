#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "foundation/thread/flock.h"
#include "project/mcontext.h"
#include "project/meventfilter.h"
#include "transport/time/itransport.h"
#include "transport/time/iwakeup.h"
#include "transport/time/ttransportscheduler.h"

class MDataNode;
class MEvent;
class MProject;
class TGTransport;

// The context in which a player walks the tree.
class MPlayContext : public MContext {
    CM_DECLARE_CLASS(MPlayContext, MContext)
public:
    explicit MPlayContext(MRoot* root = nullptr) : MContext(root) {}
    MPlayContext(const MContext& parent, MEvent* event) : MContext(parent, event) {}
    MPlayContext(const MPlayContext& other) : MContext(other) {}
    struct CopyOf {};
    MPlayContext(const MContext& other, CopyOf) : MContext(other) {}
    // A copy of any context (the root context the project list holds).
    static Orvantide::IPtr<MPlayContext> copyOf(const MContext& context);
};

// Audible events only.
class MCanPlayFilter : public MEventFilter {
    CM_DECLARE_CLASS(MCanPlayFilter, MEventFilter)
public:
    bool accept(MEvent* event) override;
};

// Events that are not being recorded, muted ones included.
class MEventNotRecording : public MEventFilter {
    CM_DECLARE_CLASS(MEventNotRecording, MEventFilter)
public:
    bool accept(MEvent* event) override;
};

// What a track's channel offers a player: the restriction bit and the delivery of a copy.
class MPlayable;
class IPlayOutput {
public:
    // Bit 0: restricted windows still reach this output.
    virtual int32_t getOutputFlags() const = 0;
    virtual void deliver(MPlayable& copy) = 0;

protected:
    ~IPlayOutput() = default;
};

// A playable copy of one event, in seconds; derived players add what their output needs.
class MPlayable : public CmObject {
    CM_DECLARE_CLASS(MPlayable, CmObject)
public:
    MPlayable() = default;
    MPlayable(double start, double length, double offset) : m_start(start), m_length(length), m_offset(offset) {}
    MPlayable(const MPlayable& other) = default;

    void setStart(double start) { m_start = start; }
    double getStart() const { return m_start; }
    void setLength(double length) { m_length = length; }
    double getLength() const { return m_length; }
    void setEnd(double end) { m_length = end - m_start; }
    double getEnd() const { return m_start + m_length; }
    void setOffset(double offset) { m_offset = offset; }
    double getOffset() const { return m_offset; }
    // Start and offset grow by delta, the end stays.
    void cutHead(double delta)
    {
        m_start += delta;
        m_offset += delta;
        m_length -= delta;
    }
    void shortenEnd(double delta) { m_length -= delta; }
    CmObject* getTarget() const { return m_target; }
    void setTarget(CmObject* target) { m_target = target; }
    int32_t getMode() const { return m_mode; }
    void setMode(int32_t mode) { m_mode = mode; }

private:
    double m_start = 0.0;
    double m_length = 0.0;
    double m_offset = 0.0;
    CmObject* m_target = nullptr; // not held: the part or the output, alive while the tree is read
    int32_t m_mode = 0;
};

// A client of a player (for the MIDI player, one of its MIDI tracks).
class IPlayerClient {
public:
    static constexpr int32_t kRelocate = 0x1;
    virtual void stopPlayback() = 0;
    virtual void locateBegins() = 0;
    virtual void positionAt(double seconds) = 0;
    // Drops what was queued ahead.
    virtual void flush() = 0;
    std::atomic<int32_t> playerFlags{0};

protected:
    ~IPlayerClient() = default;
};

// The window that every render passes down the walk.
struct PlayWindow {
    uint8_t first = 0;
    uint8_t includeOverlapping = 0;
    uint8_t clipEnd = 0;
    uint8_t further[3] = {};
    double from = 0.0;
    double to = 0.0;
    double offset = 0.0;
    double cut = 0.0;
    int32_t mode = 0;
    uint8_t restricted = 0;
};

// How far a player has rendered: in eternal seconds and its image in project time.
struct MPlayPosition {
    double time = 0.0;
    uint8_t restricted = 0;
    double projectTime = 0.0;
};

// The base of every project player: follows the transport, is woken periodically and renders the
// active project's events a little ahead of the transport position, in start order, by walking the
// tree from the project list's root context. Derived players make the playable copies and deliver
// them; the base renders nothing by itself.
//
// Threads: the transport calls locate, stop and wake-up on its own thread; the user-interface thread
// adds clients and runs relocations. The player's lock serialises all of them; the tree is read
// through accessors that hold the tree lock shared.
class MPlayer : public CmObject, public ITransport, public IWakeup {
    CM_DECLARE_CLASS(MPlayer, CmObject)
public:
    static constexpr int32_t kIgnoreEditSolo = 0x2;
    static constexpr int32_t kNoStartCorrection = 0x4;
    static constexpr int32_t kRelocationQueued = 0x10;
    static constexpr int32_t kNotRecordingFilter = 0x20;
    // State bit of a content node soloed by edit solo.
    static constexpr uint32_t kNodeEditSoloed = 0x1;
    // Bit of a track's flag word: parts cut what lies before their start.
    static constexpr uint32_t kStrictTrack = 0x2;
    static constexpr double kEpsilon = 1e-4;
    static constexpr int32_t kWakeTag = 0x504C;

    // Null transport: the program's.
    explicit MPlayer(TGTransport* transport = nullptr);
    MPlayer(const MPlayer&) = delete;
    MPlayer& operator=(const MPlayer&) = delete;
    ~MPlayer() override;

    void addClient(IPlayerClient* client);
    void removeClient(IPlayerClient* client);
    bool isRegistered() const { return m_registered; }
    void requestRelocate(IPlayerClient* client, bool now);
    void renderUpTo(double seconds);
    void runRelocation();
    int32_t notify(FMessage& message) override;
    int32_t getPlayerFlags() const { return m_flags; }
    void setPlayerFlags(int32_t flags) { m_flags = flags; }
    MPlayPosition getPosition();
    // Nothing is relocated from the idle step while set.
    static void setPlayersIdle(bool idle);
    // Set by the solo manager while edit solo is on.
    static void setEditSolo(bool on);
    static bool isEditSoloOn();

    // A new context for the track event whose channel is track; null when none or not ready.
    [[nodiscard]] Orvantide::IPtr<MPlayContext> findTrackContext(MTrack* track);
    bool findTrackEvent(const MContext& context, MTrack* track, MEvent*& event,
                        Orvantide::IPtr<MPlayContext>& found);

    // ITransport
    bool transportStarted() override { return true; }
    bool transportStopped() override;
    bool positionSet(const TTime& position) override;
    bool locatePrepare(const TTime& position) override;
    bool locateFinished() override { return true; }
    bool cycleRangeChanged(const TTime& left, const TTime& right) override;
    bool positionJumped() override { return true; }
    double getPrerollTime() override { return 0.0; }
    // IWakeup
    void wakeup(int32_t tag, double time) override;

    virtual bool keepRegistered() const { return false; }
    virtual void render(double from, double to, MPlayPosition& position, int32_t mode);
    virtual void renderEvent(MEvent* event, MPlayContext& context, PlayWindow& window);
    virtual void renderPart(MEvent* part, MPlayContext& context, PlayWindow& window);
    virtual void trackEntered(MEvent* track, MPlayContext& context, PlayWindow& window);
    virtual bool canPlayTrack(MEvent* track) const;
    virtual bool acceptsTrack(MEvent* track) const;
    virtual double getLookAhead() const { return 0.5; }
    virtual double getWakeInterval() const { return 0.25; }
    [[nodiscard]] virtual Orvantide::IPtr<MPlayable> makePlayable(MPlayContext& context, MEvent* event);
    virtual void deliver(PlayWindow& window, MPlayContext& context, MPlayable& copy);
    virtual void prepareLocate(MPlayContext& context);

protected:
    bool isReady();
    TGTransport* transport() const { return m_transport; }

private:
    void registerPlayer();
    void unregisterPlayer();
    void walk(MPlayContext& context, PlayWindow& window);
    bool passesEditSolo(MEvent* event) const;
    static IPlayOutput* outputOf(const MContext& context);
    bool searchTrack(const MContext& context, MTrack* track, MEvent*& event, Orvantide::IPtr<MPlayContext>& found);

    TGTransport* m_transport;
    MEvent* m_startEvent = nullptr;
    FLock m_lock;
    std::vector<IPlayerClient*> m_clients;
    TTaskHandle m_task;
    bool m_registered = false;
    bool m_idleHandler = false;
    int32_t m_flags = 0;
    MPlayPosition m_position;
    double m_locatedPosition = 0.0;
    bool m_chasing = false;
};
