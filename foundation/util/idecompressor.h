#pragma once

#include <cstdint>

class FStream;

// A stream decompressor made by a compression engine: open on a source stream, read the data,
// close. A plain interface without reference count; the caller that asked the engine for it owns
// it and deletes it. One thread at a time.
class IDecompressor {
public:
    virtual ~IDecompressor() = default;

    // Starts reading compressed data from the source (borrowed); false when the source holds none
    // or the decompressor cannot start.
    [[nodiscard]] virtual bool open(FStream& source) = 0;
    // Fills the buffer and answers the number of bytes produced: fewer than asked only at the end
    // of the compressed data, 0 after it. A corrupt or truncated stream answers -1 for the call that
    // finds the fault and every later call (bytes it placed in the buffer are not to be used), so a
    // caller reading to the end cannot take a damaged stream for a whole one; close() says it too.
    virtual int32_t read(void* buffer, int32_t count) = 0;
    // Ends decompression; false when the data was found corrupt or truncated.
    [[nodiscard]] virtual bool close() = 0;
    // Random access into the uncompressed data, for decompressors that offer it.
    virtual bool canSeek() const { return false; }
    // The new position, or -1 when seeking is not offered.
    virtual int64_t seek(int64_t offset, int32_t mode)
    {
        (void)offset;
        (void)mode;
        return -1;
    }
};
