#pragma once

#include <cstdint>
#include <vector>

#include "studio/devices/audioaccessstream.h"
#include "studio/devices/audiostream.h"

// Audio held in one block of memory with its format: a 32-bit header word (always 0), then the frames
// interleaved in the stream's own format. Readable and writable like a file, its own access stream,
// stored in both archive forms. Reads outside the data give silence (0x80 bytes for unsigned 8-bit,
// zero bytes otherwise), never an error; a write whose block cannot grow writes nothing and answers
// the error value. One thread at a time.
class AudioMemoryStream : public AudioStream, public AudioAccessStream {
    CM_DECLARE_CLASS(AudioMemoryStream, AudioStream)
public:
    // Blocks above this are refused (both stored forms carry a 32-bit size).
    static constexpr int64_t kMaxBytes = INT32_MAX;

    AudioMemoryStream();
    AudioMemoryStream(float rate, int16_t sampleSize, int32_t sampleFormat, int16_t channels);
    // A copy of the block, frame count, position and format.
    AudioMemoryStream(const AudioMemoryStream& other);
    ~AudioMemoryStream() override = default;

    AudioAccessStream* openAccess(int32_t mode) override;
    AudioAccessStream* createAccess(int32_t mode) override
    {
        (void)mode;
        return nullptr;
    }
    // Grows the block to hold frames; false (nothing changed) when it cannot.
    virtual bool setFrameCount(int64_t frames);

    int32_t read(int32_t frames, void* buffer) override;
    int32_t write(int32_t frames, const void* buffer) override;
    int64_t seek(int64_t frame) override;
    int64_t getPosition() override { return m_position; }
    bool close() override { return true; }
    void releaseAccess() override {}

    int32_t getFrameFormat() override { return 0; }
    int32_t getFrameSize() override { return m_channels * (m_sampleSize / 8); }
    int32_t getByteOrder() override { return 0; }
    int32_t getChannelCount() override { return m_channels; }
    double getSampleRate() override { return m_rate; }
    int64_t getFrameCount() override { return m_frameCount; }
    int32_t getSampleFormat() override { return m_sampleFormat; }
    int32_t getSampleSize() override { return m_sampleSize; }

    // The frames, behind the header word.
    const uint8_t* frames() const { return m_block.size() > 4 ? m_block.data() + 4 : nullptr; }
    int64_t blockSize() const { return static_cast<int64_t>(m_block.size()); }

    bool isEqual(const CmObject* other) const override;
    // The block (its size, 32-bit, then its bytes), frame count, rate, sample size, channels, sample
    // format and a trailing 0.
    bool readObject(FObjectArchiveBase& archive) override;
    bool writeObject(FObjectArchiveBase& archive) override;
    // "Data", "FrameCount", "Sample Size", "Channels", "Format", "Rate".
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

private:
    bool growTo(int64_t bytes);
    // A format and length that the block can hold: what a reader checks before it takes them.
    static bool consistent(int64_t blockBytes, int64_t frameCount, int16_t sampleSize, int16_t channels);

    std::vector<uint8_t> m_block;
    int64_t m_frameCount = 0;
    int64_t m_position = 0;
    float m_rate = 44100.0f;
    int16_t m_sampleSize = 16;
    int32_t m_sampleFormat = 1;
    int16_t m_channels = 1;
};
