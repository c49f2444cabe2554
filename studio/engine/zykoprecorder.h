#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "studio/engine/zykopbus.h"

// The recorder of an input bus: sums the bus's sources like any bus and appends every block to a
// ring that always holds the last pre-record time of input, stamped with the root's sample clock
// and the transport position. The record-file writer of a channel reads the ring from its own
// thread (getRingWindow, getTransportOffset, readRing) and decides what goes into the file, so a
// recording may start before the moment record was pressed.
//
// Positions are 64-bit throughout: the clock passes 2^31 samples after about 12 h at 48 kHz.
// Threads: process on an engine thread; the three readers on the writer's thread without a lock,
// relying on the stamp publication order (stamp first, then its index), the four-deep stamp
// history and the two reserve blocks of the ring. Ring sizes change only while the root is
// suspended.
class ZykOpRecorder : public ZykOpBus {
    CM_DECLARE_CLASS(ZykOpRecorder, ZykOpBus)
public:
    // The pre-record time the deck offers; the ring always covers at least 4 s of it.
    static constexpr double kMaxPreRecordSeconds = 60.0;
    static constexpr double kMinRingSeconds = 4.0;

    ZykOpRecorder() : ZykOpRecorder(nullptr, kRecorder, false) {}
    ZykOpRecorder(const char* name, int32_t busType, bool noRing = false);
    // Sizes and stamps of the original, with a ring of its own holding the same frames.
    ZykOpRecorder(const ZykOpRecorder& other);
    ZykOpRecorder& operator=(const ZykOpRecorder&) = delete;
    ~ZykOpRecorder() override;

    // (pre-record time clamped to 4..60 s + 0.5 s) x rate, truncated, plus two blocks.
    static int32_t ringFramesFor(double preRecordSeconds, double sampleRate, int32_t blockSize);
    // The deck's "Audio Pre-Record Seconds": 0 to 60; anything else (negative, 1000, not a number)
    // is refused with false and the old time kept.
    static bool setPreRecordSeconds(double seconds);
    static double getPreRecordSeconds();

    // From the newest stamp: the clock range [start, start + frames) the ring can still deliver.
    virtual bool getRingWindow(int64_t& start, int32_t& frames);
    // Copies frames of every ring channel from the clock position on, interleaved frame by frame.
    // False (nothing copied) without a ring or when the position lies outside one ring length.
    virtual bool readRing(int64_t clockPosition, int32_t frames, float* interleaved);
    // Clock minus transport position at the newest block's start; false while not playing.
    virtual bool getTransportOffset(int64_t& offset);
    virtual void allocateRing();

    void setEnabled(bool flag) override;
    void resume() override;
    bool configureArrangements(const ASpeakerArrangement& input, const ASpeakerArrangement& output) override;
    bool process() override;
    ZykOpBus* createChildBus(const char* name, const ASpeakerArrangement& arrangement) override;

    // Recomputes the ring length from the pre-record time, rate and block size and reallocates.
    void updateRingSize();

    int32_t getRingFrames() const { return m_ringFrames; }
    int32_t getRingChannels() const { return m_ringChannels; }
    int64_t getRingBytes() const { return m_ringBytes; }
    bool hasRing() const { return m_ring != nullptr; }
    // The ring frame the next block is written at.
    int32_t getWriteOffset() const;

    // channels: the ring rows to read in output order (-1 reads silence), or null for all rows.
    bool readRingRows(int64_t clockPosition, int32_t frames, float* interleaved, const int32_t* channels,
                      int32_t count);

protected:
    struct Stamp {
        std::atomic<int32_t> writeOffset{0};
        std::atomic<int64_t> clockEnd{0};
        std::atomic<int64_t> transportPosition{-1};
    };

    void resetStamps();
    const Stamp& newestStamp() const;

    int32_t m_ringFrames = 0;
    int32_t m_ringChannels = 0;
    std::unique_ptr<float[]> m_ring;
    int64_t m_ringBytes = 0;
    Stamp m_stamps[4];
    std::atomic<int32_t> m_stampIndex{0};
};

// A recorder of some of a recorder's speakers (a mono side of a stereo input, a pair of a surround
// input): its buffers are the parent's and it reads the parent's ring. Made by the parent.
class ZykOpRecorderChild : public ZykOpRecorder {
    CM_DECLARE_CLASS(ZykOpRecorderChild, ZykOpRecorder)
public:
    ZykOpRecorderChild() : ZykOpRecorder(nullptr, kRecorder, true) {}
    ZykOpRecorderChild(const char* name, int32_t busType) : ZykOpRecorder(name, busType, true) {}

    bool prepare(ABufferPool* pool) override;
    bool process() override { return true; }
    bool getRingWindow(int64_t& start, int32_t& frames) override;
    bool readRing(int64_t clockPosition, int32_t frames, float* interleaved) override;
    bool getTransportOffset(int64_t& offset) override;
    void allocateRing() override {}

private:
    ZykOpRecorder* parentRecorder() const;
};
