#pragma once

#include <cstdint>

#include "foundation/stream/fstream.h"

class CmBuffer;

// A stream over the byte buffer of a CmBuffer: the buffer's block size is the end of the data and
// its fill length is the position; writes append through the buffer. The stream neither owns the
// holder nor counts a reference on it. Without a holder (made by class name) every operation does
// nothing. One thread at a time.
class FBufferStream : public FStream {
    CM_DECLARE_CLASS(FBufferStream, FStream)
public:
    FBufferStream() = default;
    explicit FBufferStream(CmBuffer* holder) : m_holder(holder) {}
    // Shares the holder.
    FBufferStream(const FBufferStream&) = default;

    CmBuffer* getHolder() const { return m_holder; }

    // A read at the end answers 0 and leaves the position there.
    int64_t read(void* buffer, int64_t count) override;
    int64_t write(const void* buffer, int64_t count) override;
    // Modes 0 and 1 reserve a block reaching the new position; mode 2 counts from the block's end
    // and may not leave the block. A refused seek leaves the position.
    int64_t seek(int64_t offset, int32_t mode) override;
    int64_t tell() override;

    void rewind() override;

private:
    bool setPosition(int64_t position);

    CmBuffer* m_holder = nullptr;
};
