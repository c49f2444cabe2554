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

// An array that keeps its elements in ascending order: add inserts at the sorted position.
class CmOrderedArray : public CmArray {
    CM_DECLARE_CLASS(CmOrderedArray, CmArray)
public:
    explicit CmOrderedArray(int32_t slots = 0, int32_t growStep = 10) : CmArray(slots, growStep) {}
    CmOrderedArray(const CmOrderedArray& other) : CmArray(other) {}
    CmOrderedArray& operator=(const CmOrderedArray& other)
    {
        CmArray::operator=(other);
        return *this;
    }

    bool add(CmObject* object) override { return addSorted(object); }

    int32_t insertPositionSorted(const CmObject* object, int32_t low = 0, int32_t high = -1) const
    {
        return ::insertPositionSorted(*this, object, low, high);
    }
    bool addSorted(CmObject* object) { return ::addSorted(*this, object); }
    bool addAllSorted(const CmContainer& sorted) { return ::addAllSorted(*this, sorted); }
};
