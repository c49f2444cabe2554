#pragma once

#include <cstdint>
#include <memory>

#include "foundation/object/cmcontainer.h"

class CmDLinkedListIterator;

// A doubly linked list of objects, one node per element: appending, prepending, taking from either
// end and inserting next to an iterator's element are constant time, and iterators walk both ways.
// Equality searches ask each element (element->isEqual(object)). One thread at a time.
class CmDLinkedList : public CmContainer {
    CM_DECLARE_CLASS(CmDLinkedList, CmContainer)
public:
    CmDLinkedList() = default;
    // An empty list that then copies the other (its mode, its elements; clones in mode 1).
    CmDLinkedList(const CmDLinkedList& other);
    explicit CmDLinkedList(const CmContainer& other);
    CmDLinkedList& operator=(const CmDLinkedList& other);
    ~CmDLinkedList() override;

    bool add(CmObject* object) override { return append(object); }
    bool append(CmObject* object);
    bool prepend(CmObject* object);
    // Before the element at the index, 0..count - 1 only: appending is append's business.
    bool insertAt(int32_t index, CmObject* object);
    // Next to the first element equal to `existing`; false when none is.
    bool insertBeforeEqual(const CmObject* existing, CmObject* object);
    bool insertAfterEqual(const CmObject* existing, CmObject* object);
    // Next to the iterator's current element; false when it walks another list or is done.
    bool insertBeforeIterator(const CmIterator& iterator, CmObject* object);
    bool insertAfterIterator(const CmIterator& iterator, CmObject* object);
    // Index 0..count - 1: releases the element there and stores the object in its place.
    bool replaceAt(int32_t index, CmObject* object);
    // Unlink the first (last) node and hand its element to the caller without releasing it; null
    // when empty.
    [[nodiscard]] CmObject* popFront();
    [[nodiscard]] CmObject* popBack();
    // Empties the list and copies the other's (its mode and elements, as copyFrom does); a list
    // assigned to itself stays as it is.
    bool assign(const CmContainer& other);

    // Removes the node holding that very object (identity, not equality).
    bool remove(CmObject* object) override;
    bool removeAt(int32_t index) override;
    bool removeAtIterator(CmIterator& iterator) override;
    void removeAll() override;

    CmObject* at(int32_t index) const override;
    CmObject* findEqual(const CmObject* object) const override;
    bool containsEqual(const CmObject* object) const override;
    int32_t countEqual(const CmObject* object) const override;
    int32_t indexOfEqual(const CmObject* object) const;
    bool contains(const CmObject* object) const override;
    // The position of the iterator's current element, -1 when none.
    int32_t indexOfIterator(const CmIterator& iterator) const;
    [[nodiscard]] std::unique_ptr<CmIterator> newIterator() const override;

    CmObject* first() const { return m_first ? m_first->object : nullptr; }
    CmObject* last() const { return m_last ? m_last->object : nullptr; }

private:
    friend class CmDLinkedListIterator;

    // Each node owns the one after it; the back links are plain.
    struct Node {
        std::unique_ptr<Node> next;
        CmObject* object = nullptr;
        Node* previous = nullptr;
    };

    bool insertBefore(Node* successor, CmObject* object); // successor null: at the end
    Node* nodeOf(const CmIterator& iterator) const;      // null unless a current node of this list
    Node* nodeAt(int32_t index) const;
    CmObject* unlink(Node* node); // answers the element, unreleased

    std::unique_ptr<Node> m_first;
    Node* m_last = nullptr;
};

// Walks a CmDLinkedList either way, starting at its first element.
class CmDLinkedListIterator : public CmIterator {
public:
    explicit CmDLinkedListIterator(const CmDLinkedList& list);

    bool isDone() const override { return m_node == nullptr; }
    CmObject* next() override;
    CmObject* previous() override;
    CmObject* current() const override { return m_node ? m_node->object : nullptr; }
    void first() override;
    void last() override;

private:
    friend class CmDLinkedList;

    const CmDLinkedList& list() const { return *static_cast<const CmDLinkedList*>(m_container); }

    CmDLinkedList::Node* m_node;
};
