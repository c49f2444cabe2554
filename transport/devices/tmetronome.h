#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "foundation/value/uintvalue.h"
#include "midi/pmididevice.h"
#include "transport/time/isignaturetrack.h"
#include "transport/time/itransport.h"
#include "transport/time/iwakeup.h"
#include "transport/time/ttransportscheduler.h"

class FMessage;
class PMidiOutput;
class TGTransport;
class ZykAudioClick;

// The studio device "Metronome": clicks on the beats while the transport plays or records, and
// counts in before recording. Each click goes out as a MIDI note through "Metronome Output" and
// into the audio click generator's rings. The settings are read from the section "Metronome" each
// time the metronome is enabled (the transport device's "Activate").
//
// Threads: the wake-up and the transport's notices run on the "Timer" thread; enabling, the
// messages and the level on the user-interface thread. Both sides change the click times, the state
// and the flags under m_lock; the transport is never called while it is held by the user-interface
// side in a way that waits for the timer thread (tasks and listeners are added and removed outside
// it), and a wake-up that finds it taken is skipped (the next comes 10 ms later).
class TMetronome : public PMidiDevice, public ITransport, public IWakeup {
    CM_DECLARE_CLASS(TMetronome, PMidiDevice)
public:
    enum State : int32_t { kIdle = 130, kClicking = 131, kCountingIn = 133, kCountInFinished = 134 };
    enum Flags : uint16_t { kInRecording = 0x1, kPunchOutCrossed = 0x2, kStarting = 0x4, kRecordWithPreroll = 0x8 };
    static constexpr int32_t kLevelTag = ('c' << 24) | ('l' << 16) | ('v' << 8) | 'l';
    static constexpr int32_t kPeriodicKind = 129;
    static constexpr int32_t kStartKind = 128;
    static constexpr double kPeriod = 0.01;
    static constexpr double kLeadMargin = 0.15;
    static constexpr double kClickLength = 0.1;

    // The settings as used: read from the section, out-of-range values clamped.
    struct Settings {
        int32_t midiClick = 1, channel = 9, highNote = 60, highVelocity = 100, lowNote = 60, lowVelocity = 80;
        int32_t audioClick = 1;
        int32_t precount = 1, precountBars = 2, useSignatureOption = 0, signatureN = 4, signatureD = 4;
        int32_t useCountBase = 0, countBaseN = 1, countBaseD = 4, inPlay = 1, inRecord = 1;
    };

    // Null engine and click: TGTransport::instance() and ZykAudioClick::getInstance() when needed.
    explicit TMetronome(TGTransport* engine = nullptr, ZykAudioClick* click = nullptr);
    TMetronome(const TMetronome& other);
    ~TMetronome() override;

    // The program's metronome (the first one alive), or null.
    static TMetronome* instance();

    // --- PDevice
    bool activate() override;
    bool deactivate() override;
    bool restart() override;
    int32_t notify(FMessage& message) override;
    PParamAnswer parameterQuery(int32_t query, int32_t tagOrIndex, const char* key) override;
    void update(CmObject* sender, int32_t message) override;

    // --- ITransport
    bool transportStarted() override;
    bool transportStopped() override;
    bool positionSet(const TTime& position) override;
    bool cycleRangeChanged(const TTime&, const TTime&) override { return true; }

    // --- IWakeup
    void wakeup(int32_t kind, double time) override;

    // For the MIDI recorder: the count-in start in project seconds and as clock time, the record
    // position in seconds; true while a count-in is pending or running.
    bool getCountIn(double& startSeconds, double& startClock, double& recordPosition) const;

    PMidiOutput* getOutput() const;
    UIntValue& getLevel() { return m_level; }
    int32_t getState() const { return m_state.load(std::memory_order_acquire); }
    uint16_t getFlags() const { return m_flags.load(std::memory_order_acquire); }
    bool isEnabled() const { return m_enabled.load(std::memory_order_acquire); }
    Settings getSettings() const;
    // Velocities the MIDI click uses now (the stored ones times the level since the level changed).
    int32_t getHighVelocity() const { return m_highVelocityNow.load(std::memory_order_relaxed); }
    int32_t getLowVelocity() const { return m_lowVelocityNow.load(std::memory_order_relaxed); }
    // Beep pitch in Hz from a setting normalised to 0..1.
    static double normalBeepPitch(double x);
    static double accentBeepPitch(double x);

private:
    TGTransport* engine() const;
    ZykAudioClick* click() const;
    bool offline() const { return getTransportMode() == Mode::kOffline; }
    double levelFactor() const { return double(m_level.getValue()) / 127.0; }
    int32_t beatTicks(int32_t denominator) const { return denominator > 0 ? 1920 / denominator : 480; }
    int32_t stepTicks(int32_t denominator) const;
    bool switchOn(const char* name) const;

    void enable();
    void disable();
    void readSettings();
    void applyClickSettings(bool fromEnable);
    void countIn();

    // Under m_lock.
    void positionSetLocked(double seconds, bool running);
    void relocateLocked(double seconds);
    void transportStartedLocked();
    void transportStoppedLocked();
    void wakeupLocked(double x);
    void countInClickLocked();
    void playClickLocked(double now);
    void sendClick(double time, bool accent, bool isClockTime);

    TGTransport* m_engine = nullptr;
    ZykAudioClick* m_click = nullptr;
    mutable std::mutex m_lock;
    std::atomic<bool> m_enabled{false};
    bool m_activated = false;
    double m_offset = 0.0;        // running minus project seconds
    double m_clickTime = 0.0;     // running seconds of the next click
    double m_sliceEnd = 0.0;      // project seconds
    double m_clickPosition = 0.0; // ticks
    int32_t m_transformerCounter = 0;
    Orvantide::BarPosition m_bar{};
    bool m_barValid = false;
    Orvantide::IPtr<Orvantide::ISignatureTrack> m_signatureTrack;
    UIntValue m_level{0, 127};
    Settings m_settings;
    double m_preroll = 0.2;
    double m_lead = 0.2;
    int32_t m_lastBeat = -1;
    double m_nextClickClock = 0.0;
    TTaskHandle m_wakeup;
    std::atomic<int32_t> m_state{kIdle};
    std::atomic<uint16_t> m_flags{0};
    std::atomic<double> m_countInStartClock{0.0};
    std::atomic<double> m_countInEndClock{0.0};
    int32_t m_countBaseTicks = 480;
    Orvantide::BarPosition m_countInBar{};
    double m_countInTicks = 0.0; // within the count-in bar
    double m_countInInterval = 0.0;
    std::atomic<double> m_recordPosition{0.0}; // seconds
    std::atomic<double> m_countInStartSeconds{0.0};
    std::atomic<int32_t> m_highVelocityNow{100};
    std::atomic<int32_t> m_lowVelocityNow{80};
};
