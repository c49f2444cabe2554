#pragma once

#include <atomic>
#include <cstdint>

// The engine's view of the transport: whether the driver's clock follows a started transport, where
// it started and where it runs now. Written by the transport (any thread), read by the engine's
// threads; every field is a single atomic word.
class ZykProcessTimer {
public:
    static ZykProcessTimer& getInstance();

    bool isRunning() const { return m_running.load(std::memory_order_acquire); }
    int64_t getStartPosition() const { return m_startPosition.load(std::memory_order_acquire); }
    int64_t getRunningPosition() const { return m_runningPosition.load(std::memory_order_acquire); }
    bool isPositionValid() const { return m_positionValid.load(std::memory_order_acquire); }
    // Whether the clock source asks for silent output now; false without a clock source.
    bool clockWantsSilence() const { return m_clockSilence.load(std::memory_order_acquire); }

    void setRunning(bool running, int64_t startPosition);
    void setRunningPosition(int64_t position, bool valid);
    void setClockSilence(bool silence) { m_clockSilence.store(silence, std::memory_order_release); }
    // Back to the state of a new program (stopped at 0); tests leave it so.
    void reset();

private:
    ZykProcessTimer() = default;

    std::atomic<bool> m_running{false};
    std::atomic<bool> m_positionValid{false};
    std::atomic<bool> m_clockSilence{false};
    std::atomic<int64_t> m_startPosition{0};
    std::atomic<int64_t> m_runningPosition{0};
};
