#pragma once

#include <cstdint>

#include "foundation/object/funknown.h"
#include "studio/devices/peventqueue.h"

class PEvent;

// Turns a stream of possibly overlapping segments, delivered in start order, into a stream of
// non-overlapping segments: where two overlap, the one with the higher priority hides the other; of
// equal priorities, the one the source delivered later. A hidden segment that reaches beyond the
// one hiding it continues after it, its offset moved along. The audio and video players derive
// their flatteners from it; the derived class makes the concrete output segments (createEvent).
//
// Segments whose time or length is not a finite number, or whose length is not above 0, are skipped,
// as is a segment the source hands out while it is still in a list.
// One thread at a time (the player's).
class PFlatTransformer {
public:
    // Where the segments come from. next answers null at the end.
    class Source {
    public:
        virtual ~Source() = default;
        virtual Orvantide::IPtr<PEvent> next() = 0;
    };

    static constexpr double kInitialTime = -3600000.0;

    explicit PFlatTransformer(Source* source = nullptr);
    PFlatTransformer(const PFlatTransformer&) = delete;
    PFlatTransformer& operator=(const PFlatTransformer&) = delete;
    virtual ~PFlatTransformer();

    // The next output segment, or null at the end.
    virtual Orvantide::IPtr<PEvent> next();
    // Empties the queue and starts a new pass: the next segment is handed out whatever its time.
    virtual void reset();
    // A new output segment for a piece of the source segment; only its kind matters, the flattener
    // sets time, length, offset and stream. Null stops the pass.
    virtual Orvantide::IPtr<PEvent> createEvent(const PEvent& source) = 0;

    // Not owned; takes effect for segments not yet taken.
    void setSource(Source* source) { m_source = source; }
    Source* getSource() const { return m_source; }
    double getFlattenedUntil() const { return m_flattenedUntil; }
    const PEventQueue& queue() const { return m_queue; }

private:
    // Takes the source's next usable segment into the queue; false at the source's end.
    bool pullOne();
    // Pulls until the queue holds n segments or the source ends.
    void fill(int32_t n);
    // Removes the queue's first segment (null when empty), pulling a new look-ahead when it was one.
    Orvantide::IPtr<PEvent> takeFirst();
    // Inserts a piece so that every source segment that could start earlier is already queued.
    void insert(const Orvantide::IPtr<PEvent>& segment);
    // 0 no overlap; else 1, plus 4 when a ends after b, plus 2 when b hides a.
    static int32_t compare(const PEvent& a, const PEvent& b);
    // A piece of a up to the end, trimmed to what was not handed out yet; null when nothing remains.
    Orvantide::IPtr<PEvent> emit(const PEvent& a, double end);
    // A copy of a, priority and sequence included.
    Orvantide::IPtr<PEvent> copySegment(const PEvent& a);

    PEventQueue m_queue;
    double m_flattenedUntil = kInitialTime;
    Orvantide::IPtr<PEvent> m_lookAhead;
    Source* m_source = nullptr;
    int32_t m_nextSequence = 0;
    bool m_stopped = false; // createEvent answered null
};
