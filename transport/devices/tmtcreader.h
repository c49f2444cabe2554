#pragma once

#include <atomic>
#include <cstdint>

#include "midi/events/imidieventreceiver.h"
#include "midi/pmididevice.h"
#include "transport/time/iwakeup.h"
#include "transport/time/ttransportscheduler.h"

class PMidiInput;
class TGTransport;
class TransportDevice;

// The studio device "MTC Reader": follows MIDI timecode arriving on its input "MTC MIDI Input".
// Switched on by the transport device ("SyncActivate") while it is the timecode source, it assembles
// quarter frames into timecode, locks when the code advances steadily by two frames per cycle, starts
// the transport in step with it, watches for drop-outs every 0.05 s and stops the transport when the
// code stands or stops coming. Full frames and machine-control time messages position the display
// while it is not locked. Its state shows as the transport device's message ("Offline", "Idle",
// "Lock 25", ...).
//
// Threads: messages arrive on the MIDI input's thread, the drop-out watch runs on the transport's
// timer thread, activation and the sync messages on the user-interface thread. The counters, the
// lock state and the switches are atomics shared by these; the quarter-frame assembly belongs to the
// input thread alone. Every transport action goes through the engine's command queue.
class TMtcReader : public PMidiDevice, public IMidiEventReceiver, public IWakeup {
    CM_DECLARE_CLASS(TMtcReader, PMidiDevice)
public:
    enum class LockState : int32_t { kIdle = 0, kLocking = 1, kLocked = 3 };
    enum class Status : int32_t { kOffline = 0, kIdle = 1, kLocked = 2 };
    static constexpr double kWatchPeriod = 0.05;

    // Over the program's engine and transport device.
    TMtcReader();
    // engine, device: borrowed, must outlive the reader's activation; null: none.
    TMtcReader(TGTransport* engine, TransportDevice* device);
    TMtcReader(const TMtcReader& other);
    TMtcReader& operator=(const TMtcReader&) = delete;
    ~TMtcReader() override;

    bool activate() override;
    bool deactivate() override;
    bool restart() override;
    // "SyncActivate", "SyncDeactivate"; 0 for others.
    int32_t notify(FMessage& message) override;
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

    // IMidiEventReceiver: quarter frames and system-exclusive messages (input thread).
    void receive(int32_t sourceKind, const PMidiEvent& event) override;
    // IWakeup: the drop-out watch (timer thread).
    void wakeup(int32_t tag, double time) override;

    // The parsers, by bytes: a quarter frame's data byte, a whole system-exclusive message.
    void receiveQuarterFrame(int32_t data, double stamp);
    void receiveSysex(const uint8_t* bytes, int32_t length);

    PMidiInput* getInput() const { return m_input; }
    LockState getLockState() const { return static_cast<LockState>(m_lockState.load()); }
    Status getStatus() const { return static_cast<Status>(m_status.load()); }
    // "Offline", "Idle", or the lock text of the project's frame rate ("" for a rate without one).
    const char* statusText() const;
    bool isEnabled() const { return m_enabled.load(); }
    // The last timecode taken, in frames of the project's frame rate.
    double getTimecodeFrames() const { return m_timecode.load(); }

    // Detected rate bits to the frame-rate format code, the project's code p deciding between the
    // two 29.97/30 pairs.
    static int32_t formatForRateBits(int32_t rateBits, int32_t projectFormat);

private:
    void start();
    void stop();
    void setStatus(Status status);
    void reportRate(int32_t rateBits);
    // The fields as timecode of the project's rate; false when rejected.
    bool evaluate(const int64_t fields[7], double& frames) const;
    void cycleStep();
    void lock();
    bool commandedToRun() const;
    double now() const;
    // The timecode (frames) less the device's timecode offset, wrapped below a day, in seconds; false
    // when it gives no time.
    bool positionOf(double frames, double& seconds) const;
    void showFrames(double frames, bool direct);
    // A time message while not locked and not running: the display shows it.
    void positionFromFields(const int64_t fields[7], bool direct);

    TGTransport* m_engine = nullptr;     // borrowed
    TransportDevice* m_device = nullptr; // borrowed
    PMidiInput* m_input = nullptr;       // the device's input port

    std::atomic<bool> m_enabled{false};
    std::atomic<bool> m_activated{false};
    std::atomic<int32_t> m_lockState{0};
    std::atomic<int32_t> m_status{0};
    TTaskHandle m_watch; // user-interface thread
    std::atomic<int32_t> m_projectFormat{0};
    std::atomic<int32_t> m_dropOutCounter{0};
    std::atomic<int32_t> m_lockCounter{0};
    std::atomic<int32_t> m_stillCounter{0};
    std::atomic<bool> m_resync{true};
    std::atomic<bool> m_stopped{false};
    std::atomic<double> m_timecode{0.0};
    std::atomic<double> m_previousTimecode{-1.0};
    std::atomic<double> m_inhibitUntil{0.0}; // engine clock seconds
    // The transport device's settings, taken when started (the settings reconnect sync on change).
    std::atomic<int32_t> m_lockFrames{8};
    std::atomic<int32_t> m_dropOutFrames{10};
    std::atomic<int32_t> m_inhibitMilliseconds{500};
    std::atomic<double> m_timecodeOffset{0.0}; // seconds

    // Quarter-frame assembly: input thread only.
    int32_t m_currentPiece = -1;
    int32_t m_lowNibble = 0;
    double m_piece0Time = 0.0;
    int64_t m_fields[7] = {};
};
