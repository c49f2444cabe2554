#pragma once

#include "foundation/object/cmobject.h"

class CmContainer;

// Walks the elements of one CmContainer. An iterator takes no references and is not told of changes:
// while it walks, the container may change only through the container's removeAtIterator with this
// very iterator (which then stands on the element after the one removed).
// Made by the container's newIterator (the caller owns it) or directly on the stack.
class CmIterator {
public:
    explicit CmIterator(const CmContainer* container) : m_container(container) {}
    virtual ~CmIterator() = default;

    virtual bool isDone() const = 0;
    // The current element, then one step forward; null when done.
    virtual CmObject* next() = 0;
    // The current element, then one step back; null when done.
    virtual CmObject* previous() = 0;
    virtual CmObject* current() const = 0;
    virtual void first() = 0;
    virtual void last() = 0;

    const CmContainer* container() const { return m_container; }

protected:
    const CmContainer* m_container;
};
