#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>

#include "foundation/object/cmtlinkedlist.h"
#include "foundation/thread/flock.h"
#include "transport/time/itransformerengine.h"
#include "transport/time/iwakeup.h"
#include "transport/time/ttime.h"
#include "transport/time/ttimemap.h"
#include "transport/time/ttransport.h"
#include "transport/time/ttransportscheduler.h"

namespace Orvantide {
class IRefClock;
}
namespace platform {
class Clock;
}
class IRecord;
class ITransportDeviceLink;
class TGTransportClock;

// The program's one transport engine: position, locators, cycle and punch, recording, the display
// and project domains. Commands (start, stop, locate, recording) come from any thread into a queue
// that the engine's "Timer" thread executes on its next tick (every 0.01 s); each tick maps clock
// time through the reference clock to running (eternal) time, maps that onto project time through
// the program-wide TEternalToProjectTransformer, advances the position in steps of at most 0.01 s,
// fires the tasks and wake-ups, and sends the ITransport notifications of its TTransport part.
//
// Called on itself, its ITransport face is the command face: transportStarted starts,
// transportStopped stops, positionSet locates, cycleRangeChanged sets the locators.
//
// Modes (ITransport::Mode): 1 offline: ticks do nothing, commands run at once on the caller's
// thread and the caller drives the position with advanceTo; 2 preview: as normal, but a locate
// resets the transformer without force.
//
// Its parts: the scheduler (TTransportScheduler) holds the tasks and wake-ups, the time map
// (TTimeMap) the tempo and signature tracks and the rates, the command queue is a plain list of
// values; this class keeps the engine's states and hands the other calls on.
//
// Threads and locks, always in this order: the engine lock (recursive; each tick, command
// execution, every change of the engine's states, locators, stop time and cycle, lockEngine); the
// punch lock (the punch wake-up handles only); the command lock (queue access only, never held
// while calling out); the listener lock of TTransport (one notification fan-out); the record lock;
// then the leaf locks, which are never held while anything is called: the scheduler's lock, the
// time map's track lock, the reference-clock lock. Tasks and wake-ups are called under the engine
// lock but without the scheduler's lock, so a call may add or remove tasks and wake-ups or wait for
// a thread that does; adding and removing never takes the engine lock. The timer thread never takes
// the window system's lock: what the user interface must do is posted to its thread (the
// messenger) or announced with deferred change notices (deferChanged, code 1). Position, eternal
// time, clock time and the states are written and read whole; the states change only under the
// engine lock, so readers that need several of them consistent take lockEngine.
//
// Tests drive the engine without its thread: setTimeSource (a manual clock), startClock(false),
// then stepClock for each tick.
class TGTransport : public TTransport, public IWakeup, public ITransformerEngine {
    CM_DECLARE_CLASS(TGTransport, TTransport)

public:
    enum class EngineState : int32_t { kStopped = 0, kLocated = 1, kWaiting = 2, kRunning = 3 };
    // The engine's own wake-up tags: punch-in (or one-shot record start) and punch-out.
    static constexpr int32_t kPunchInTag = 10000;
    static constexpr int32_t kPunchOutTag = 10001;
    static constexpr double kClockPeriod = 0.01;
    static constexpr double kMaxStep = 0.01;
    static constexpr double kMinLead = 0.2;

    TGTransport();
    TGTransport(const TGTransport&) = delete;
    TGTransport& operator=(const TGTransport&) = delete;
    ~TGTransport() override;

    // The most recently made engine still alive, or null.
    static TGTransport* instance();

    // --- the command face (any thread; queued unless offline). Times that are not finite are
    // refused (false, nothing queued).
    bool transportStarted() override;
    bool transportStopped() override;
    bool positionSet(const TTime& position) override;
    bool cycleRangeChanged(const TTime& left, const TTime& right) override;
    // The lead: seconds between a start command's execution and the start of playback.
    double getPrerollTime() override;
    // Stores the mode, tells the listeners, realigns the clock tasks.
    void setTransportMode(Mode mode) override;

    // Starts playback at a reference time at a position (synchronisation sources). Ignored offline.
    void startAt(double referenceTime, const TTime& position);
    // Locates at once, then starts again when a start had been requested.
    void locateAndResume(const TTime& position);
    // From located back to stopped, then locate to the time, or (null) to the located target when a
    // locate was requested last, else to the position.
    void relocate(const TTime* position);
    void requestStartRecording();
    void requestStopRecording();
    // The engine stops when the eternal time passes t; with locateAfter it locates to t afterwards.
    void setStopTime(double eternalTime, bool locateAfter);
    double getStopTime() const { return m_stopTime.load(std::memory_order_acquire); }
    // Waits, 5 ms at a time, until the queue is empty; false after 5000 ms with commands left.
    bool waitForCommands();
    bool hasPendingCommands() const { return m_commandCount.load(std::memory_order_acquire) > 0; }
    // The queue's commands, in order (the timer thread, or the caller offline).
    void executeCommands();

    // --- the clock
    // Resets eternal time and position, makes and starts the clock. With runThread false the
    // caller ticks it with stepClock.
    void startClock(bool runThread = true);
    void stopClock();
    bool isClockStarted() const;
    // Stamps the clock's system time from the time source and ticks once, on the calling thread.
    void stepClock();
    // The source the clock stamps (null: the system clock); set before startClock.
    void setTimeSource(const platform::Clock* source);
    // The clock time of the last tick; the eternal time offline.
    double getClockTime() const;
    // One tick of the clock (the timer thread).
    void tick();

    // --- tasks and wake-ups (the engine's scheduler owns them; the caller keeps a handle that is
    // never given out twice)
    // Periodic calls: in ticks against the musical position, or seconds against the eternal time;
    // clockTime: seconds against the clock time in every state (ticks are then put in no list). Due at once. None for a missing target or an interval not above 0.
    TTaskHandle addTask(IWakeup* target, int32_t tag, double interval, TTask::Kind kind = TTask::Kind::kSeconds,
                        bool clockTime = false);
    // Removes it; it is not called again, and a call of it running on another thread is waited
    // for. False for a handle that names no task of this engine.
    bool removeTask(TTaskHandle task);
    // Due at the next check; the interval changes only to a value above 0.
    void setTaskInterval(TTaskHandle task, double interval);
    // At an eternal time, after those of equal time; none for a missing target.
    TWakeupHandle addWakeup(IWakeup* target, int32_t tag, double time, bool oneShot);
    // False for a handle that names no wake-up, e.g. a one-shot wake-up that has fired.
    bool removeWakeup(TWakeupHandle wakeup);
    int32_t countTasks() const;
    int32_t countWakeups() const;
    void addRecordListener(IRecord* listener);
    void removeRecordListener(IRecord* listener);
    void lockEngine() { m_engineLock.lock(); }
    void unlockEngine() { m_engineLock.unlock(); }

    // --- recording
    // False unless in normal mode.
    bool startRecording(double time);
    // False when neither recording nor pre-recording.
    bool stopRecording(double time);
    bool isRecording() const { return m_recording.load(std::memory_order_acquire); }
    bool isPreRecording() const { return m_preRecording.load(std::memory_order_acquire); }
    // The engine's own wake-ups: punch-in starts recording, punch-out stops it outside a cycle.
    void wakeup(int32_t tag, double time) override;
    // "PreRecording" sets pre-recording; the engine's own "ClearPrerolling" reaches the device link.
    int32_t notify(FMessage& message) override;

    // --- locators, cycle and punch
    // Ignored while recording or when unchanged.
    void setCycle(bool on);
    bool isCycleOn() const;
    bool isCycleEngaged() const;
    bool isSkipEngaged() const;
    double getCycleLength() const;
    bool isCycleTransformerActive() const;
    bool isPlayOrderActive() const;
    void setPunchIn(bool on);
    void setPunchOut(bool on);
    void setPunchInPosition(const TTime& position);
    void setPunchOutPosition(const TTime& position);
    // A one-shot recording start in place of the punch-in wake-up.
    void setRecordStart(const TTime& position);
    bool isPunchIn() const;
    bool isPunchOut() const;
    TTime getPunchInPosition() const;
    TTime getPunchOutPosition() const;
    TTime getLeftLocator() const;
    TTime getRightLocator() const;
    double getLeftLocatorSeconds() const { return m_leftLocator.load(std::memory_order_acquire); }
    double getRightLocatorSeconds() const { return m_rightLocator.load(std::memory_order_acquire); }

    // --- tracks, domains and formats
    // Null makes a new track through the host-class registry. A track replaced while another
    // thread converts through it lives until that conversion is done.
    void setTempoTrack(Orvantide::ITempoTrack* track);
    void setSignatureTrack(Orvantide::ISignatureTrack* track);
    Orvantide::IPtr<Orvantide::ITempoTrack> getTempoTrack() const { return m_timeMap.getTempoTrack(); }
    // With the installation's number (TTimeMap::getTempoTrack).
    Orvantide::IPtr<Orvantide::ITempoTrack> getTempoTrack(uint64_t& installation) const
    {
        return m_timeMap.getTempoTrack(installation);
    }
    Orvantide::IPtr<Orvantide::ISignatureTrack> getSignatureTrack() const { return m_timeMap.getSignatureTrack(); }
    double getTempoAtTicks(double ticks) const;
    double getTempoAt(const TTime& time) const;
    double secondsToTicks(double seconds) const;
    double ticksToSeconds(double ticks) const;
    // Musical time to seconds through the global transport; unchanged while it is driven from
    // outside (offline) and while there is none.
    static double musicalToSeconds(double time);
    // False without an answer from the signature track.
    bool getSignatureAt(double ticks, int32_t& numerator, int32_t& denominator) const;
    TTimeDomain getDisplayDomain() const;
    TTimeDomain getProjectDomain() const;
    bool isDisplayMusical() const { return m_displayMusical.load(); }
    // 0 bars and beats, 10 samples at the sample rate, other codes their linear domain.
    void setDisplayFormat(TTimeDomain::Format format);
    void setSampleRate(double rate);
    double getSampleRate() const { return m_timeMap.getSampleRate(); }
    void setFrameRateFormat(TTimeDomain::Format format);
    TTimeDomain::Format getFrameRateFormat() const { return m_timeMap.getFrameRateFormat(); }
    double getFrameRate() const;
    void setFilmSpeedFactor(double factor);
    double getPulledSampleRate() const;
    // The transport device, when it exists (not counted); the device clears it before it goes.
    void setDeviceLink(ITransportDeviceLink* link);

    // --- time mapping
    // Null installs a new TReferenceClock.
    void setReferenceClock(Orvantide::IRefClock* clock);
    double toReference(double transportSeconds) const;
    double toTransport(double referenceSeconds) const;
    double toReferenceTime(const TTime& time) const;
    double referenceToProject(double referenceSeconds) const;
    double eternalToProject(double eternalSeconds) const;

    // --- state (any thread)
    TTime getPosition() const override;
    double getPositionSeconds() const { return m_position.load(std::memory_order_acquire); }
    // The eternal time in seconds.
    double getLocatedPositionSeconds() const { return getEternalTime(); }
    double getEternalTime() const { return m_eternalTime.load(std::memory_order_acquire); }
    double getMusicalPosition() const { return m_musicalPosition.load(std::memory_order_acquire); }
    double getLocatedTarget() const { return m_locatedTarget.load(std::memory_order_acquire); }
    EngineState getEngineState() const { return m_engineState.load(std::memory_order_acquire); }
    EngineState getRequestedState() const { return m_requestedState.load(std::memory_order_acquire); }
    double getStartClockTime() const { return m_startClockTime.load(std::memory_order_acquire); }
    double getLead() const { return m_lead.load(std::memory_order_acquire); }
    // Microseconds of the last position update.
    int64_t getUpdateStamp() const { return m_updateStamp.load(std::memory_order_acquire); }

    // --- offline rendering (mode 1): walks the eternal time up to x, firing tasks and wake-ups.
    void advanceTo(double eternalTime);
    // After the audio engine rebuilt its graph: restart so that playback continues where it would
    // have been one lead later.
    void resynchronise();

    // The tempo and signature tracks' changes re-apply the musical locators.
    void update(CmObject* sender, int32_t message) override;

    // What the time transformers read.
    void getTransformerState(ITransformerEngine::State& state) override;
    void lockListeners() override { getListenerLock().lock(); }
    void unlockListeners() override { getListenerLock().unlock(); }

private:
    enum class CommandType : int32_t {
        kStop = 0,
        kStart = 1,
        kStartWhenLocated = 2,
        kLocate = 3,
        kStartRecording = 4,
        kStopRecording = 5,
    };
    // One queued transport command.
    struct Command {
        CommandType type = CommandType::kStop;
        double argument = 0.0;
    };

    void queueCommand(CommandType type, double argument = 0.0);
    void queueCommandLocked(CommandType type, double argument = 0.0);
    void executeOne(CommandType type);
    void executeStop();
    void executeStart();
    void executeStartWhenLocated();
    void executeLocate();
    void executeNowWhenOffline();
    // max(largest listener pre-roll + 0.1, 0.2), stored as the lead.
    void updateLead();

    // The tick's parts, under the engine lock.
    bool runSlices(double from, double to, bool offline);
    bool advanceStep(double step, bool offline);
    bool stopCheck();
    void fireWakeups(bool strictlyLater);
    Orvantide::IPtr<Orvantide::IRefClock> referenceClock() const;
    void updateMusicalPosition();
    void takeUpdateStamp();
    void clearPrerollingLater();
    void setLocatorsFromSeconds(double left, double right);
    void reapplyPunch(bool in);
    void applyTracks();
    template <class Track> void replaceTrack(Orvantide::IPtr<Track> track);

    TTransportScheduler m_scheduler;
    TTimeMap m_timeMap;

    FLock m_commandLock;
    std::deque<Command> m_commands; // first in, first out; under the command lock
    std::atomic<int32_t> m_commandCount{0};
    bool m_executing = false;             // under the engine lock
    std::atomic<int32_t> m_tickThread{0}; // the thread in a tick, 0 outside

    FLock m_recordLock;
    CmTLinkedList<IRecord*> m_recordListeners;

    FLock m_engineLock;

    std::atomic<int64_t> m_updateStamp{0};
    std::atomic<double> m_position{0.0};
    std::atomic<double> m_locatedTarget{0.0};
    std::atomic<double> m_eternalTime{0.0};
    std::atomic<double> m_musicalPosition{0.0};
    // Written together under the engine lock.
    std::atomic<double> m_stopTime{-1.0};
    std::atomic<bool> m_locateAfterStop{false};
    TTimeDomain m_displayDomain;
    TTimeDomain m_projectDomain;
    std::atomic<double> m_punchInPosition{0.0};
    std::atomic<double> m_punchOutPosition{0.0};
    std::mutex m_punchLock;          // the two handles and the record start
    double m_recordStartPosition = 0.0;
    TWakeupHandle m_punchInWakeup;
    TWakeupHandle m_punchOutWakeup;
    std::atomic<bool> m_punchIn{false};
    std::atomic<bool> m_punchOut{false};
    std::atomic<bool> m_displayMusical{false};
    std::atomic<double> m_leftLocator{0.0};
    std::atomic<double> m_rightLocator{0.0};
    double m_musicalLeft = 0.0;
    double m_musicalRight = 0.0;
    std::atomic<bool> m_cycleOn{false};
    std::atomic<bool> m_cycleEngaged{false};
    std::atomic<bool> m_recording{false};
    std::atomic<bool> m_preRecording{false};
    std::atomic<bool> m_recordAtStart{false};
    std::atomic<double> m_clockTime{0.0};
    std::atomic<EngineState> m_engineState{EngineState::kStopped};
    std::atomic<EngineState> m_requestedState{EngineState::kStopped};
    std::atomic<double> m_lead{kMinLead};
    TGTransportClock* m_clock = nullptr; // owned
    const platform::Clock* m_timeSource = nullptr;
    mutable FLock m_referenceLock;                    // guards the pointer only
    Orvantide::IRefClock* m_referenceClock = nullptr; // counted
    std::atomic<double> m_startClockTime{0.0};
    std::atomic<ITransportDeviceLink*> m_deviceLink{nullptr};
};
