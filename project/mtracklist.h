#pragma once

#include <vector>

#include "project/mlistnode.h"
#include "project/mtraversaltask.h"

class MContext;
class MTrackEvent;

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
    // An MTrackListAccessor.
    [[nodiscard]] Orvantide::IPtr<MAccessor> newAccessor(MLockMode mode) override;
    bool activateContent() override;
    bool deactivateContent() override;

    // The node, a 16-bit 0, a 32-bit count and each track as an object.
    bool writeObject(FObjectArchiveBase& archive) override;
    bool readObject(FObjectArchiveBase& archive) override;
    // The node and the list "Tracks"; nothing at all while media are left out (archive mode 0x10).
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;
};

// ---- tree walks: depth first, each node read under its lock
// Visits the event; then, unless the task said otherwise, walks its content and a track's automation
// node. With a context each level gets its own derived context; without one every visit gets the
// context of the event's project as it is. False when the task stopped the walk.
bool traverseEvent(MEvent* event, const MContext* context, MTraversalTask& task);
// Every event of the node in order; false as soon as one walk stops.
bool traverseNode(MDataNode* node, const MContext* context, MTraversalTask& task);
bool traverseNodeWithoutContext(MTraversalTask& task, MDataNode* node);

// Every track, at any depth (folders descended into, not into parts).
class MTrackEventCollector : public MTraversalTask {
public:
    int32_t visit(MEvent* event, MContext& context) override;
    std::vector<MTrackEvent*> tracks;
};

// Every folder track, at any depth.
class MFolderTrackCollector : public MTraversalTask {
public:
    int32_t visit(MEvent* event, MContext& context) override;
    std::vector<MTrackEvent*> folders;
};
