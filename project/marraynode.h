#pragma once

#include <cstdint>

#include "project/mdatanode.h"
#include "project/meventarray.h"

// A data node that keeps its events in an array sorted by start (used directly and as the base of
// the tempo track's node). Inserting adopts the caller's reference; removing hands it back;
// destroying the node releases every event it still holds.
// Thread rules as MDataNode: content under the root's lock.
class MArrayNode : public MDataNode {
    CM_DECLARE_CLASS(MArrayNode, MDataNode)
public:
    explicit MArrayNode(const char* name = nullptr);
    // Deep copy: every event cloned, in order; each copy's parent node is the new node.
    MArrayNode(const MArrayNode& other);
    // The copier fills the new array from the source's; the new array then holds plain pointers.
    using Copier = void (*)(MRoot* sourceRoot, const MEventArray& source, MEventArray& target);
    MArrayNode(const MArrayNode& other, Copier copier);
    ~MArrayNode() override;

    int32_t getCount() const override { return m_events.count(); }
    // Under the root's read lock.
    MEvent* getAt(int32_t index) const override;
    [[nodiscard]] Orvantide::IPtr<MAccessor> newAccessor(MLockMode mode) override;
    // Under the root's write lock. The changed range is not touched; bit 0x08 is set.
    bool remove(MEvent* event) override;
    bool insert(MEvent* event) override;
    int32_t nextPriority() override { return ++m_topPriority; }

    // The index of that very event, or -1 (binary search over starts above three events).
    int32_t indexOf(const MEvent* event) const;
    int32_t getTopPriority() const { return m_topPriority; }
    // For accessors, which hold the lock themselves.
    MEventArray& events() { return m_events; }
    const MEventArray& events() const { return m_events; }
    // Adds to the array, makes this node the event's parent and binds it to the root; no lock taken.
    [[nodiscard]] bool insertUnlocked(MEvent* event);
    // Removes the element at index and clears its parent; the caller owns the event again.
    [[nodiscard]] bool removeAtUnlocked(int32_t index);

    // The node, then a 32-bit count and each event as an object of class "MEvent". Reading keeps
    // the stored order and refuses a count larger than the bytes left.
    bool writeObject(FObjectArchiveBase& archive) override;
    bool readObject(FObjectArchiveBase& archive) override;
    // The node, then the events queued under "Events".
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

private:
    // After reading: parent nodes set and the top priority recomputed.
    void adoptReadEvents();

    int32_t m_topPriority = 0;
    MEventArray m_events;
};
