#pragma once

#include <cstdint>
#include <vector>

#include "foundation/object/cmobject.h"
#include "project/gactionidentifier.h"
#include "project/mtraversaltask.h"

class MContext;
class MDataNode;
class MTrackEvent;

// The tasks of the root's whole-project walks (MRoot::walkTree): clearing edit solo, gathering the
// tracks a project-wide paste works on, and gathering folder tracks and tracks in musical time for
// tempo changes. Made on the stack for one walk; user-interface thread.

// Clears the edit-solo bit of every content node.
class MResetEditSolo : public MTraversalTask {
public:
    int32_t visit(MEvent* event, MContext& context) override;
};

// A context of its own for every track but folder and automation tracks, in tree order.
class MGlobalTrackCollector : public MTraversalTask {
public:
    int32_t visit(MEvent* event, MContext& context) override;
    std::vector<Orvantide::IPtr<MContext>> contexts;
};

// Folder tracks, and the tracks whose time domain is musical.
class MFolderTrackAndPPQTrackCollector : public MTraversalTask {
public:
    int32_t visit(MEvent* event, MContext& context) override;
    std::vector<MTrackEvent*> folders;
    std::vector<MTrackEvent*> musicalTracks;
};

// Finds the history entries that work on nodes and tracks about to be removed. A macro entry of
// several commands loses the commands that touch them, and matches once none is left; any other
// entry matches when its command names one of them among its targets.
class PNodesRemoveIdentifier : public GActionIdentifier {
public:
    bool matches(GAction* action) override;

    std::vector<MDataNode*> nodes;
    std::vector<MTrackEvent*> tracks;
};
