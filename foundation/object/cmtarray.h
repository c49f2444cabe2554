#pragma once

#include <cstdint>
#include <memory>

#include "foundation/object/cmtarraybase.h"

template <class T>
class CmTArrayIterator;

// A typed array of values. When every slot is used, an insertion grows the capacity by the growth
// step; with step 0 the array has a fixed size and such an insertion fails. It never shrinks by
// itself. One thread at a time.
template <class T>
class CmTArray : public CmTArrayBase<T> {
    using CmTArrayBase<T>::m_items;

public:
    // Negative values count as 0.
    explicit CmTArray(int32_t capacity = 0, int32_t growStep = 10) : CmTArrayBase<T>(capacity, growStep) {}

    std::unique_ptr<CmTContainer<T>> newEmpty() const override
    {
        return std::make_unique<CmTArray<T>>(0, this->growStep());
    }

    bool add(const T& element) override { return insertAt(this->count(), element); }
    // Index 0..count; later elements move up.
    bool insertAt(int32_t index, const T& element)
    {
        if (index < 0 || index > this->count() || !this->makeRoom())
            return false;
        m_items.insert(m_items.begin() + index, element);
        return true;
    }
    bool setAt(int32_t index, const T& element)
    {
        if (!this->inRange(index))
            return false;
        m_items[static_cast<size_t>(index)] = element;
        return true;
    }

    bool remove(const T& element) override { return this->removeAt(indexOf(element)); }

    const T& find(const T& element) const override { return this->at(indexOf(element)); }
    bool contains(const T& element) const override { return indexOf(element) >= 0; }
    int32_t countEqual(const T& element) const override
    {
        int32_t n = 0;
        for (const T& item : m_items)
            n += item == element ? 1 : 0;
        return n;
    }
    // The position of the first equal element, -1 when none.
    int32_t indexOf(const T& element) const
    {
        for (size_t i = 0; i < m_items.size(); ++i)
            if (m_items[i] == element)
                return static_cast<int32_t>(i);
        return -1;
    }
    std::unique_ptr<CmTIterator<T>> newIterator() const override
    {
        return std::make_unique<CmTArrayIterator<T>>(*this);
    }
};

// Walks a CmTArray by index, from 0.
template <class T>
class CmTArrayIterator : public CmTIndexIterator<T, CmTArrayBase<T>> {
public:
    explicit CmTArrayIterator(const CmTArray<T>& array) : CmTIndexIterator<T, CmTArrayBase<T>>(array) {}
};
