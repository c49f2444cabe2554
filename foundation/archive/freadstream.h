#pragma once

#include <cstdint>

#include "foundation/stream/fstream.h"

// A read-only window of a known size on another stream, which it does not own: one record of the
// indexed archive. A read that would pass the window's end gets zeros for the missing part and the
// full count, so a reader that reads too much cannot reach the next record. Writes write nothing;
// seek and tell are the source's. A window over another window
// (a record inside a record) counts its reads, skipped rest included, in the outer one. Belongs to the thread
// that reads the archive.
class FReadStream : public FStream {
    CM_DECLARE_CLASS(FReadStream, FStream)
public:
    FReadStream() = default;
    FReadStream(FStream* source, int64_t size) : m_source(source), m_size(size > 0 ? size : 0) {}
    // Reads and drops what was not consumed.
    ~FReadStream() override;

    int64_t read(void* buffer, int64_t count) override;
    int64_t write(const void* buffer, int64_t count) override;
    int64_t seek(int64_t offset, int32_t mode) override;
    int64_t tell() override;
    void rewind() override {}
    bool isValid() const override { return m_source && m_source->isValid(); }

    int64_t left() const { return m_size - m_consumed; }
    // Reads what is left from the source; false when the source gave less.
    bool skipRest();

private:
    FStream* m_source = nullptr;
    int64_t m_size = 0;
    int64_t m_consumed = 0;
};
