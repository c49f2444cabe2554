#pragma once

#include "foundation/object/funknown.h"
#include "project/mtraversaltask.h"

class MTrackEvent;

// Finds the track whose device link's channel is the wanted channel: a walk task that stops at it
// and does not look inside anything that is not a track.
class MTrackEventFromDevice : public MTraversalTask {
public:
    explicit MTrackEventFromDevice(Orvantide::FUnknown* channel) : m_channel(channel) {}
    int32_t visit(MEvent* event, MContext& context) override;
    // Null until found (and for a null channel).
    MTrackEvent* found() const { return m_found; }

private:
    Orvantide::FUnknown* m_channel;
    MTrackEvent* m_found = nullptr;
};
