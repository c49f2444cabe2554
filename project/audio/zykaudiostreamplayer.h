#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "foundation/object/cmtringbuffer.h"
#include "project/audio/audiostreamplayer.h"

class IAudioStreamPlayerHost;

// The player the engine pulls through a track of the main mixer: one float ring per channel between
// the producer and the engine. A mono player stores its samples times the mixer's mono gain and sounds
// on every output channel.
//
// Threads: one producer writes (and opens, flushes and closes); the engine's thread calls fillBuffers,
// which takes no lock, allocates nothing and never waits. The rings exist from open to close; the host
// detaches the player from the engine before close frees them.
class ZYKAudioStreamPlayer : public AudioStreamPlayer {
    CM_DECLARE_CLASS(ZYKAudioStreamPlayer, AudioStreamPlayer)
public:
    static constexpr int32_t kRingCapacity = 32768;
    // The producer waits while ring 0 holds more than this.
    static constexpr int32_t kFillLimit = kRingCapacity / 2;
    // Consecutive waits without progress after which write gives up (about 2.1 s).
    static constexpr int32_t kMaxWaits = 42;
    static constexpr int32_t kFlushWaits = 40;

    // The main mixer and engine, installed at start-up by the libraries above; null before.
    static void setHost(IAudioStreamPlayerHost* host);
    static IAudioStreamPlayerHost* getHost();

    explicit ZYKAudioStreamPlayer(int32_t channels);
    // Same channel count, mono gain, counters and stop flag; closed, without rings.
    ZYKAudioStreamPlayer(const ZYKAudioStreamPlayer& other);
    ~ZYKAudioStreamPlayer() override;

    // Opens for writing (mode must contain 2) and attaches the player to the engine; null for a read
    // only mode, a second open (which changes nothing), or when the mixer gives no track.
    AudioAccessStream* openAccess(int32_t mode) override;
    // Interleaved float frames of the player's channel count. Answers the frames taken, kError after a
    // stop or when not open, -1 after about 2.1 s without room.
    int32_t write(int32_t frames, const void* data) override;
    // Flushes unless stopped, stops, detaches and frees the rings.
    bool close() override;
    // A notice of the host's notifier (the main mixer device) stops and closes the player.
    void update(CmObject* sender, int32_t message) override;

    double getSampleRate() override;
    int64_t getLatency() override;
    void flush() override;

    // Engine side: fills to minus from frames into each of channels non-interleaved buffers. False,
    // nothing touched, for a negative range or channels without buffers.
    bool fillBuffers(int64_t from, int64_t to, int16_t channels, float** buffers);

    float getMonoGain() const { return m_monoGain; }

private:
    void freeRings();
    // Frames ring 0 holds (0 without rings).
    int32_t storedFrames() const;
    // Pops n frames into the outputs; player channels without an output are dropped, outputs beyond
    // the player's channels repeat them.
    void popInto(int32_t n, int16_t channels, float** buffers);

    float m_monoGain = 0.5f;
    std::unique_ptr<Orvantide::CmTRingBuffer<float>[]> m_rings;
    CmObject* m_notifier = nullptr; // the host's notifier we depend on while open
};
