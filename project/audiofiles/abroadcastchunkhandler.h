#pragma once

#include <cstdint>

class FStream;
namespace OvMedia {
class PAttributes;
}

// Reads a broadcast-wave "bext" body into an attribute set and writes one from it: description,
// originator, reference, origination date and time, time reference, UMID and coding history.
// Integers in the byte order of the stream that carries the chunk. Lives on the stack of the
// handler that uses it; the attribute set is borrowed.
class ABroadcastChunkHandler {
public:
    static constexpr int32_t kFixedSize = 602;
    static constexpr int32_t kMinHistory = 200;

    explicit ABroadcastChunkHandler(OvMedia::PAttributes& attributes) : m_attributes(attributes) {}

    // Reads the body of a chunk of `size` bytes at the stream's position: never past the chunk, and
    // the history only as far as the file holds it. False without a usable stream.
    bool read(FStream& stream, int64_t size);
    // Writes a whole body at the stream's position; with a limit other than -1 exactly `limit`
    // bytes (the size of a chunk rewritten in place, at least the fixed part).
    [[nodiscard]] bool write(FStream& stream, int64_t limit);
    // The body a new chunk gets: the fixed part and the history, at least 200 bytes of it.
    int32_t bodySize();

private:
    OvMedia::PAttributes& m_attributes;
};
