#pragma once

#include <cstdint>

#include "foundation/stream/fstream.h"

// A stream that stores nothing and counts: a write of n bytes moves the position by n, the largest
// position reached is the size, reads give nothing. Measures what a first pass would write.
class FStreamCounter : public FStream {
    CM_DECLARE_CLASS(FStreamCounter, FStream)
public:
    FStreamCounter() = default;
    FStreamCounter(const FStreamCounter&) = default;

    int64_t getSize() const { return m_size; }
    // The size as a plain 32-bit count, for callers that only take one.
    int32_t getSize32() const { return static_cast<int32_t>(static_cast<uint32_t>(m_size)); }
    void reset() { m_size = m_position = 0; }

    int64_t read(void* buffer, int64_t count) override;
    int64_t write(const void* buffer, int64_t count) override;
    // Modes 0 (start), 1 (current), 2 (end); another mode answers -1. A negative target becomes 0,
    // and a target past the size raises the size.
    int64_t seek(int64_t offset, int32_t mode) override;
    int64_t tell() override { return m_position; }

    void rewind() override { m_position = 0; }

private:
    int64_t m_position = 0;
    int64_t m_size = 0;
};
