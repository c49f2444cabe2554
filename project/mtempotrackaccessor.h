#pragma once

#include "project/marrayaccessor.h"

class MTempoTrackNode;

// An accessor of a tempo node. Opened for writing (with or without the lock), its release recalculates
// the start times and publishes the map while it still holds the lock.
class MTempoTrackAccessor : public MArrayAccessor {
    CM_DECLARE_CLASS(MTempoTrackAccessor, MArrayAccessor)
public:
    MTempoTrackAccessor() = default;
    MTempoTrackAccessor(MTempoTrackNode* node, MLockMode mode);
    MTempoTrackAccessor(const MTempoTrackAccessor& other);
    ~MTempoTrackAccessor() override;

private:
    MTempoTrackNode* m_tempoNode = nullptr; // the base holds the reference
};
