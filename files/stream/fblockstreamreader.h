#pragma once

#include <cstdint>

#include "foundation/stream/fstream.h"
#include "foundation/text/fbytebuffer.h"

// A forward reader with a read-ahead buffer, for sources read front to back: requests of a block
// or more go straight into the caller's memory; small requests are served from the buffer. Seeks
// within the buffered bytes stay in memory. Keeps the source's byte order and a reference to it.
// Writing answers 0. One thread at a time.
class FBlockStreamReader : public FStream {
    CM_DECLARE_CLASS(FBlockStreamReader, FStream)
public:
    FBlockStreamReader() = default;
    FBlockStreamReader(FStream* source, uint32_t blockSize);
    FBlockStreamReader(const FBlockStreamReader&) = delete;
    FBlockStreamReader& operator=(const FBlockStreamReader&) = delete;
    ~FBlockStreamReader() override;

    int64_t read(void* buffer, int64_t count) override;
    int64_t write(const void* buffer, int64_t count) override;
    // Modes 0 and 1 only; -1 for another mode, a position below 0 or a source that cannot seek.
    int64_t seek(int64_t offset, int32_t mode) override;
    int64_t tell() override { return m_position; }

    void rewind() override { (void)seek(0, kSeekSet); }
    // Flushes the source and starts reading again at the source's position.
    void flush() override;
    bool isValid() const override { return m_source && m_source->isValid(); }

private:
    FStream* m_source = nullptr;   // a reference is held
    FByteBuffer m_buffer;
    int64_t m_position = 0;
    uint32_t m_consumed = 0;
    uint32_t m_buffered = 0;
};
