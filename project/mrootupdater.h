#pragma once

#include <cstdint>
#include <vector>

#include "foundation/object/cmobject.h"
#include "foundation/object/funknown.h"
#include "foundation/thread/flock.h"

class MDataNode;
class MMacroCommand;

// A project root's change updater: the data nodes that changed since the last delivery, each once
// (node state bit 0x2), and the finished record macros that wait for the next idle step. The root
// is its dependent, so one deferred notice of the updater makes the root process every queued node;
// while the root is detached the notice reaches nobody and is asked again on re-attaching.
//
// The queue holds no references: a node takes itself out when it leaves its root or goes away, and
// whoever processes the queue takes references for that time. The record macros are owned.
// A clone lists the same nodes and record macros and holds a reference to each: no node takes
// itself out of a clone, and the nodes' queued bit stays with their root's own updater.
// Nodes may be queued from any thread; both lists are changed only under the updater's lock.
class MRootUpdater : public CmObject {
    CM_DECLARE_CLASS(MRootUpdater, CmObject)
public:
    MRootUpdater() = default;
    MRootUpdater(const MRootUpdater& other);
    MRootUpdater& operator=(const MRootUpdater&) = delete;
    // Queued nodes lose their state bit; waiting record macros are released.
    ~MRootUpdater() override;

    // Appends the node unless its bit 0x2 says it is queued already; false then.
    bool queueNode(MDataNode* node);
    // Takes the node out and clears its bit 0x2.
    void unqueueNode(MDataNode* node);
    int32_t countQueued() const;
    bool isQueued(const MDataNode* node) const;
    // Empties the queue into the result, each node referenced once, its bit 0x2 cleared.
    std::vector<Orvantide::IPtr<MDataNode>> takeQueued();
    // The queue as it stands, each node referenced once; the queue stays.
    std::vector<Orvantide::IPtr<MDataNode>> copyQueued() const;

    // Takes over the caller's reference.
    void addRecordCommand(MMacroCommand* macro);
    int32_t countRecordCommands() const;
    // Empties the waiting macros into the result, which takes over their references.
    std::vector<Orvantide::IPtr<MMacroCommand>> takeRecordCommands();

    // A deferred notice (arg) to the dependents, or none when nobody depends on the updater.
    void scheduleDelivery(int32_t arg);
    // Forgets the notices not yet delivered.
    void cancelDelivery();

private:
    bool isQueuedHere(const MDataNode* node) const;

    mutable FLock m_lock; // re-entrant
    const bool m_holdsNodes = false;          // a clone: nodes referenced, their bits untouched
    std::vector<MDataNode*> m_nodes;          // guarded by m_lock; not referenced
    std::vector<MMacroCommand*> m_records;    // guarded by m_lock; owned
};
