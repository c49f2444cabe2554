#pragma once

#include "project/mlistnode.h"

// The content node of groups and of the root: the tracks in project order. insert appends;
// activating the content activates every track in order, deactivating goes from the last to the
// first. A stored list skips tracks whose class is missing or whose record fails and keeps the
// others in order. Thread rules as MListNode.
class MTrackList : public MListNode {
    CM_DECLARE_CLASS(MTrackList, MListNode)
public:
    explicit MTrackList(const char* name = nullptr) : MListNode(name) {}
    MTrackList(const MTrackList& other) = default;

    // Appends under the root's write lock.
    bool insert(MEvent* event) override;
    bool activateContent() override;
    bool deactivateContent() override;

    // The node, a 16-bit 0, a 32-bit count and each track as an object.
    bool writeObject(FObjectArchiveBase& archive) override;
    bool readObject(FObjectArchiveBase& archive) override;
    // The node and the list "Tracks"; nothing at all while media are left out (archive mode 0x10).
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;
};
