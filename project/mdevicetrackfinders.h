#pragma once

#include <vector>

#include "foundation/message/fmessage.h"

#include "project/mtraversaltask.h"

class MTrackEvent;

// Collects the tracks whose device link names a device (by name, or a mixer channel by identifier)
// that is not connected: the tracks an opened project could not bind. Walked without contexts.
// Made on the stack for one walk; user-interface thread.
class MFindPendingTracks : public MTraversalTask {
public:
    int32_t visit(MEvent* event, MContext& context) override;
    std::vector<MTrackEvent*> tracks; // not referenced: the project keeps them while this lives
};

// Sorts the device tracks of an older project for its conversion: the old effects and mixer tracks,
// the device tracks that found no device, and the others.
class MFindConversionTracks : public MTraversalTask {
public:
    int32_t visit(MEvent* event, MContext& context) override;
    MTrackEvent* effectsTrack = nullptr;
    MTrackEvent* mixerTrack = nullptr;
    std::vector<MTrackEvent*> unconnectedTracks;
    std::vector<MTrackEvent*> deviceTracks;
};

// The time range that freezing a device's output has to render: over the tracks that answer
// "HasOutput" for the device (automation tracks excluded), the earliest start and the latest end of
// their elements, in seconds; a last element that is a marker ends at its start. Walked with contexts.
class MFreezeParamsLookup : public MTraversalTask {
public:
    // device: null takes every track with elements (the project's content).
    explicit MFreezeParamsLookup(CmObject* device);
    int32_t visit(MEvent* event, MContext& context) override;

    double earliestStart = 2592000.0;
    double latestEnd = 0.0;

private:
    CmObject* m_device;
    FMessage m_hasOutput{"HasOutput"};
};
