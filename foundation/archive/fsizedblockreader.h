#pragma once

#include <cstdint>

class FEndianStream;

// Reads a block stored as a 32-bit length (in the stream's byte order) and that many bytes, and
// always leaves the stream at the block's end, however much of it the reader consumed. The stream
// is not owned. One thread at a time.
class SizedBlockReader {
public:
    explicit SizedBlockReader(FEndianStream* stream) : m_stream(stream) {}

    // Reads the length; the block ends 4 + length bytes after the current position (4 when the
    // length cannot be read, which answers 0). Negative lengths count as 0.
    int32_t begin();
    // Seeks to the block's end; the stream's answer, or -1 before begin (or without a stream).
    int64_t end();
    int64_t getEndPosition() const { return m_end; }

private:
    FEndianStream* m_stream;
    int64_t m_end = -1;
};
