#pragma once

#include <atomic>
#include <cstdint>

#include "studio/devices/audioaccessstream.h"
#include "studio/devices/audiostream.h"

namespace platform {
class Clock;
}

// An audio stream that one writes into in order to hear it: a producer opens it for writing and
// writes 32-bit float frames, which the engine pulls on its own thread. The player is its own access
// stream; nothing can be read back.
//
// Threads: the producer writes and waits; the engine reads the counters and flags. Counters and flags
// are atomics, each counter changed by one side only; readers tolerate a stale value.
class AudioStreamPlayer : public AudioStream, public AudioAccessStream {
    CM_DECLARE_CLASS(AudioStreamPlayer, AudioStream)
public:
    // The window system's share, installed by it: whether the caller is the user-interface thread, a
    // throttled idle step, and one service step (idle step plus pending paint and timer messages).
    // Waits go through sleep and clock, which tests replace. Any hook may be null.
    struct Hooks {
        bool (*isUIThread)() = nullptr;
        void (*idleStep)() = nullptr;
        void (*serviceStep)() = nullptr;
        void (*sleep)(int32_t milliseconds) = nullptr;
        const platform::Clock* clock = nullptr;
    };
    static void setHooks(const Hooks& hooks);
    static const Hooks& hooks();

    static constexpr int32_t kWaitMilliseconds = 50;
    static constexpr int64_t kPlayedTimeoutMilliseconds = 5000;

    explicit AudioStreamPlayer(int32_t channels);
    ~AudioStreamPlayer() override = default;

    // ---- AudioStream
    int32_t getFrameFormat() override { return 0; }
    int32_t getFrameSize() override { return 32 * m_channels / 8; }
    int32_t getByteOrder() override { return 0; }
    int32_t getChannelCount() override { return m_channels; }
    double getSampleRate() override { return 44100.0; }
    int64_t getFrameCount() override { return m_written.load(std::memory_order_relaxed); }
    int32_t getSampleFormat() override { return 2; }
    int32_t getSampleSize() override { return 32; }
    bool isAvailable() override { return true; }
    AudioAccessStream* createAccess(int32_t mode) override
    {
        (void)mode;
        return nullptr;
    }

    // ---- access part
    int32_t read(int32_t frames, void* buffer) override
    {
        (void)frames;
        (void)buffer;
        return 0;
    }
    int64_t seek(int64_t frame) override
    {
        (void)frame;
        return 0;
    }
    // Frames handed to the engine since the last open.
    int64_t getPosition() override { return m_played.load(std::memory_order_acquire); }
    bool close() override { return true; }
    void releaseAccess() override {}

    // ---- player
    // Waits, at most 5000 ms, until everything written (plus the latency) has been played; between
    // checks it sleeps, or with sleepOnly false runs a service step of the window system.
    virtual void waitUntilPlayed(bool sleepOnly);
    virtual void flush() {}
    virtual void stop() { m_stopped.store(true, std::memory_order_release); }
    virtual bool isPlaying() { return !m_stopped.load(std::memory_order_acquire); }
    // The frame the listener hears now: the position less the latency, never below 0.
    virtual int64_t getPlayedPosition();
    virtual int64_t getLatency() { return 0; }

    bool isStopped() const { return m_stopped.load(std::memory_order_acquire); }
    bool isDraining() const { return m_draining.load(std::memory_order_acquire); }
    bool isOpen() const { return m_open.load(std::memory_order_acquire); }
    int64_t getWritten() const { return m_written.load(std::memory_order_acquire); }

protected:
    // The counters and the stop flag; not open, not draining.
    AudioStreamPlayer(const AudioStreamPlayer& other);

    static void sleepFor(int32_t milliseconds);
    static int64_t nowMilliseconds();

    const int32_t m_channels;
    std::atomic<int64_t> m_written{0};
    std::atomic<int64_t> m_played{0};
    std::atomic<bool> m_stopped{false};
    std::atomic<bool> m_draining{false};
    std::atomic<bool> m_open{false};
};
