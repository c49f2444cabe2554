#pragma once

#include <cstdint>
#include <memory>

#include "foundation/object/cmcontainer.h"

// An array of object pointers in a block of slots. When every slot is used, an insertion grows the
// block by the growth step; with step 0 the array has a fixed size and such an insertion fails. The
// array never shrinks by itself. capacity() is the slot count, count() the element count.
// indexOf and contains are by identity; the ...Equal searches ask each element
// (element->isEqual(object)). One thread at a time.
class CmArray : public CmContainer {
    CM_DECLARE_CLASS(CmArray, CmContainer)
public:
    // The largest growth step a stored array may bring; larger ones are refused when read.
    static constexpr int32_t kMaxStoredGrowStep = 65536;

    // Negative values count as 0.
    explicit CmArray(int32_t slots = 0, int32_t growStep = 10);
    // Same growth step and slot count, then copyFrom.
    CmArray(const CmArray& other);
    // Slots for the other's elements, growth step 0, then copyFrom.
    explicit CmArray(const CmContainer& other);
    CmArray& operator=(const CmArray& other);
    ~CmArray() override;

    int32_t count() const override { return m_count; }
    bool isEmpty() const override { return m_count == 0; }
    int32_t growStep() const { return m_growStep; }
    void setGrowStep(int32_t step) { m_growStep = step > 0 ? step : 0; }

    bool add(CmObject* object) override;
    // Index 0..count; later elements move up.
    bool insertAt(int32_t index, CmObject* object);
    // Index 0..count - 1: releases the old element and stores the object in its place.
    bool setAt(int32_t index, CmObject* object);
    // n > 0: a block of n slots; elements from index n on are released. n = 0: removeAll and no
    // block. False for a negative n.
    bool setCapacity(int32_t slots);

    bool removeAt(int32_t index) override;
    bool remove(CmObject* object) override;
    bool removeAtIterator(CmIterator& iterator) override;
    // Releases every element; the block stays.
    void removeAll() override;

    CmObject* at(int32_t index) const override;
    int32_t indexOf(const CmObject* object) const override;
    bool contains(const CmObject* object) const override;
    int32_t indexOfEqual(const CmObject* object) const;
    CmObject* findEqual(const CmObject* object) const override;
    bool containsEqual(const CmObject* object) const override;
    int32_t countEqual(const CmObject* object) const override;
    // The position of the iterator's current element, -1 when none.
    int32_t indexOfIterator(const CmIterator& iterator) const;
    // Exchanges two positions; false when either is outside 0..count - 1.
    bool swap(int32_t i, int32_t j);
    // Ascending by compare (a before b when a->compare(b) < 0); equal elements keep their order.
    void sort();
    [[nodiscard]] std::unique_ptr<CmIterator> newIterator() const override;

    // The 32-bit growth step, then the container's form.
    bool writeObject(FObjectArchiveBase& archive) override;
    bool readObject(FObjectArchiveBase& archive) override;

private:
    bool makeRoom(); // grows by the step when every slot is used

    std::unique_ptr<CmObject*[]> m_slots; // m_size slots
    int32_t m_growStep = 10;
    int32_t m_count = 0;
};

// Walks a CmArray by index, from 0.
class CmArrayIterator : public CmIterator {
public:
    explicit CmArrayIterator(const CmArray& array);

    bool isDone() const override;
    CmObject* next() override;
    CmObject* previous() override;
    CmObject* current() const override;
    void first() override { m_index = 0; }
    void last() override;

    int32_t index() const { return m_index; }

private:
    friend class CmArray;

    const CmArray& array() const;

    int32_t m_index = 0;
};
