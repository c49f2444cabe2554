#pragma once

#include "foundation/object/cmlinkedlist.h"

// A last-in-first-out stack on a linked list: the top is the head. Elements follow the list's
// ownership mode; pop and removeBottom hand the element to the caller without releasing it.
// One thread at a time.
class CmStack : public CmLinkedList {
    CM_DECLARE_CLASS(CmStack, CmLinkedList)
public:
    CmStack() = default;
    CmStack(const CmStack& other) : CmLinkedList(other) {}
    explicit CmStack(const CmContainer& other) : CmLinkedList(other) {}
    CmStack& operator=(const CmStack& other)
    {
        CmLinkedList::operator=(other);
        return *this;
    }
    ~CmStack() override = default;

    bool push(CmObject* object) { return prepend(object); }
    // The newest entry, unlinked; null when empty.
    [[nodiscard]] CmObject* pop() { return removeFirst(); }
    CmObject* top() const { return first(); }
    // The oldest entry, unlinked; null when empty.
    [[nodiscard]] CmObject* removeBottom() { return removeLast(); }
};
