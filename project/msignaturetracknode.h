#pragma once

#include <cstdint>

#include "project/mlistnode.h"

class MSignatureTrackEvent;

// The content node of a signature track: its signatures in position order. Every change reaches the
// track's map before the next conversion: at once when no writing accessor is open, otherwise when
// the last one is released. User-interface thread; content under the root's lock.
class MSignatureTrackNode : public MListNode {
    CM_DECLARE_CLASS(MSignatureTrackNode, MListNode)
public:
    MSignatureTrackNode() : MListNode("Signature Track") {}
    MSignatureTrackNode(const MSignatureTrackNode& other) : MListNode(other) {}

    [[nodiscard]] Orvantide::IPtr<MAccessor> newAccessor(MLockMode mode) override;
    bool insert(MEvent* event) override;
    bool remove(MEvent* event) override;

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
