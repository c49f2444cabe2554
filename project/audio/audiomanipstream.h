#pragma once

#include <cstdint>
#include <vector>

#include "studio/devices/audioaccessstream.h"
#include "studio/devices/audiostream.h"

// An editable overlay over a stream: frames written into it are kept in memory (in the source's own
// frame format) and read back in place of the source's frames; everything else, format included,
// comes from the source, so the overlay looks exactly like it. The edits form one contiguous range;
// frames of that range that were never written read as silence.
//
// Threads: one at a time.
class AudioManipStream : public AudioStream, public AudioAccessStream {
    CM_DECLARE_CLASS(AudioManipStream, AudioStream)
public:
    AudioManipStream() : AudioManipStream(nullptr) {}
    explicit AudioManipStream(AudioStream* source);
    // The clone keeps the edits and starts closed.
    AudioManipStream(const AudioManipStream& other);
    ~AudioManipStream() override;

    // The first open opens the source in the mode given; later ones only count.
    AudioAccessStream* openAccess(int32_t mode) override;
    AudioAccessStream* createAccess(int32_t mode) override;
    bool close() override;
    void releaseAccess() override {}
    // Frames asked for, or -1 when a part that comes from the source comes back short.
    [[nodiscard]] int32_t read(int32_t frames, void* buffer) override;
    [[nodiscard]] int32_t write(int32_t frames, const void* buffer) override;
    int64_t seek(int64_t frame) override;
    int64_t getPosition() override;

    bool isLocked() override { return false; }
    bool refreshAvailability() override { return false; }
    CmObject* getSourceObject() override { return m_source ? m_source->getSourceObject() : nullptr; }
    int32_t getFrameFormat() override { return m_source ? m_source->getFrameFormat() : 0; }
    int32_t getFrameSize() override { return m_source ? m_source->getFrameSize() : 0; }
    int32_t getByteOrder() override { return m_source ? m_source->getByteOrder() : 0; }
    int32_t getChannelCount() override { return m_source ? m_source->getChannelCount() : 1; }
    double getSampleRate() override { return m_source ? m_source->getSampleRate() : 1.0; }
    int64_t getFrameCount() override { return m_source ? m_source->getFrameCount() : 0; }
    int32_t getSampleFormat() override { return m_source ? m_source->getSampleFormat() : 1; }
    int32_t getSampleSize() override { return m_source ? m_source->getSampleSize() : 16; }

    int64_t getEditFirst() const { return m_editFirst; }
    int64_t getEditLast() const { return m_editLast; }
    int32_t getOpenCount() const { return m_openCount; }

private:
    bool hasEdits() const { return m_editFirst >= 0 && m_editLast >= m_editFirst; }
    // Frames from the source at the present position; false when short.
    bool readSource(int64_t frames, uint8_t* out);
    void copyEdits(int64_t fromFrame, int64_t frames, uint8_t* out) const;

    AudioStream* m_source = nullptr; // referenced
    AudioAccessStream* m_sourceAccess = nullptr;
    std::vector<uint8_t> m_edits;
    int64_t m_editFirst = -1;
    int64_t m_editLast = -1;
    int64_t m_position = 0; // while the source is not open
    int32_t m_openCount = 0;
};
