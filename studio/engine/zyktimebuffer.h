#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "foundation/thread/flock.h"

class IAudioLoader;

// A window of float audio, per channel, of a sample range that a loader produces ahead of playback,
// so that the audio thread copies what a block needs without waiting for the disk or for rendering.
// The storage is a ring of `frames` frames per channel plus four guard frames behind its end (the
// copy of its last frame, for interpolating readers), all channels in one allocation.
//
// The held range is published through five range records: a writer fills the slot after the
// current one and only then stores its number, so a reader that fetched the number can copy the
// record while newer ones are published. Writers place new frames behind the held range (fill) or
// half a ring away from where the reader last read (reloadFrom).
//
// Threads: setSize, fill and reloadFrom under the buffer's lock, from any thread (the owner resizes
// on the user-interface thread with the preload paused; loader threads fill). read and getRange run
// on the audio thread without the lock and never allocate.
class ZYKTimeBuffer {
public:
    explicit ZYKTimeBuffer(IAudioLoader* loader = nullptr);
    // A buffer of the same size with storage and lock of its own, holding nothing yet.
    ZYKTimeBuffer(const ZYKTimeBuffer& other, IAudioLoader* loader);
    ZYKTimeBuffer(const ZYKTimeBuffer&) = delete;
    ZYKTimeBuffer& operator=(const ZYKTimeBuffer&) = delete;
    virtual ~ZYKTimeBuffer();

    void setLoader(IAudioLoader* loader) { m_loader = loader; }
    IAudioLoader* getLoader() const { return m_loader; }

    // A negative argument keeps the current value; the same size changes nothing. Otherwise the
    // storage is made anew (channels 0 when it cannot be had) and the range emptied. Always true.
    bool setSize(int32_t channels, int32_t frames);
    // Makes [start, end) present: extends forward or backward where it adjoins the held range,
    // otherwise loads it whole from ring offset 0.
    bool fill(int64_t start, int64_t end);
    // Restarts the held range at start with at most half a ring, placed half a ring before the
    // offset of the last read.
    bool reloadFrom(int64_t start, int64_t end);
    // Copies [start, end) into the first `channels` buffers of out; false when not wholly held.
    bool read(int64_t start, int64_t end, float** out);
    void getRange(int64_t& start, int64_t& end) const;
    void invalidate();
    bool reloadIfStale(int64_t start, int64_t end);
    int64_t getPositionOffset() const;

    int32_t getChannels() const { return m_channels.load(std::memory_order_acquire); }
    int32_t getFrames() const { return m_frames; }
    // Channel i's ring (frames + 4 floats), or null.
    const float* channelData(int32_t channel) const;
    static constexpr int32_t kGuardFrames = 4;

private:
    struct RangeRecord {
        std::atomic<int64_t> start{0};
        std::atomic<int64_t> end{0};
        std::atomic<int32_t> startOffset{0};
        std::atomic<int32_t> endOffset{0};
    };
    struct Range {
        int64_t start = 0;
        int64_t end = 0;
        int32_t startOffset = 0;
        int32_t endOffset = 0;
    };
    static constexpr int32_t kRecordCount = 5;

    Range current() const;
    void publish(const Range& range);
    int32_t loadIntoRing(int64_t position, int32_t ringOffset, int32_t count);

    IAudioLoader* m_loader;
    FLock m_lock;
    std::vector<float> m_storage;
    // One pointer per channel the buffer has, however many that is.
    std::vector<float*> m_channelData;
    std::vector<float*> m_targets;
    int32_t m_frames = 0;
    std::atomic<int32_t> m_channels{0};
    std::atomic<int32_t> m_lastReadOffset{0};
    std::atomic<int32_t> m_recordIndex{0};
    RangeRecord m_records[kRecordCount];
};
