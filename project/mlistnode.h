#pragma once

#include <cstdint>

#include "foundation/object/cmidlinkedlist.h"
#include "project/maccessor.h"
#include "project/mdatanode.h"

// A data node that keeps its events in a list in the order they were put there (the content of
// groups, folders and folder data tracks; the track list). Count, element access, priorities and
// the commit of changes behave as in the array node. Inserting adopts the caller's reference;
// removing hands it back; destroying the node releases what it still holds.
// Thread rules as MDataNode: content under the root's lock.
class MListNode : public MDataNode {
    CM_DECLARE_CLASS(MListNode, MDataNode)
public:
    // The option sets bit 0x10 of the state word (device tracks make theirs unnamed with option 1).
    explicit MListNode(const char* name = nullptr, bool option = false);
    // The events cloned in order, each with the new node as parent.
    MListNode(const MListNode& other);
    ~MListNode() override;

    int32_t getCount() const override { return m_events.count(); }
    // Under the root's read lock.
    MEvent* getAt(int32_t index) const override;
    [[nodiscard]] Orvantide::IPtr<MAccessor> newAccessor(MLockMode mode) override;
    // Appends; under the root's write lock; bit 0x08.
    bool insert(MEvent* event) override;
    bool remove(MEvent* event) override;
    int32_t nextPriority() override { return ++m_topPriority; }

    // Inserts at index 0..count (-1 appends); under the write lock.
    [[nodiscard]] bool insertAt(MEvent* event, int32_t index);
    int32_t indexOf(const MEvent* event) const;
    // For accessors, which hold the lock themselves.
    const CmIDLinkedList& events() const { return m_events; }
    [[nodiscard]] bool insertUnlocked(MEvent* event, MEvent* before);
    [[nodiscard]] bool removeUnlocked(MEvent* event);

    // The node, then a 32-bit count and each event as an object of class "MEvent"; reading refuses
    // a count larger than the bytes left.
    bool writeObject(FObjectArchiveBase& archive) override;
    bool readObject(FObjectArchiveBase& archive) override;
    // The node, then the events queued under "Events".
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

private:
    int32_t m_topPriority = 0;
    CmIDLinkedList m_events; // plain while the node lives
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
