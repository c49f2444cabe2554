#pragma once

#include <cstdint>
#include <vector>

#include "foundation/object/cmobject.h"
#include "foundation/thread/flock.h"

class MDataNode;

// The root's change collector: data nodes that changed wait here (state bit 0x2) and are announced
// together, each once, by one deferred delivery on the user-interface thread. Nodes may be queued
// from any thread; the queue and the state bit are changed only under the collector's lock.
// A node leaving the project or going away is forgotten first.
class MChangeCollector : public CmObject {
    CM_DECLARE_CLASS(MChangeCollector, CmObject)
public:
    MChangeCollector();
    MChangeCollector(const MChangeCollector&) = delete;
    MChangeCollector& operator=(const MChangeCollector&) = delete;
    ~MChangeCollector() override;

    // Queues the node once and asks for a deferred delivery with the code.
    void collect(MDataNode* node, int32_t code);
    // Takes the node out of the queue and clears its state bit.
    void forget(MDataNode* node);
    int32_t countQueued() const;
    // Announces every queued node's change now (the deferred delivery calls it).
    void deliver();

    // The deferred delivery.
    void onChanged() override { deliver(); }

private:
    struct Entry {
        MDataNode* node;
        int32_t code;
    };
    mutable FLock m_lock;
    std::vector<Entry> m_queue; // guarded by m_lock
};
