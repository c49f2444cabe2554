#pragma once

#include "foundation/object/cmlinkedlist.h"

// The first-in, first-out list of objects: in at the tail, out at the head. One thread at a time
// (users that share one guard it themselves).
class CmQueue : public CmLinkedList {
    CM_DECLARE_CLASS(CmQueue, CmLinkedList)
public:
    CmQueue() = default;
    CmQueue(const CmQueue& other) = default;
    explicit CmQueue(const CmContainer& other) : CmLinkedList(other) {}
    CmQueue& operator=(const CmQueue& other) = default;

    // Appends (a reference is added in mode 2).
    bool enqueue(CmObject* element) { return append(element); }
    // Takes the head out and hands it, unreleased, to the caller; null when empty.
    [[nodiscard]] CmObject* dequeue() { return removeFirst(); }
    CmObject* peek() const { return first(); }
};
