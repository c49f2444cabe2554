#pragma once

#include <cstdint>

class FStream;

// A chunk identifier: the 32-bit integer whose big-endian bytes are the four letters.
constexpr int32_t riffFourCC(char a, char b, char c, char d)
{
    return static_cast<int32_t>((static_cast<uint32_t>(static_cast<uint8_t>(a)) << 24) |
                                (static_cast<uint32_t>(static_cast<uint8_t>(b)) << 16) |
                                (static_cast<uint32_t>(static_cast<uint8_t>(c)) << 8) |
                                static_cast<uint32_t>(static_cast<uint8_t>(d)));
}

// The primitives of RIFF-style chunk files: "RIFF", a form size (the file length minus 12), a form
// type, then chunks of an identifier, a data length and the data, with no padding after odd
// lengths. Every integer is 32 bits, big-endian: the constructor sets the stream's byte order.
// Positions and lengths are 32-bit in the format, so nothing of 4 GiB or more is written or read.
// Chunks do not nest. Works on a stream it does not own; one thread at a time.
class FRiffFile {
public:
    static constexpr uint32_t kMaxLength = 0xFFFFFFFFu;

    static constexpr int32_t kRiff = riffFourCC('R', 'I', 'F', 'F');

    explicit FRiffFile(FStream* stream);
    virtual ~FRiffFile() = default;
    FRiffFile(const FRiffFile&) = delete;
    FRiffFile& operator=(const FRiffFile&) = delete;

    // Rewinds and writes "RIFF", the size and the form type.
    [[nodiscard]] bool beginForm(int32_t formType, uint32_t size);
    // Writes the file length minus 12 over the form size and returns to the end. False when a
    // write or seek fails or the file has grown to 4 GiB or more.
    [[nodiscard]] bool endForm();
    [[nodiscard]] bool beginFile(int32_t formType, uint32_t size) { return beginForm(formType, size); }
    [[nodiscard]] bool endFile() { return endForm(); }
    [[nodiscard]] bool beginChunk(int32_t identifier, uint32_t length);
    // Writes the chunk's data length over its header and returns to its end. False without an open
    // chunk, when a write or seek fails, or when the chunk has 4 GiB or more of data.
    [[nodiscard]] bool endChunk();
    // A chunk whose header carries a type word after the length; the length excludes the type word.
    [[nodiscard]] bool beginTypedChunk(int32_t identifier, int32_t type, uint32_t length);
    [[nodiscard]] bool endTypedChunk();
    // Rewinds; false unless the stream begins with "RIFF" and a size and type follow.
    [[nodiscard]] bool readFormHeader(int32_t& formType, uint32_t& size);
    [[nodiscard]] bool readFileHeader(int32_t& formType, uint32_t& size) { return readFormHeader(formType, size); }
    [[nodiscard]] bool readChunkHeader(int32_t& identifier, uint32_t& length);
    // The outputs start at 0 and are read in file order: identifier, length, type.
    [[nodiscard]] bool readTypedChunkHeader(int32_t& identifier, uint32_t& length, int32_t& type);
    int64_t seek(int64_t offset, int32_t mode);

    FStream* getStream() const { return m_stream; }

protected:
    FStream* m_stream;
    int64_t m_chunkStart = -1;   // -1: no chunk open
    int64_t m_typedChunkStart = -1;

private:
    [[nodiscard]] bool closeChunk(int64_t& start, int64_t headerLength);
};
