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

    int64_t read(void* buffer, int64_t count) override;
    int64_t write(const void* buffer, int64_t count) override;
    int64_t seek(int64_t offset, int32_t mode) override;
    int64_t tell() override { return m_position; }

    void rewind() override { m_position = 0; }

private:
    int64_t m_position = 0;
    int64_t m_size = 0;
};
