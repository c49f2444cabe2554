#pragma once

#include <cstdint>

#include "foundation/stream/fendianstream.h"

namespace Orvantide {
class IBStream;
}

// Typed reads and writes on a stream a plug-in or component hands over. Counts no reference on the
// target, which must outlive it. Counts above 2^31 - 1 are cut to that (a short transfer).
class FEndianIBStream : public FEndianStream {
public:
    explicit FEndianIBStream(Orvantide::IBStream* target) : m_target(target) {}

    int64_t read(void* buffer, int64_t count) override;
    int64_t write(const void* buffer, int64_t count) override;
    // -1 when the target gives no position.
    int64_t seek(int64_t offset, int32_t mode) override;
    int64_t tell() override;

private:
    Orvantide::IBStream* m_target;
};
