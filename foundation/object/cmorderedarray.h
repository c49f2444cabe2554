#pragma once

#include <cstdint>

#include "foundation/object/cmarray.h"

// Sorted operations on any CmArray kept in ascending order of its elements' compare (negative: the
// new object goes before the element). The array stays ordered only while every insertion goes
// through them.

// Where the object belongs, searching positions low..high (high 0 or less, or not below the count,
// means the last position): -1 for null, 0 for an empty array; an object equal to the first
// element goes before it, one equal to later elements after them.
int32_t insertPositionSorted(const CmArray& array, const CmObject* object, int32_t low = 0, int32_t high = -1);
// Inserts at its sorted position (per mode, like insertAt).
bool addSorted(CmArray& array, CmObject* object);
// Merges a container already in ascending order, moving each present element at most once. The
// elements are stored as they are: mode 2 adds a reference, mode 1 takes over the caller's. False,
// and nothing changed, when the array owns its elements (mode 1) and is handed itself, or cannot grow.
bool addAllSorted(CmArray& array, const CmContainer& sorted);

// An array that keeps its elements in ascending order of their compare. add puts an element after
// every element that does not compare greater than it, so elements that compare equal stay in the
// order they were added. The sorted member functions follow the free functions above (an element
// equal to the first goes in front) and serve callers that want that rule.
// insertAt and setAt of the base class bypass the ordering; callers of an ordered array don't use them.
class CmOrderedArray : public CmArray {
    CM_DECLARE_CLASS(CmOrderedArray, CmArray)
public:
    explicit CmOrderedArray(int32_t slots = 0, int32_t growStep = 10) : CmArray(slots, growStep) {}
    // Already in order: the elements are copied as they stand.
    CmOrderedArray(const CmOrderedArray& other) : CmArray(other) {}
    // Slots for the other's elements, growth step 0, then its elements in sorted order.
    explicit CmOrderedArray(const CmContainer& other);
    CmOrderedArray& operator=(const CmOrderedArray& other)
    {
        CmArray::operator=(other);
        return *this;
    }

    // Null is refused, and so is an element a full array cannot grow for.
    bool add(CmObject* object) override;
    // The first element that compares equal to the object (more than two elements: binary search
    // by each element's compare), or the first that isEqual to it (one or two elements); -1 when none.
    int32_t findIndex(const CmObject* object) const;
    CmObject* findEqual(const CmObject* object) const override;
    // Removes the first element from findIndex on that isEqual to the object (removeIdentical: that
    // is the object itself); false when there is none.
    bool remove(CmObject* object) override;
    bool removeIdentical(const CmObject* object);
    // Removes the iterator's current element; false for an iterator of another container or one
    // that is done.
    bool removeAtIterator(CmIterator& iterator) override;
    // The position of the iterator's current element in this array, -1 when absent or done.
    int32_t indexOfIteratorElement(const CmIterator& iterator) const;

    int32_t insertPositionSorted(const CmObject* object, int32_t low = 0, int32_t high = -1) const
    {
        return ::insertPositionSorted(*this, object, low, high);
    }
    bool addSorted(CmObject* object) { return ::addSorted(*this, object); }
    bool addAllSorted(const CmContainer& sorted) { return ::addAllSorted(*this, sorted); }

private:
    // Past every element that does not compare greater than the object.
    int32_t insertPositionAfterEquals(const CmObject* object) const;
};
