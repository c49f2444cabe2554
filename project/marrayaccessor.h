#pragma once

#include <cstdint>

#include "project/maccessor.h"

class FRwLock;
class MArrayNode;

// Walks an array node by index. Holds a reference to its node (plug-ins may keep the accessor
// longer than the walk that made it) and the root's lock in its mode: read shared, write exclusive
// (its release then commits the node's changes, after the lock is free), none.
// Index -1 on an empty node; isDone outside 0..count - 1.
class MArrayAccessor : public MAccessor {
    CM_DECLARE_CLASS(MArrayAccessor, MAccessor)
public:
    // Unattached, index -1.
    MArrayAccessor() = default;
    MArrayAccessor(MArrayNode* node, MLockMode mode);
    // Same node, index, mode and filter; takes its own lock.
    MArrayAccessor(const MArrayAccessor& other);
    ~MArrayAccessor() override;

    MEvent* next() override;
    bool isDone() override;
    void first() override;
    void last() override;
    int32_t count() override;
    MEvent* getAt(int32_t index) override;

    MEvent* previous() override;
    MEvent* current() override;
    void seek(MEvent* event) override;
    void seekTime(double time) override;
    // Removes the event at the index: its range is marked changed, the parent cleared, the index
    // stays on the following event. The event is not released.
    bool removeCurrent() override;
    bool remove(MEvent* event) override;
    // Adopts the caller's reference; marks the event's range unless it is record-enabled.
    bool insert(MEvent* event) override;
    bool contains(MEvent* event) override;
    int32_t indexOf(MEvent* event) override;
    // Removes and releases every accepted event.
    bool removeAll() override;

    // Places the cursor without consulting the filter.
    void setIndex(int32_t index) { m_index = index; }
    int32_t getIndex() const { return m_index; }
    MArrayNode* getNode() const { return m_node; }

private:
    void takeLock();
    int32_t eventCount() const;
    MEvent* eventAt(int32_t index) const;
    bool removeIndex(int32_t index);

    MArrayNode* m_node = nullptr; // one reference
    FRwLock* m_lock = nullptr;    // the lock this accessor took, given back in its mode
    int32_t m_index = -1;
};
