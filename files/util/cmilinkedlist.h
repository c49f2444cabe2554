#pragma once

#include <cstdint>
#include <memory>

#include "files/util/cmilink.h"
#include "foundation/object/cmcontainer.h"

// An intrusive singly linked list of CmILinks: head, tail and count, nothing allocated per element.
// The list holds one reference on each element (ownership mode 2): adding takes one, removing
// releases it, except where an operation hands the element to the caller. Objects that are not
// CmILinks, and links already in a list, are refused. Searches by equality ask each element
// (element->isEqual(object)); remove, removeLink and the index searches go by identity.
// A copy holds clones of the other's elements, since a link cannot be in two lists.
// One thread at a time.
// Restored in place only, into an object its owner made: files never create one.
class CmILinkedList : public CmContainer {
    CM_DECLARE_CLASS(CmILinkedList, CmContainer)
public:
    CmILinkedList();
    CmILinkedList(const CmILinkedList& other);
    explicit CmILinkedList(const CmContainer& other);
    // Removes all, then copies (clones) the other's elements.
    CmILinkedList& operator=(const CmILinkedList& other);
    ~CmILinkedList() override;

    bool add(CmObject* object) override { return append(object); }
    bool append(CmObject* object);
    bool prepend(CmObject* object);
    // Index 0..count.
    bool insertAt(int32_t index, CmObject* object);
    // Next to an element of this list found by identity, or to the first equal one.
    bool insertAfter(const CmObject* existing, CmObject* object);
    bool insertBefore(const CmObject* existing, CmObject* object);
    bool insertAfterEqual(const CmObject* existing, CmObject* object);
    bool insertBeforeEqual(const CmObject* existing, CmObject* object);
    // Index 0..count - 1: the new element takes the place of the one there, which is released.
    bool setAt(int32_t index, CmObject* object);

    // Unlinks the element (by identity) and releases it; false when it is not in this list.
    bool removeLink(CmObject* element);
    bool remove(CmObject* object) override { return removeLink(object); }
    bool removeAt(int32_t index) override;
    bool removeAtIterator(CmIterator& iterator) override;
    // Removes the first element equal to the given one.
    bool removeIfContained(const CmObject* element);
    // Unlink the head (tail) and hand it to the caller without releasing it; null when empty.
    [[nodiscard]] CmILink* removeFirst();
    [[nodiscard]] CmILink* removeLast();
    void removeAll() override;

    CmObject* at(int32_t index) const override;
    CmObject* findEqual(const CmObject* object) const override;
    bool containsEqual(const CmObject* object) const override;
    int32_t countEqual(const CmObject* object) const override;
    bool contains(const CmObject* object) const override;
    // By identity; -1 when absent.
    int32_t indexOf(const CmObject* object) const override;
    int32_t indexOfEqual(const CmObject* object) const;
    [[nodiscard]] std::unique_ptr<CmIterator> newIterator() const override;
    // Clones the other's elements into this empty list; false when this list is not empty or an
    // element is no CmILink.
    bool copyFrom(const CmContainer& other) override;
    bool readObject(FObjectArchiveBase& archive) override;

    CmILink* getHead() const { return m_head; }
    CmILink* getTail() const { return m_tail; }

private:
    friend class CmILinkedListIterator;

    // The element as a link that may join this list, or null.
    CmILink* joinable(CmObject* object) const;
    // Links a joinable element after `before` (null: at the head) and takes a reference.
    void linkAfter(CmILink* before, CmILink* link);
    // Unlinks the link (after `before`, null for the head) without releasing it.
    void unlink(CmILink* before, CmILink* link);
    CmILink* linkBefore(const CmILink* link) const; // null for the head or an absent link
    CmILink* findIdentity(const CmObject* object) const;
    CmILink* findEqualLink(const CmObject* object) const;

    CmILink* m_head = nullptr;
    CmILink* m_tail = nullptr;
};

// Walks a CmILinkedList from the head; previous walks from the head to find the predecessor.
class CmILinkedListIterator : public CmIterator {
public:
    explicit CmILinkedListIterator(const CmILinkedList& list);

    bool isDone() const override { return m_current == nullptr; }
    CmObject* next() override;
    CmObject* previous() override;
    CmObject* current() const override { return m_current; }
    void first() override;
    void last() override;

private:
    friend class CmILinkedList;

    const CmILinkedList& list() const { return *static_cast<const CmILinkedList*>(m_container); }

    CmILink* m_current = nullptr;
};
