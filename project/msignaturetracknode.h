#pragma once

#include <cstdint>

#include "project/mlistnode.h"

class MSignatureTrackEvent;

// The content node of a signature track: its signatures in position order. Inserting or removing a
// signature between two others moves every later one so that it stays at the same bar. Every change
// reaches the track's map before the next conversion: at once when no writing accessor is open,
// otherwise when the last one is released. User-interface thread; content under the root's lock.
class MSignatureTrackNode : public MListNode {
    CM_DECLARE_CLASS(MSignatureTrackNode, MListNode)
public:
    MSignatureTrackNode() : MListNode("Signature Track") {}
    MSignatureTrackNode(const MSignatureTrackNode& other) : MListNode(other) {}

    [[nodiscard]] Orvantide::IPtr<MAccessor> newAccessor(MLockMode mode) override;
    bool insert(MEvent* event) override;
    bool remove(MEvent* event) override;

    // Appends in stored order, without moving anything (readers, under the caller's writing accessor).
    [[nodiscard]] bool appendStored(MEvent* event);
    // Under the writing lock: after the event went in, the later signatures move by the whole bars
    // between it and the next one times the bar length it changed.
    void shiftAfterInsert(MEvent* event);
    // Computed before the event leaves (next to null when nothing moves); applied after it left.
    struct PendingShift {
        MEvent* next = nullptr;
        int64_t shift = 0;
    };
    PendingShift shiftForRemove(MEvent* event) const;
    // Adds the shift to the position of this signature and of every later one.
    static void shiftFrom(MEvent* first, int64_t shift);

    // An event of the node changed in place: its range is marked and the map published.
    void eventChanged(MEvent* event);
    MSignatureTrackEvent* getTrack() const;

    // Writing accessors call these around their life.
    void writerOpened() { ++m_openWriters; }
    void writerClosed();

private:
    void contentChanged();

    int32_t m_openWriters = 0;
    bool m_dirty = false;
};
