#pragma once

#include <cstdint>
#include <memory>

#include "foundation/object/cmobject.h"
#include "project/audio/audiobuffer.h"

class ALSampleRateConverter;
class AudioAccessor;
namespace Orvantide {
class IAudioStream;
}

// Turns a block of frames from one format into another: sample size and format, byte order, channel
// count, frame layout (0 interleaved, 1 one block per channel, 2 one buffer per channel: the data
// pointer is then an array of channel pointers) and rate, applying a gain. Equal rates into or out
// of native float take one kernel call; everything else runs as planned steps through work buffers
// that are kept between calls, so a steady stream of equal blocks allocates nothing.
//
// The caller's source is never changed (byte swapping happens in a work buffer); integer gain clips.
// A rate-converting call writes at most `capacity` frames: the rest stays in the rate converter and
// comes first on the next call (hasPending).
//
// One thread at a time (the owning accessor's).
class AudioConverter : public CmObject {
    CM_DECLARE_CLASS(AudioConverter, CmObject)
public:
    struct Format {
        float sampleRate = 0.0f;
        int16_t frameSize = 0;
        int16_t sampleSize = 0;   // 8, 16, 24, 32
        int32_t sampleFormat = 0; // 0 unsigned, 1 signed integer, 2 float
        int16_t swapBytes = 0;    // the other byte order than the machine's
        int16_t channels = 0;
        int32_t frameFormat = 0;
    };
    static constexpr int32_t kMaxChannels = 256;

    explicit AudioConverter(bool highQuality = false);
    // A copy has its own rate converter (with the same state) and work buffers of its own.
    AudioConverter(const AudioConverter& other);
    AudioConverter& operator=(const AudioConverter&) = delete;
    ~AudioConverter() override;

    void setSource(const Format& format) { m_source = format; }
    void setTarget(const Format& format) { m_target = format; }
    const Format& getSource() const { return m_source; }
    const Format& getTarget() const { return m_target; }
    void setSourceFromStream(Orvantide::IAudioStream& stream);
    void setTargetFromStream(Orvantide::IAudioStream& stream);
    void setSourceFromAccessor(AudioAccessor& accessor);
    void setTargetFromAccessor(AudioAccessor& accessor);
    void setGain(float gain) { m_gain = gain; }
    float getGain() const { return m_gain; }

    // Converts frames (in: source frames; out: frames written, at most capacity) from source into
    // destination. atEnd lets the rate converter flush its tail. False for an unsupported
    // combination or bad formats (nothing written then).
    [[nodiscard]] bool convert(void* destination, const void* source, int32_t& frames, int32_t capacity,
                               bool atEnd = false);
    // Output of the rate converter waits for the next call.
    bool hasPending() const;
    // Forgets the rate converter's history (a new position in the source).
    void resetRate();
    // The most frames a block of frames gives at the current rates (the length bound).
    int64_t outputFrameCount(int64_t frames) const;
    // The rate converter, once made (for tests and diagnostics).
    const ALSampleRateConverter* rateConverter() const { return m_rate.get(); }

private:
    struct Block;
    bool fastPath(void* destination, const void* source, int32_t frames);
    bool convertRate(Block& block, bool atEnd, int32_t capacity);
    bool convertSampleFormat(Block& block);
    bool convertChannels(Block& block);
    bool emit(void* destination, const Block& block);
    uint8_t* work(int32_t index, uint64_t bytes);

    Format m_source;
    Format m_target;
    float m_gain = 1.0f;
    bool m_highQuality;
    std::unique_ptr<ALSampleRateConverter> m_rate;
    AudioBuffer m_work[3];
};
