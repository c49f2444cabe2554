#pragma once

#include "foundation/object/cmtlinkedlist.h"

// A typed last-in, first-out stack on a linked list; the top is the list's head.
// One thread at a time.
template <class T>
class CmTStack : public CmTLinkedList<T> {
public:
    std::unique_ptr<CmTContainer<T>> newEmpty() const override { return std::make_unique<CmTStack<T>>(); }

    void push(const T& element) { this->prepend(element); }
    // Takes the top into `taken` when given; false when empty.
    bool pop(T* taken = nullptr) { return this->removeFirst(taken); }
    // The top, or the null element when empty.
    const T& top() const { return this->first(); }
};
