#pragma once

#include "project/mlistnode.h"

class MTrackList;

// Walks and edits a track list in project order, holding the root's lock in its mode for its life
// (no lock for a list outside a project). Editing through it takes no further lock: append links at
// the end (a track list is not ordered by start), insertBefore and insertAfter link beside a track
// of the list. Each edit sets the track's owner node and root, widens the list's changed range by
// the track and marks the membership change; a write accessor announces the change when it goes.
class MTrackListAccessor : public MListAccessor {
    CM_DECLARE_CLASS(MTrackListAccessor, MListAccessor)
public:
    MTrackListAccessor() = default;
    MTrackListAccessor(MTrackList* list, MLockMode mode);
    MTrackListAccessor(const MTrackListAccessor& other) = default;

    // Appends at the end; adopts the caller's reference.
    bool insert(MEvent* track) override;
    bool append(MEvent* track) { return insert(track); }
    // False, nothing linked, when existing is not in the list or track is in a list already.
    bool insertBefore(MEvent* existing, MEvent* track);
    bool insertAfter(MEvent* existing, MEvent* track);

private:
    bool link(MEvent* track, MEvent* before);
};
