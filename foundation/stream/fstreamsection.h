#pragma once

#include <cstdint>

class FEndianStream;

// A size-prefixed section: an int32 size in the stream's byte order, then that many bytes of
// content. Records are written as an int32 version and a section holding their fields; a reader
// reads the fields it knows and skips to the section's end. Lives on the stack of one thread.
class FStreamSection {
public:
    explicit FStreamSection(FEndianStream& stream) : m_stream(stream) {}

    // Notes the start and writes four zero bytes in place of the size.
    bool beginWrite();
    // Writes the content's size before it and answers it; -1 without beginWrite, when the size
    // does not fit 31 bits, or when it cannot be written.
    int32_t endWrite();
    // Answers the size; 0 (and an end four bytes on) when the size is missing.
    int32_t beginRead();
    // Seeks to the end of the section read; answers the new position, or -1 without beginRead.
    int64_t skipToEnd();

    int64_t getMark() const { return m_mark; }

private:
    FEndianStream& m_stream;
    int64_t m_mark = -1;
};
