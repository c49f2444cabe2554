#pragma once

#include <cstdint>

#include "foundation/object/cmobject.h"
#include "project/audio/iaudiostreamaccessor.h"

class AudioAccessStream;
class AudioConverter;
class AudioStream;

// Reads and writes an AudioStream through one access handle, in the format its user wants. Reads
// that need no conversion go straight into the caller's buffer; the others borrow scratch memory
// from the global AudioBufferPool and convert through an AudioConverter made on first need (so a
// steady stream of equal reads allocates nothing after the first).
//
// Design notes:
// - The position counts frames of the stream, not of the accessor's rate.
// - A rate-converting read never writes more than asked: what the converter could not deliver stays
//   in it and comes first on the next read; the read at the end of the data drains the tail, and
//   answers 0 only when nothing at all is left.
// - A copy shares the handle and the converter with its original but owns neither: only the
//   original closes, releases and frees them, so nothing shared is freed twice. A copy must not
//   outlive its original.
//
// Threads: one at a time; no lock of its own.
class AudioAccessor : public CmObject, public Orvantide::IAudioStreamAccessor {
    CM_DECLARE_CLASS(AudioAccessor, CmObject)
public:
    static constexpr int32_t kError = INT32_MIN;
    static constexpr int32_t kNotSupported = INT32_MIN + 1;

    // Opens the source stream (an AudioStream) in mode; without a handle when the stream is
    // unavailable, or read-only while a write mode was asked for.
    AudioAccessor(CmObject* source, int32_t mode, bool highQuality);
    // Wraps a handle somebody else opened; closes and releases it at the end when ownsOpen.
    AudioAccessor(AudioAccessStream* stream, bool highQuality, bool ownsOpen);
    AudioAccessor(const AudioAccessor& other);
    AudioAccessor& operator=(const AudioAccessor&) = delete;
    ~AudioAccessor() override;

    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;
    uint32_t addRef() override { return CmObject::addRef(); }
    uint32_t release() override { return CmObject::release(); }
    // The accessor behind an interface, or null.
    static AudioAccessor* fromInterface(Orvantide::FUnknown* unknown);
    // Lets AudioStream::createAccessor make accessors; the "AudioAccessor" start-up step calls it.
    static void installCreator();

    bool isOpen() override { return m_stream != nullptr; }
    void resetFormat() override;
    void copySettings(Orvantide::FUnknown* other) override;
    void setFormatFromStream(Orvantide::FUnknown* stream, bool withByteOrder) override;
    int64_t getFrameCount() override;
    float getSampleRate() override { return m_sampleRate; }
    bool setSampleRate(float rate) override;
    int32_t getFrameFormat() override { return m_frameFormat; }
    bool setFrameFormat(int32_t format) override;
    int16_t getFrameSize() override { return m_frameSize; }
    bool setFrameSize(int16_t size) override;
    int16_t getSampleSize() override { return m_sampleSize; }
    bool setSampleSize(int16_t bits) override;
    int32_t getSampleFormat() override { return m_sampleFormat; }
    bool setSampleFormat(int32_t format) override;
    int16_t getChannelCount() override { return m_channels; }
    bool setChannelCount(int16_t channels) override;
    int16_t getByteOrder() override { return m_byteOrder; }
    void setByteOrder(int16_t order) override;
    float getScaleFactor() override { return m_gain; }
    void setScaleFactor(float gain) override;
    [[nodiscard]] int32_t read(int32_t frames, void* buffer) override;
    [[nodiscard]] int32_t write(int32_t frames, const void* data, bool flush) override;
    int64_t setPosition(int64_t frame) override;
    int64_t getPosition() override;
    bool needsConversion() override;

    bool isHighQuality() const { return m_highQuality; }
    // The stream that owns the handle, or null.
    AudioStream* getStream() const;

    // The length bound: the most frames that n frames give from rate `from` to rate `to`.
    static int64_t lengthBound(int64_t frames, double from, double to, bool highQuality);

private:
    enum class Layout { KeepSampleSize, KeepFrameSize };
    void applyLayoutRule(Layout mode);
    bool ratesEqual();
    AudioConverter* converter();

    AudioConverter* m_converter = nullptr;
    AudioAccessStream* m_stream = nullptr;
    int64_t m_position = 0;
    bool m_ownsOpen = true;
    bool m_ownsShared = true; // false in a copy: the original closes and frees what both use
    bool m_highQuality = false;
    float m_sampleRate = 44100.0f;
    int16_t m_sampleSize = 1;
    int16_t m_frameSize = 1;
    int32_t m_sampleFormat = 1;
    int32_t m_frameFormat = 0;
    int16_t m_channels = 1;
    int16_t m_byteOrder = 0;
    float m_gain = 1.0f;
};
