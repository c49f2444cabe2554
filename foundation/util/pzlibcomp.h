#pragma once

#include <cstdint>
#include <memory>

#include <zlib.h>

#include "foundation/util/icompressor.h"

// The zlib engine's compressor: deflates into a 65536-byte block and writes each full block to the
// target, the last partial one when finished. One thread at a time.
class PZLibComp : public ICompressor {
public:
    static constexpr int32_t kBlockSize = 65536;

    PZLibComp();
    ~PZLibComp() override;
    PZLibComp(const PZLibComp&) = delete;
    PZLibComp& operator=(const PZLibComp&) = delete;

    // The zlib level is the level times 9, truncated (1.0 gives 9, 0.5 gives 4).
    bool open(FStream& target, float level) override;
    bool write(const void* data, int32_t count) override;
    bool finish() override;

private:
    bool writeBlock(int32_t count);
    void end();

    z_stream m_zlib{};
    std::unique_ptr<uint8_t[]> m_block;
    FStream* m_target = nullptr; // borrowed
    bool m_open = false;
    bool m_failed = false;
};
