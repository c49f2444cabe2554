#pragma once

#include <atomic>
#include <cstdint>

class TTime;

// What follows the transport: players, generators, the metronome, capture buffers. Implementers
// take it as a further base and register with a TTransport, which calls them in registration
// order. Calls come on the thread that sends them: the engine's "Timer" thread for everything its
// tick and command execution send, the caller's thread in offline mode.
// A listener must not add or remove listeners from within a call.
class ITransport {
public:
    // The numbers are those the Parts exchange: 1 means driven from outside.
    enum class Mode : int32_t { kNormal = 0, kOffline = 1, kPreview = 2 };

    // A start was executed: the engine now waits for its start time.
    virtual bool transportStarted() = 0;
    virtual bool transportStopped() = 0;
    // A locate was executed, between locatePrepare and locateFinished.
    virtual bool positionSet(const TTime& position) = 0;
    virtual bool locatePrepare(const TTime& position);
    virtual bool locateFinished();
    virtual bool cycleRangeChanged(const TTime& left, const TTime& right) = 0;
    // The running position jumped (cycle wrap, skip, play-order step).
    virtual bool positionJumped();
    // Seconds this listener needs between a start command and the start of playback.
    virtual double getPrerollTime();
    // Stores the mode.
    virtual void setTransportMode(Mode mode);

    Mode getTransportMode() const { return m_transportMode.load(std::memory_order_acquire); }

protected:
    ITransport() = default;
    ITransport(const ITransport& other) : m_transportMode(other.getTransportMode()) {}
    ITransport& operator=(const ITransport& other)
    {
        m_transportMode.store(other.getTransportMode(), std::memory_order_release);
        return *this;
    }
    ~ITransport() = default;

    // Read by any thread while the engine's command threads set it.
    std::atomic<Mode> m_transportMode{Mode::kNormal};
};
