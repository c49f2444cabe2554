#pragma once

#include <cstdint>

#include "foundation/object/cmobject.h"

class AudioStream;

// One stretch of a cluster's timeline: frames [offset, offset + length) of a stream, or silence
// (no stream), placed at start. It holds no reference on its stream: the cluster's substream list
// keeps the stream alive. A value object; one thread at a time.
class AClusterSegment : public CmObject {
    CM_DECLARE_CLASS(AClusterSegment, CmObject)
public:
    AClusterSegment() = default;
    AClusterSegment(AudioStream* stream, int64_t offset, int64_t start, int64_t length)
        : m_stream(stream), m_offset(offset), m_length(length), m_start(start)
    {
    }
    AClusterSegment(const AClusterSegment& other) = default;

    AudioStream* getStream() const { return m_stream; }
    int64_t getOffset() const { return m_offset; }
    int64_t getLength() const { return m_length; }
    int64_t getStart() const { return m_start; }
    // The last frame on the cluster's timeline.
    int64_t getEnd() const { return m_start + m_length - 1; }
    void setLength(int64_t length) { m_length = length; }
    void setStart(int64_t start) { m_start = start; }
    void setOffset(int64_t offset) { m_offset = offset; }

    // The stream as an object, then offset, length and start (64-bit); negative values are refused.
    bool readObject(FObjectArchiveBase& archive) override;
    bool writeObject(FObjectArchiveBase& archive) override;

private:
    AudioStream* m_stream = nullptr;
    int64_t m_offset = 0;
    int64_t m_length = 0;
    int64_t m_start = 0;
};
