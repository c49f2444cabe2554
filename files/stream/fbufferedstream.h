#pragma once

#include <cstdint>

#include "foundation/stream/fstream.h"
#include "foundation/text/fbytebuffer.h"

class UProgressHook;

// Puts one block of memory between a caller and another stream: the source is read and written in
// whole blocks aligned to multiples of the block size. Whole aligned runs of blocks go to the
// source in one write without copying. Keeps the source's byte order and a reference to it.
//
// Writable streams keep a logical size; when the last block is written whole, the destructor cuts
// a file source back to the logical size. A failed write to the source sets a lasting error
// (isValid false; flush and the next block change answer it). One thread at a time.
class FBufferedStream : public FStream {
    CM_DECLARE_CLASS(FBufferedStream, FStream)
public:
    // Without source and block: every operation fails until a block size is given by construction.
    FBufferedStream() = default;
    // A block size of 0, or one that cannot be allocated, leaves hasBuffer false.
    FBufferedStream(FStream* source, uint32_t blockSize, bool writable);
    FBufferedStream(const FBufferedStream&) = delete;
    FBufferedStream& operator=(const FBufferedStream&) = delete;
    // Writes the last dirty block (a failure there goes unseen: call flushBlock first).
    ~FBufferedStream() override;

    // Flushes the block held for the previous source, then works on this one from its position.
    void attach(FStream* source);
    bool hasBuffer() const { return m_blockSize > 0; }

    // -1 when cancelled through the progress hook.
    int64_t read(void* buffer, int64_t count) override;
    // The count taken; -1 when cancelled, read-only or without buffer.
    int64_t write(const void* buffer, int64_t count) override;
    // Mode 0 start, 1 current, 2 logical end; a position below 0 answers -1 and changes nothing.
    int64_t seek(int64_t offset, int32_t mode) override;
    int64_t tell() override { return m_position; }

    void rewind() override { (void)seek(0, kSeekSet); }
    void flush() override { (void)flushBlock(); }
    bool isValid() const override { return !m_error && (!m_source || m_source->isValid()); }
    void setProgressHook(UProgressHook* hook) { m_progressHook = hook; }

    // Writes a dirty block to the source; false when that write failed (the bytes stay dirty).
    [[nodiscard]] bool flushBlock();
    int64_t getSize() const { return m_size; }
    uint32_t getBlockSize() const { return m_blockSize; }

private:
    bool loadBlock();
    int64_t blockStart() const { return m_blockIndex * static_cast<int64_t>(m_blockSize); }
    bool isCanceled() const;

    FStream* m_source = nullptr;   // a reference is held
    FByteBuffer m_block;           // length = the valid bytes of the block
    uint32_t m_blockSize = 0;
    int64_t m_blockIndex = 0;
    int64_t m_position = 0;
    int64_t m_size = 0;
    bool m_writable = false;
    bool m_dirty = false;
    bool m_error = false;
    UProgressHook* m_progressHook = nullptr;   // not owned
};
