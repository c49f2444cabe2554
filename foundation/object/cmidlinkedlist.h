#pragma once

#include <cstdint>
#include <memory>

#include "foundation/object/cmcontainer.h"
#include "foundation/object/cmidlink.h"

// An intrusive doubly linked list of CmIDLinks: it allocates nothing per element, which is why the
// project's events use it. A link is in at most one list; inserting a link that is already in a
// list is refused. Equality searches ask each link (link->isEqual(object)); the virtual remove
// removes a link only when it is itself a member of this list.
// Copying can only share links in mode 1 (as clones); in modes 0 and 2 a copy stays empty, since a
// link cannot be in two lists. One thread at a time.
class CmIDLinkedList : public CmContainer {
    CM_DECLARE_CLASS(CmIDLinkedList, CmContainer)
public:
    CmIDLinkedList() = default;
    CmIDLinkedList(const CmIDLinkedList& other);
    explicit CmIDLinkedList(const CmContainer& other);
    CmIDLinkedList& operator=(const CmIDLinkedList& other);
    ~CmIDLinkedList() override;

    // Objects that are not CmIDLinks are refused.
    bool add(CmObject* object) override;
    bool appendLink(CmIDLink* link);
    bool prependLink(CmIDLink* link);
    bool addSorted(CmIDLink* link);
    // Index 0..count.
    bool insertAt(int32_t index, CmIDLink* link);
    // Next to `link`, which must be in this list.
    bool insertAfter(CmIDLink* link, CmIDLink* newLink);
    bool insertBefore(CmIDLink* link, CmIDLink* newLink);
    bool insertAfterIterator(const CmIterator& iterator, CmIDLink* newLink);
    bool insertBeforeIterator(const CmIterator& iterator, CmIDLink* newLink);
    // Index 0..count - 1: the new link takes the place of the one there, which is released.
    bool replaceAt(int32_t index, CmIDLink* link);

    // Unlinks a link of this list, clears its pointers and releases it; false for any other link.
    bool removeLink(CmIDLink* link);
    bool remove(CmObject* object) override;
    bool removeAt(int32_t index) override;
    bool removeAtIterator(CmIterator& iterator) override;
    // Removes the given link when some link of the list is equal to it (and it is a member).
    bool removeEqual(CmIDLink* link);
    // Unlink the head (tail) and hand it to the caller without releasing it; its own pointers keep
    // their old values. Null when empty.
    [[nodiscard]] CmIDLink* removeFirst();
    [[nodiscard]] CmIDLink* removeLast();
    // Releases every link in modes 1 and 2; the links' own pointers are left as they were.
    void removeAll() override;

    // Unless the same list: removeAll, then takes over the other's mode and links; the other is empty.
    void moveFrom(CmIDLinkedList& other);
    // Exchanges the links and the modes of the two lists.
    void swap(CmIDLinkedList& other);
    // Moves all links of the other to the end (front) of this list, in their order; the other
    // becomes empty and keeps its mode. Into an empty list as moveFrom. Refused for the list itself
    // and when both lists hold links under different modes.
    bool appendList(CmIDLinkedList& other);
    bool prependList(CmIDLinkedList& other);

    CmObject* at(int32_t index) const override;
    CmIDLink* linkAt(int32_t index) const;
    CmObject* findEqual(const CmObject* object) const override;
    bool containsEqual(const CmObject* object) const override;
    int32_t countEqual(const CmObject* object) const override;
    bool contains(const CmObject* object) const override;
    int32_t indexOfIterator(const CmIterator& iterator) const;
    [[nodiscard]] std::unique_ptr<CmIterator> newIterator() const override;

    CmIDLink* getFirst() const { return m_head; }
    CmIDLink* getLast() const { return m_tail; }
    bool isMember(const CmIDLink* link) const { return link && link->m_list == this; }

private:
    friend class CmIDLink;

    // A link being destroyed while in the list leaves it without a release.
    void forget(CmIDLink* link);
    bool canInsert(const CmIDLink* link) const { return link && !link->m_list; }
    CmIDLink* linkOf(const CmIterator& iterator) const; // null unless a current link of this list
    void linkBetween(CmIDLink* link, CmIDLink* before, CmIDLink* after);
    void unlink(CmIDLink* link);
    void adoptLinks(); // marks every link as this list's
    bool spliceFrom(CmIDLinkedList& other, bool atEnd);

    CmIDLink* m_head = nullptr;
    CmIDLink* m_tail = nullptr;
};

// Walks a CmIDLinkedList; current answers the link itself.
class CmIDLinkedListIterator : public CmIterator {
public:
    explicit CmIDLinkedListIterator(const CmIDLinkedList& list);

    bool isDone() const override { return m_link == nullptr; }
    CmObject* next() override;
    CmObject* previous() override;
    CmObject* current() const override { return m_link; }
    void first() override;
    void last() override;

    CmIDLink* currentLink() const { return m_link; }

private:
    friend class CmIDLinkedList;

    CmIDLink* m_link;
};
