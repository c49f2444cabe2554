#pragma once

#include <cstdint>

class FStream;

// A stream compressor made by a compression engine: open on a target stream, write the data,
// finish. A plain interface without reference count; the caller that asked the engine for it owns
// it and deletes it. One thread at a time.
class ICompressor {
public:
    virtual ~ICompressor() = default;

    // Starts a compressed stream on the target (borrowed; it must outlive the compressor's use).
    // The level runs from 0 (fastest) to 1 (smallest); anything else is refused.
    [[nodiscard]] virtual bool open(FStream& target, float level) = 0;
    // False when the data could not be compressed or the target did not take every byte; a failed
    // compressor stays failed until it is opened again.
    [[nodiscard]] virtual bool write(const void* data, int32_t count) = 0;
    // Ends the compressed stream; true only when it was ended and every byte reached the target.
    [[nodiscard]] virtual bool finish() = 0;
};
