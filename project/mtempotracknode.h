#pragma once

#include <cstdint>

#include "project/marraynode.h"

class MTempoTrackEvent;

// The content node of a tempo track: its tempo events in position order. Every change of the events
// reaches the track's recalculation before the next conversion: at once when no writing accessor is
// open, otherwise when the last one is released.
// Never stored on its own: the track writes its events. User-interface thread; content under the
// root's lock as every array node.
class MTempoTrackNode : public MArrayNode {
    CM_DECLARE_CLASS(MTempoTrackNode, MArrayNode)
public:
    MTempoTrackNode() : MArrayNode("Tempo Track") {}
    MTempoTrackNode(const MTempoTrackNode& other) : MArrayNode(other) {}

    [[nodiscard]] Orvantide::IPtr<MAccessor> newAccessor(MLockMode mode) override;
    bool insert(MEvent* event) override;
    bool remove(MEvent* event) override;

    // An event of the node changed in place: its range is marked and the map recalculated.
    void eventChanged(MEvent* event);
    // The track that owns the node (its first owner), or null.
    MTempoTrackEvent* getTrack() const;

    // Writing accessors call these around their life.
    void writerOpened() { ++m_openWriters; }
    void writerClosed();

private:
    void contentChanged();

    int32_t m_openWriters = 0;
    bool m_dirty = false;
};
