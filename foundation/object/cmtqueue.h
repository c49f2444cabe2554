#pragma once

#include "foundation/object/cmtlinkedlist.h"

// A typed first-in, first-out queue on a linked list: in at the tail, out at the head.
// One thread at a time.
template <class T>
class CmTQueue : public CmTLinkedList<T> {
public:
    std::unique_ptr<CmTContainer<T>> newEmpty() const override { return std::make_unique<CmTQueue<T>>(); }

    void enqueue(const T& element) { this->append(element); }
    // Takes the oldest element into `taken` when given; false when empty.
    bool dequeue(T* taken = nullptr) { return this->removeFirst(taken); }
    // The oldest element, or the null element when empty.
    const T& front() const { return this->first(); }
};
