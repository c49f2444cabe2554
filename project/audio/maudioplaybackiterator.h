#pragma once

#include "foundation/object/cmobject.h"
#include "studio/devices/peventqueue.h"

class PEvent;

namespace Orvantide {
class IPlaybackObject;
}

// Hands a finished play list to a client one segment at a time; the answers are the segments'
// playback faces, held by the iterator's list. One thread at a time.
class MAudioPlaybackIterator : public CmObject {
    CM_DECLARE_CLASS(MAudioPlaybackIterator, CmObject)
public:
    MAudioPlaybackIterator() = default;
    // Copies of the segments, at the same position.
    MAudioPlaybackIterator(const MAudioPlaybackIterator& other);
    MAudioPlaybackIterator& operator=(const MAudioPlaybackIterator&) = delete;
    ~MAudioPlaybackIterator() override;

    // The list to fill; reset afterwards.
    PEventQueue& segments() { return m_segments; }

    // The current segment, then advances; null at the end.
    Orvantide::IPlaybackObject* next();
    bool isDone() const { return m_current == nullptr; }
    void reset();
    // The first segment ending at or after time; null when none.
    Orvantide::IPlaybackObject* findSegment(double time) const;

private:
    PEventQueue m_segments;
    PEvent* m_current = nullptr;
};
