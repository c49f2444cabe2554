#pragma once

#include <cstdint>

class AudioStream;

// A handle that an AudioStream hands out for reading and writing raw frames in its own format at a
// frame position. It holds its stream as a plain pointer: whoever keeps the handle (an accessor)
// keeps the stream alive. Belongs to one thread at a time.
class AudioAccessStream {
public:
    // The error value of read and write.
    static constexpr int32_t kError = INT32_MIN;
    // A request the stream cannot serve (a write to a computed stream, a rate-converted write
    // without data).
    static constexpr int32_t kNotSupported = INT32_MIN + 1;

    explicit AudioAccessStream(AudioStream* owner) : m_owner(owner) {}
    AudioAccessStream(const AudioAccessStream&) = delete;
    AudioAccessStream& operator=(const AudioAccessStream&) = delete;
    virtual ~AudioAccessStream() = default;

    // Frames read at the position (fewer at the end of the data), or kError.
    [[nodiscard]] virtual int32_t read(int32_t frames, void* buffer) = 0;
    // Frames written, or kError.
    [[nodiscard]] virtual int32_t write(int32_t frames, const void* buffer) = 0;
    // The position reached.
    virtual int64_t seek(int64_t frame) = 0;
    virtual int64_t getPosition() = 0;
    // Ends the use that opened the handle.
    virtual bool close() { return true; }
    // Deletes the handle; a stream that is its own access stream overrides it to do nothing. (Not
    // "release": such a stream is also a counted object, whose release means something else.)
    virtual void releaseAccess() { delete this; }

    AudioStream* getOwner() const { return m_owner; }

protected:
    AudioStream* m_owner;
};
