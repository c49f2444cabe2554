#pragma once

#include "project/mlistnode.h"

// The content node of groups and of the root: the tracks in their display order. Activating the
// content activates every track in order; deactivating goes from the last to the first.
class MTrackList : public MListNode {
    CM_DECLARE_CLASS(MTrackList, MListNode)
public:
    explicit MTrackList(const char* name = nullptr) : MListNode(name) {}
    MTrackList(const MTrackList& other) = default;

    bool activateContent() override;
    bool deactivateContent() override;
};
