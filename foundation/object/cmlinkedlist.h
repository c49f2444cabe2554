#pragma once

#include <cstdint>
#include <memory>

#include "foundation/object/cmcontainer.h"

class CmLinkedListIterator;

// A singly linked list of objects, one node allocated per element. Appending and prepending are
// constant time; at, indexOf, removeLast and the iterator's previous walk from the head.
// Equality searches ask each element (element->isEqual(object)). One thread at a time.
class CmLinkedList : public CmContainer {
    CM_DECLARE_CLASS(CmLinkedList, CmContainer)
public:
    CmLinkedList() = default;
    // An empty list that then copies the other (its mode, its elements; clones in mode 1).
    CmLinkedList(const CmLinkedList& other);
    explicit CmLinkedList(const CmContainer& other);
    CmLinkedList& operator=(const CmLinkedList& other);
    ~CmLinkedList() override;

    bool add(CmObject* object) override { return append(object); }
    bool append(CmObject* object);
    bool prepend(CmObject* object);
    // Keeps ascending order by the new object's compare with the elements; an object equal to some
    // elements goes after them.
    bool addSorted(CmObject* object);
    // Index 0..count.
    bool insertAt(int32_t index, CmObject* object);
    // Next to the first element equal to `existing`; false when none is.
    bool insertAfterEqual(const CmObject* existing, CmObject* object);
    bool insertBeforeEqual(const CmObject* existing, CmObject* object);
    // Next to the iterator's current element; false when the iterator walks another list or is done.
    bool insertAfterIterator(const CmIterator& iterator, CmObject* object);
    bool insertBeforeIterator(const CmIterator& iterator, CmObject* object);
    // Index 0..count - 1: releases the element there and stores the object in its place.
    bool setAt(int32_t index, CmObject* object);

    bool remove(CmObject* object) override;
    bool removeAt(int32_t index) override;
    bool removeAtIterator(CmIterator& iterator) override;
    // Unlink the head (tail) and hand its element to the caller without releasing it; null when empty.
    [[nodiscard]] CmObject* removeFirst();
    [[nodiscard]] CmObject* removeLast();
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

    CmObject* first() const;
    CmObject* last() const;

private:
    friend class CmLinkedListIterator;

    struct Node {
        std::unique_ptr<Node> next;
        CmObject* element = nullptr;
    };

    bool insertAfterNode(Node* before, CmObject* object); // before null: at the head
    Node* nodeBefore(const Node* node) const;             // null for the head
    Node* nodeOf(const CmIterator& iterator) const;       // null unless a current node of this list
    Node* nodeAt(int32_t index) const;
    // Unlinks the node (after `before`) and answers its element, unreleased.
    CmObject* unlink(Node* before, Node* node);

    std::unique_ptr<Node> m_head;
    Node* m_tail = nullptr;
};

// Walks a CmLinkedList from the head.
class CmLinkedListIterator : public CmIterator {
public:
    explicit CmLinkedListIterator(const CmLinkedList& list);

    bool isDone() const override { return m_node == nullptr; }
    CmObject* next() override;
    CmObject* previous() override;
    CmObject* current() const override;
    void first() override;
    void last() override;

private:
    friend class CmLinkedList;

    const CmLinkedList& list() const;

    CmLinkedList::Node* m_node;
};
