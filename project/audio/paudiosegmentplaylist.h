#pragma once

#include "foundation/object/cmobject.h"

// The playlist a preview plays: the audio segments an audio collector gathered, in time order. As
// far as the renderers need it: its duration in seconds and the channel it belongs to.
//
// User-interface thread.
class PAudioSegmentPlaylist : public CmObject {
    CM_DECLARE_CLASS(PAudioSegmentPlaylist, CmObject)
public:
    PAudioSegmentPlaylist() = default;
    explicit PAudioSegmentPlaylist(double endTime, CmObject* owner = nullptr) : m_endTime(endTime), m_owner(owner) {}

    // Seconds; 0 without timing.
    double getEndTime() const { return m_endTime; }
    void setEndTime(double seconds) { m_endTime = seconds; }
    // The channel whose audio the playlist holds; not owned, may be null.
    CmObject* getOwner() const { return m_owner; }
    void setOwner(CmObject* owner) { m_owner = owner; }

private:
    double m_endTime = 0.0;
    CmObject* m_owner = nullptr;
};
