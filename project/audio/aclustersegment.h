#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/object/cmobject.h"
#include "studio/devices/audiostream.h"

// One stretch of a cluster's timeline: frames [offset, offset + length) of a stream, or silence
// (no stream), placed at start. It holds a reference on its stream, so that a segment read from a
// file on its own never points at a stream the file's archive has freed; in a cluster the
// substream list holds the streams as well. A value object; one thread at a time.
//
// The range operations compare this segment's stretch of the timeline with another's; the editing
// operations of the cluster cut and place segments with them.
class AClusterSegment : public CmObject {
    CM_DECLARE_CLASS(AClusterSegment, CmObject)
public:
    // From the rebuild pools (audiopool.h).
    static void* operator new(std::size_t size);
    static void operator delete(void* element, std::size_t size);
    AClusterSegment() = default;
    AClusterSegment(AudioStream* stream, int64_t offset, int64_t start, int64_t length)
        : m_stream(Orvantide::IPtr<AudioStream>::share(stream)), m_offset(offset), m_length(length),
          m_start(start)
    {
    }
    AClusterSegment(const AClusterSegment& other) = default;

    AudioStream* getStream() const { return m_stream.get(); }
    int64_t getOffset() const { return m_offset; }
    int64_t getLength() const { return m_length; }
    int64_t getStart() const { return m_start; }
    // The last frame on the cluster's timeline.
    int64_t getEnd() const { return m_start + m_length - 1; }
    void setLength(int64_t length) { m_length = length; }
    void setStart(int64_t start) { m_start = start; }
    void setOffset(int64_t offset) { m_offset = offset; }

    // The two stretches share a frame.
    bool overlaps(const AClusterSegment& other) const;
    // The other lies within this one.
    bool contains(const AClusterSegment& other) const;
    // The other starts before this one and ends after it.
    bool enclosedBy(const AClusterSegment& other) const;
    // The other's first frame lies in this stretch.
    bool containsStartOf(const AClusterSegment& other) const;
    // This first frame lies in the other's stretch.
    bool startsInside(const AClusterSegment& other) const;
    // The other ends on the frame before this one starts.
    bool precededBy(const AClusterSegment& other) const;
    // The part of the other before this segment starts.
    [[nodiscard]] Orvantide::IPtr<AClusterSegment> headOf(const AClusterSegment& other) const;
    // The part of the other after this segment ends, reading its source from the same place.
    [[nodiscard]] Orvantide::IPtr<AClusterSegment> tailOf(const AClusterSegment& other) const;
    // Cuts the other's frames up to this segment's end from its front.
    void trimHeadOf(AClusterSegment& other) const;
    // Cuts the other's frames from this segment's start on.
    void trimTailOf(AClusterSegment& other) const;

    // The stream as an object, then offset, length and start (64-bit); negative values are refused.
    bool readObject(FObjectArchiveBase& archive) override;
    bool writeObject(FObjectArchiveBase& archive) override;
    // "Stream" (only with a stream), "Offset", "Length", "Start". Restoring needs the three numbers,
    // none negative, and changes nothing otherwise.
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

    // Offsets, lengths and starts that a stored segment may carry: none negative, no end beyond
    // the 64-bit range.
    static bool plausible(int64_t offset, int64_t length, int64_t start);
    bool isPlausible() const { return plausible(m_offset, m_length, m_start); }

private:
    Orvantide::IPtr<AudioStream> m_stream;
    int64_t m_offset = 0;
    int64_t m_length = 0;
    int64_t m_start = 0;
};
