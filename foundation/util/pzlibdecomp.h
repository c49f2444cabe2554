#pragma once

#include <cstdint>
#include <memory>

#include <zlib.h>

#include "foundation/util/idecompressor.h"

// The zlib engine's decompressor: reads the source in blocks of 65536 bytes and inflates into the
// caller's buffer. The end of the source before the end of the compressed stream is an error, like
// corrupt data, and read answers -1 from the call that meets either. It may read ahead of the
// compressed stream's end. One thread at a time.
class PZLibDecomp : public IDecompressor {
public:
    static constexpr int32_t kBlockSize = 65536;

    PZLibDecomp();
    ~PZLibDecomp() override;
    PZLibDecomp(const PZLibDecomp&) = delete;
    PZLibDecomp& operator=(const PZLibDecomp&) = delete;

    bool open(FStream& source) override;
    int32_t read(void* buffer, int32_t count) override;
    bool close() override;

    // Whether the compressed stream reached its proper end.
    bool isFinished() const { return m_finished; }

private:
    bool refill(); // false when the source has nothing more
    void end();

    z_stream m_zlib{};
    FStream* m_source = nullptr; // borrowed
    std::unique_ptr<uint8_t[]> m_block;
    bool m_open = false;
    bool m_finished = false;
    bool m_failed = false;
};
