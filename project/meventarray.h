#pragma once

#include <cstdint>

#include "foundation/object/cmidlinkedlist.h"
#include "foundation/object/cmorderedarray.h"

class MEvent;

// The events of an array node, ordered by start; events with equal starts stay in the order they
// were added. Beside the array it chains the same events in the same order through their own links,
// so the content can also be walked as a list.
// Plain pointers while its node lives; the node makes it owning when it goes. One thread at a time,
// under the node's lock.
class MEventArray : public CmOrderedArray {
    CM_DECLARE_CLASS(MEventArray, CmOrderedArray)
public:
    explicit MEventArray(int32_t slots = 0, int32_t growStep = 10);
    // Deep copies: every event of the source is cloned and added.
    MEventArray(const MEventArray& other);
    MEventArray& operator=(const MEventArray& other);
    ~MEventArray() override;

    // Sorted insert after every event with the same start. Null, events of other classes, events
    // already in a list, and a full array that cannot grow are refused.
    bool add(CmObject* object) override;
    // Appends without sorting (stored order is kept when a node is read).
    bool append(MEvent* event);
    bool removeAt(int32_t index) override;
    bool remove(CmObject* object) override;
    bool removeAtIterator(CmIterator& iterator) override;
    void removeAll() override;
    bool contains(const CmObject* object) const override { return CmArray::contains(object); }

    MEvent* eventAt(int32_t index) const;
    const CmIDLinkedList& links() const { return m_links; }

private:
    // The position after every event that does not start later.
    int32_t positionAfter(double start) const;

    CmIDLinkedList m_links; // plain; the same events in the same order
};
