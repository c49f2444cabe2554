#pragma once

#include <cstdint>

#include "foundation/object/funknown.h"
#include "foundation/stream/fstream.h"

// A read-only window of another stream: start and length in the source, its own position. Reads
// stop at the window's end; writes are refused. The proxy holds a reference on its source and
// moves the source's position on every read, so two proxies over one source may alternate.
// One thread at a time, as the source.
class FStreamProxy : public FStream {
    CM_DECLARE_CLASS(FStreamProxy, FStream)
public:
    FStreamProxy() = default;
    // A negative start or length gives an empty window.
    FStreamProxy(FStream* source, int64_t start, int64_t length);
    FStreamProxy(const FStreamProxy&) = delete;
    FStreamProxy& operator=(const FStreamProxy&) = delete;
    ~FStreamProxy() override = default;

    int64_t read(void* buffer, int64_t count) override;
    int64_t write(const void* buffer, int64_t count) override;
    // Positions are kept inside 0..length; -1 for a position outside it.
    int64_t seek(int64_t offset, int32_t mode) override;
    int64_t tell() override { return m_position; }
    void rewind() override { m_position = 0; }
    bool isValid() const override { return m_source && m_source->isValid(); }

    FStream* getSource() const { return m_source.get(); }
    int64_t getStart() const { return m_start; }
    int64_t getLength() const { return m_length; }

private:
    Orvantide::IPtr<FStream> m_source;
    int64_t m_start = 0;
    int64_t m_length = 0;
    int64_t m_position = 0;
};
