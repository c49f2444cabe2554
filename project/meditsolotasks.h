#pragma once

#include "project/mtraversaltask.h"

class PSoloManager;

// The two walks that switch edit solo for audio tracks: while an editor works on a frozen audio or
// instrument track, the project solos that track's channel (marking the track with "Edit"), and
// afterwards it takes the solo back. Both answer kSkip for events without content, kDescend
// otherwise. Made on the stack for one walk; user-interface thread.
class MSetEditSoloForAudio : public MTraversalTask {
public:
    explicit MSetEditSoloForAudio(PSoloManager& manager) : m_manager(manager) {}
    MSetEditSoloForAudio();
    int32_t visit(MEvent* event, MContext& context) override;

private:
    PSoloManager& m_manager;
};

class MResetEditSoloForAudio : public MTraversalTask {
public:
    explicit MResetEditSoloForAudio(PSoloManager& manager) : m_manager(manager) {}
    MResetEditSoloForAudio();
    int32_t visit(MEvent* event, MContext& context) override;

private:
    PSoloManager& m_manager;
};

// The attribute that marks a track soloed by edit solo.
uint32_t editSoloKey();
