#pragma once

#include <cstdint>

#include "studio/devices/audioaccessstream.h"
#include "studio/devices/audiostream.h"

class AudioAccessor;
class ASpeakerArrangement;

// The base of computed streams: a stream that is its own access stream and always delivers
// interleaved 32-bit floats, little-endian. Computed streams cannot be written.
//
// Threads: one reader at a time; opening and closing on the thread that owns the player.
class AudioProcessingStreamBase : public AudioStream, public AudioAccessStream {
    CM_DECLARE_CLASS(AudioProcessingStreamBase, AudioStream)
public:
    AudioProcessingStreamBase() : AudioAccessStream(this) {}
    ~AudioProcessingStreamBase() override = default;

    // The (first) stream this one computes from.
    virtual AudioStream* getSourceStream() { return nullptr; }

    int32_t getFrameFormat() override { return 0; }
    int32_t getByteOrder() override { return 0; }
    int32_t getSampleFormat() override { return 2; }
    int32_t getSampleSize() override { return 32; }
    int32_t getFrameSize() override { return getChannelCount() * 4; }

    [[nodiscard]] int32_t write(int32_t frames, const void* buffer) override
    {
        (void)frames;
        (void)buffer;
        return kNotSupported;
    }
    bool close() override { return true; }
    void releaseAccess() override {}

protected:
    AudioProcessingStreamBase(const AudioProcessingStreamBase& other)
        : AudioStream(other), AudioAccessStream(this)
    {
    }
};

// A computed stream over the window [start, start + length) of one source: reads the source through
// an accessor and lets the subclass transform each block in place (process).
class AudioProcessingStream : public AudioProcessingStreamBase {
    CM_DECLARE_CLASS(AudioProcessingStream, AudioProcessingStreamBase)
public:
    AudioProcessingStream(AudioStream* source, int64_t start, int64_t length);
    ~AudioProcessingStream() override;

    // A block just read; position is the stream frame of its first frame. False fails the read.
    virtual bool process(float* data, int32_t frames, int32_t channels, int32_t position) = 0;

    AudioStream* getSourceStream() override { return m_source; }
    bool isAvailable() override { return m_source && m_start >= 0; }
    bool getSpeakerArrangement(ASpeakerArrangement& arrangement) override;
    int32_t getChannelCount() override;
    double getSampleRate() override;
    int64_t getFrameCount() override { return m_length; }

    // Null for a write mode. Each open is matched by one close; the last close closes the accessor.
    AudioAccessStream* openAccess(int32_t mode) override;
    [[nodiscard]] int32_t read(int32_t frames, void* buffer) override;
    int64_t seek(int64_t frame) override;
    int64_t getPosition() override;
    bool close() override;

    bool isOpen() const { return m_accessor != nullptr; }
    int64_t getStart() const { return m_start; }

protected:
    // The clone starts closed.
    AudioProcessingStream(const AudioProcessingStream& other);
    // The open that creates the accessor has succeeded.
    virtual void opened() {}

private:
    AudioStream* m_source = nullptr; // referenced
    int64_t m_start = 0;
    int64_t m_length = 0;
    AudioAccessor* m_accessor = nullptr;
    int32_t m_openCount = 0;
};
