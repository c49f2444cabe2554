#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "foundation/object/cmidlinkedlist.h"
#include "project/maccessor.h"
#include "project/mdatanode.h"

// A data node that keeps its events in a linked list ordered by start (the content of parts,
// groups, folders and folder data tracks; the track list). insert places an event after every child
// that starts at or before it; stored lists come back in their stored order. Count, element
// access, priorities and the commit of changes behave as in the array node. Inserting adopts the
// caller's reference; removing hands it back; destroying the node releases what it still holds.
//
// An indexed node (made with the option: parts, device tracks) keeps every 200th child in an index,
// rebuilt lazily after changes, so that positioning an accessor at a time costs one search of the
// index plus at most 200 steps. While the node's first owner records, the index stays empty.
// Thread rules as MDataNode: content under the root's lock.
class MListNode : public MDataNode {
    CM_DECLARE_CLASS(MListNode, MDataNode)
public:
    static constexpr int32_t kIndexStep = 200;

    // The option makes the node indexed: bit 0x10 of the state word (device tracks make theirs
    // unnamed with option 1).
    explicit MListNode(const char* name = nullptr, bool option = false);
    // The events cloned in order, each with the new node as parent.
    MListNode(const MListNode& other);
    ~MListNode() override;

    int32_t getCount() const override { return m_events.count(); }
    // Under the root's read lock.
    MEvent* getAt(int32_t index) const override;
    [[nodiscard]] Orvantide::IPtr<MAccessor> newAccessor(MLockMode mode) override;
    // In start order; under the root's write lock; bit 0x08.
    bool insert(MEvent* event) override;
    bool remove(MEvent* event) override;
    int32_t nextPriority() override { return ++m_topPriority; }

    // Inserts at index 0..count (-1 appends); under the write lock.
    [[nodiscard]] bool insertAt(MEvent* event, int32_t index);
    int32_t indexOf(const MEvent* event) const;
    // For accessors, which hold the lock themselves.
    const CmIDLinkedList& events() const { return m_events; }
    // Before before, or appended when before is null or not a child.
    [[nodiscard]] bool insertUnlocked(MEvent* event, MEvent* before);
    // After the last child that starts at or before the event.
    [[nodiscard]] bool insertSortedUnlocked(MEvent* event);
    [[nodiscard]] bool removeUnlocked(MEvent* event);

    bool isIndexed() const { return (getState() & kStateListOption) != 0; }
    // The children at 0, 200, 400, ... when indexed, with more than 200 children and no recording
    // owner; rebuilt first when stale. Under the root's lock, as the walk that uses it.
    std::vector<MEvent*> index();
    // The last indexed child that starts before time; null when the index holds fewer than two
    // children. Readers on several threads may ask at once (the rebuild has its own lock).
    MEvent* indexedChildBefore(double time);
    // A new identifier for a child: the largest handed out so far plus one.
    int32_t nextId() { return ++m_highestId; }

    // The node, then a 32-bit count and each event as an object of class "MEvent"; reading refuses
    // a count larger than the bytes left.
    bool writeObject(FObjectArchiveBase& archive) override;
    bool readObject(FObjectArchiveBase& archive) override;
    // The node, then the events queued under "Events".
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

private:
    void rebuildIndex(); // under m_indexLock

    int32_t m_topPriority = 0;
    int32_t m_highestId = 0;
    CmIDLinkedList m_events; // plain while the node lives
    // Readers rebuild the index, so it has a lock of its own; writers only mark it stale, and they
    // hold the tree lock exclusively, so no reader is inside then.
    std::mutex m_indexLock;
    std::atomic<bool> m_indexStale{true};
    std::vector<MEvent*> m_index; // children of m_events, not referenced; guarded by m_indexLock
};

// The content node of parts: an indexed list node. A write accessor opened while a part that owns
// the node records tells that part's track ("WriteAccessInRecord"), once per such part.
class MPartNode : public MListNode {
    CM_DECLARE_CLASS(MPartNode, MListNode)
public:
    explicit MPartNode(const char* name = nullptr) : MListNode(name, true) {}
    MPartNode(const MPartNode& other) = default;

    [[nodiscard]] Orvantide::IPtr<MAccessor> newAccessor(MLockMode mode) override;
};

// Walks a list node in list order; holds a reference to the node and the root's lock in its mode,
// as the array accessor does. Time searches are the generic walk.
class MListAccessor : public MAccessor {
    CM_DECLARE_CLASS(MListAccessor, MAccessor)
public:
    MListAccessor() = default;
    MListAccessor(MListNode* node, MLockMode mode);
    MListAccessor(const MListAccessor& other);
    ~MListAccessor() override;

    MEvent* next() override;
    bool isDone() override { return m_current == nullptr; }
    void first() override;
    void last() override;
    int32_t count() override;
    MEvent* getAt(int32_t index) override;

    MEvent* previous() override;
    MEvent* current() override { return m_current; }
    void seek(MEvent* event) override;
    // On an indexed node: from the last indexed child that starts before time, then the linear walk;
    // the answer is the one of the linear walk from the first child.
    void seekTime(double time) override;
    bool removeCurrent() override;
    bool remove(MEvent* event) override;
    // Appends; adopts the caller's reference.
    bool insert(MEvent* event) override;
    bool contains(MEvent* event) override;
    int32_t indexOf(MEvent* event) override;
    bool removeAll() override;

    MListNode* getNode() const { return m_node; }

private:
    bool removeEvent(MEvent* event);

    MListNode* m_node = nullptr; // one reference
    FRwLock* m_lock = nullptr;
    MEvent* m_current = nullptr;
};
