#pragma once

#include <atomic>
#include <cstdint>

#include "transport/devices/ishuttleclockprovider.h"
#include "transport/time/iwakeup.h"
#include "transport/time/ttransportscheduler.h"

class TGTransport;
class TTimeValue;
class TransportDevice;
class UValue;

// The shuttle clock that makes scrubbing audible. It keeps a scrub position in samples that the
// audio channels play from, moves it once per audio block toward a target with a smoothly adapted
// speed, and while the user turns the shuttle value like a jog wheel, moves the transport in small
// smoothed steps (an engine task every 0.04 s). Not scrubbing, it answers the display position as
// the default provider does.
//
// Threads: the audio thread calls process, getSpeed and positionAfter once per block; the engine's
// timer thread runs the jog poll (wakeup), which also calls setShuttlePosition; the user-interface
// thread calls the rest. Every field the three share is a relaxed atomic read and written whole: a
// field may be a block late, never torn, and the audio thread neither locks nor allocates.
class TScrubClockProvider : public IShuttleClockProvider, public IWakeup {
public:
    static constexpr int32_t kStateScrubbing = 2;
    static constexpr int32_t kStateIdle = 3;
    static constexpr double kJogInterval = 0.04;

    // engine: whose position, clock and tasks it uses (not owned; null: the program's engine).
    // device: whose display time and command target it uses (not owned; null: the program's).
    // preview: the mixer's preview channel owns it.
    explicit TScrubClockProvider(TGTransport* engine = nullptr, TransportDevice* device = nullptr,
                                 bool preview = false);
    TScrubClockProvider(const TScrubClockProvider&) = delete;
    TScrubClockProvider& operator=(const TScrubClockProvider&) = delete;

    // --- IShuttleClockProvider
    void detach() override;
    void setSpeed(double speed) override;
    void startShuttle(double position, double clockTime, int32_t reserved, double speed) override;
    void stopShuttle() override;
    void setShuttlePosition(const TTime& position) override;
    double getShuttlePosition() override;
    void setScrubbing(bool on) override;
    void attach(UAlphaValue* shuttle) override;

    virtual ~TScrubClockProvider();

    // --- the audio thread, once per block of n samples
    virtual void process(int32_t n);
    double getSpeed() const { return load(m_speed); }
    // Where the audio stands after n samples of this block.
    double positionAfter(int32_t n) const;

    // --- the jog poll (the engine's timer thread)
    void wakeup(int32_t tag, double time) override;

    // --- the audio deck's values, set by the audio engine when they change (any thread)
    // Samples per second: the deck's sample rate times its rate factor.
    void setDeckRate(double samplesPerSecond);
    // "Scrub Response (Speed)".
    void setScrubResponse(double response);
    // "CPU Saving Scrub Mode".
    void setCpuSavingScrub(bool on);

    // --- state, for the audio channels and tests
    double getPosition() const { return load(m_position); }
    double getTarget() const { return load(m_target); }
    double getRate() const { return load(m_rate); }
    int32_t getState() const { return m_state.load(std::memory_order_relaxed); }
    int32_t getPhase() const { return m_phase.load(std::memory_order_relaxed); }
    bool isMoving() const { return m_moving.load(std::memory_order_relaxed); }
    bool isHolding() const { return m_hold.load(std::memory_order_relaxed); }
    bool hasJogTask() const { return m_task != TTaskHandle{}; }

private:
    static double load(const std::atomic<double>& field) { return field.load(std::memory_order_relaxed); }
    static void store(std::atomic<double>& field, double value) { field.store(value, std::memory_order_relaxed); }
    TGTransport* engine() const;
    TransportDevice* device() const;
    void readRate();
    double displaySeconds() const;

    TGTransport* m_engine;    // not owned
    TransportDevice* m_device; // not owned
    const bool m_preview;

    // The shuttle clock.
    std::atomic<double> m_shuttlePosition{0.0};
    std::atomic<double> m_lastClockTime{0.0};
    std::atomic<bool> m_active{false};
    // The scrub: speed in samples per sample; positions in samples at m_rate.
    std::atomic<double> m_speed{0.0};
    std::atomic<double> m_rate{48000.0};
    std::atomic<double> m_position{0.0};
    std::atomic<double> m_target{0.0};
    std::atomic<int32_t> m_state{kStateIdle};
    std::atomic<int32_t> m_phase{0};
    std::atomic<bool> m_moving{false};
    std::atomic<bool> m_hold{false};
    // The deck.
    std::atomic<double> m_deckRate{48000.0};
    std::atomic<double> m_response{1.0};
    std::atomic<bool> m_cpuSaving{false};
    // The jog.
    std::atomic<UValue*> m_jog{nullptr}; // not owned
    std::atomic<double> m_lastJog{0.0};
    TTimeValue* m_displayTime = nullptr; // the device's; set by attach
    TTaskHandle m_task{};                // user-interface thread only
};
