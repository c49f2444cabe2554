#pragma once

#include <cstdint>
#include <list>
#include <memory>

#include "foundation/object/funknown.h"
#include "foundation/thread/flock.h"
#include "project/audio/audiobuffer.h"
#include "studio/devices/audioaccessstream.h"

class AudioFile;
class FStream;

// Frames of an audio file read and written at frame positions over the file stream its handler
// opened. Writing raises the file's frame count; closing a written stream brings the header up to
// date and answers whether that worked. One thread uses one stream.
class AudioFileAccessStream : public AudioAccessStream {
public:
    static constexpr int64_t kError64 = INT64_MIN;
    static constexpr uint32_t kWritten = 0x1;
    static constexpr uint32_t kSequentialOnly = 0x2;

    AudioFileAccessStream(AudioFile* file, Orvantide::IPtr<FStream> fileStream);
    ~AudioFileAccessStream() override;

    [[nodiscard]] int32_t read(int32_t frames, void* buffer) override;
    [[nodiscard]] int32_t write(int32_t frames, const void* buffer) override;
    int64_t seek(int64_t frame) override;
    int64_t getPosition() override;
    // False when the header rewrite or the close failed; the file then stays dirty.
    bool close() override;

    AudioFile* getFile() const;
    FStream* getFileStream() const { return m_fileStream.get(); }
    uint32_t getStreamFlags() const { return m_streamFlags; }

protected:
    int64_t frameSize() const;
    int64_t frameCount() const;
    int64_t dataOffset() const;
    // Frames cut at the frame count from the frame position, never below 0.
    int64_t cutAtEnd(int64_t position, int64_t frames) const;

    // The file position as this stream last left it (-1: ask the file). One stream owns its file
    // stream, so the position needs no system call to be known; code that moves the file stream
    // itself sets it to -1.
    int64_t bytePosition();

    Orvantide::IPtr<FStream> m_fileStream;
    uint32_t m_streamFlags = 0;
    int64_t m_bytePosition = -1;
};

class AudioBlockBuffers;

// A read-only access stream that reads through the block cache its file shares with every other
// block stream on it, so that many files played at once cause few large reads.
class AudioBlockAccessStream : public AudioFileAccessStream {
public:
    AudioBlockAccessStream(AudioFile* file, Orvantide::IPtr<FStream> fileStream);
    ~AudioBlockAccessStream() override;

    [[nodiscard]] int32_t read(int32_t frames, void* buffer) override;
    [[nodiscard]] int32_t write(int32_t frames, const void* buffer) override;
    int64_t seek(int64_t frame) override;
    int64_t getPosition() override;

private:
    int64_t m_position = 0;
    AudioBlockBuffers* m_blockList = nullptr;
};

// The block cache of one file: up to four blocks, the one filled longest ago replaced first.
// The program-wide list of caches, the counters and the pool sizing are guarded by one global lock;
// each cache's own lock guards its blocks while one block is loaded and copied. The global lock is
// never taken while a cache lock is held.
class AudioBlockBuffers {
public:
    static constexpr int32_t kBlockBufferSize = 327680;
    static constexpr int32_t kBlocksPerFile = 4;
    static constexpr int32_t kBlockSizeStep = 10240;

    struct Block {
        AudioBuffer buffer;
        int64_t valid = 0;
        int32_t blockIndex = -1;
        uint32_t stamp = 0;
    };

    AudioBlockBuffers(AudioFile* file, int32_t blockSize) : m_file(file), m_blockSize(blockSize) {}
    ~AudioBlockBuffers();

    AudioFile* getFile() const { return m_file; }
    int32_t getBlockSize() const { return m_blockSize; }
    int32_t getUseCount() const { return m_useCount; }
    int32_t countBlocks();
    // Copies the bytes at the position into the destination, loading the block when needed.
    // Bytes copied (0 at the end of the data), or -1 when the block could not be read.
    int64_t copyAt(FStream& stream, int64_t position, uint8_t* destination, int64_t bytes);

    static AudioBlockBuffers* acquireBlockList(AudioFile* file);
    static void releaseBlockList(AudioBlockBuffers* cache);
    static void trimBlockLists(bool shrinkPool);
    static void setExpectedChannels(int32_t count);
    static void reserveBlockBuffers(int32_t count);
    static void removeBlockList(AudioFile* file);
    // For tests and diagnostics.
    static int32_t countBlockLists();
    static int32_t poolFreeBuffers();
    // Forgets every idle cache and the creation counter (test isolation).
    static void resetForTests();

private:
    friend class AudioBlockAccessStream;
    Block* takeBlock(int32_t blockIndex);

    FLock m_lock;
    AudioFile* m_file;
    std::list<std::unique_ptr<Block>> m_blocks;
    uint32_t m_nextStamp = 0;
    int32_t m_useCount = 1; // under the global lock
    int32_t m_blockSize;
};
