#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "foundation/object/cmtcontainer.h"

template <class T>
class CmTArrayIterator;

// A typed array of values. When every slot is used, an insertion grows the capacity by the growth
// step; with step 0 the array has a fixed size and such an insertion fails. It never shrinks by
// itself. One thread at a time.
template <class T>
class CmTArray : public CmTContainer<T> {
public:
    // Negative values count as 0.
    explicit CmTArray(int32_t capacity = 0, int32_t growStep = 10)
        : m_growStep(growStep > 0 ? growStep : 0)
    {
        (void)setCapacity(capacity > 0 ? capacity : 0);
    }
    CmTArray(const CmTArray& other)
        : CmTContainer<T>(other), m_items(other.m_items), m_capacity(other.m_capacity),
          m_growStep(other.m_growStep)
    {
        m_items.reserve(static_cast<size_t>(m_capacity));
    }
    CmTArray& operator=(const CmTArray& other)
    {
        if (this != &other) {
            m_items = other.m_items;
            m_capacity = other.m_capacity;
            m_growStep = other.m_growStep;
            m_items.reserve(static_cast<size_t>(m_capacity));
        }
        return *this;
    }

    std::unique_ptr<CmTContainer<T>> newEmpty() const override
    {
        return std::make_unique<CmTArray<T>>(0, m_growStep);
    }
    int32_t capacity() const override { return m_capacity; }
    int32_t count() const override { return static_cast<int32_t>(m_items.size()); }
    int32_t growStep() const { return m_growStep; }

    bool add(const T& element) override { return insertAt(count(), element); }
    // Index 0..count; later elements move up.
    bool insertAt(int32_t index, const T& element)
    {
        if (index < 0 || index > count() || !makeRoom())
            return false;
        m_items.insert(m_items.begin() + index, element);
        return true;
    }
    bool setAt(int32_t index, const T& element)
    {
        if (!inRange(index))
            return false;
        m_items[static_cast<size_t>(index)] = element;
        return true;
    }
    // n above 0: room for n elements, those from index n on are dropped; 0: empty and no storage.
    bool setCapacity(int32_t n)
    {
        if (n < 0)
            return false;
        if (n < count())
            m_items.resize(static_cast<size_t>(n));
        if (n == 0)
            m_items.shrink_to_fit();
        else
            m_items.reserve(static_cast<size_t>(n));
        m_capacity = n;
        return true;
    }

    bool removeAtIterator(CmTIterator<T>& iterator) override;
    bool remove(const T& element) override { return removeAt(indexOf(element)); }
    bool removeAt(int32_t index) override
    {
        if (!inRange(index))
            return false;
        m_items.erase(m_items.begin() + index);
        return true;
    }
    void removeAll() override { m_items.clear(); }

    const T& at(int32_t index) const override
    {
        return inRange(index) ? m_items[static_cast<size_t>(index)] : this->nullElement();
    }
    const T& find(const T& element) const override { return at(indexOf(element)); }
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

private:
    bool inRange(int32_t index) const { return index >= 0 && index < count(); }
    bool makeRoom()
    {
        if (count() < m_capacity)
            return true;
        if (m_growStep == 0 || m_capacity > std::numeric_limits<int32_t>::max() - m_growStep)
            return false;
        return setCapacity(m_capacity + m_growStep);
    }

    std::vector<T> m_items;
    int32_t m_capacity = 0;
    int32_t m_growStep = 10;
};

// Walks a CmTArray by index, from 0.
template <class T>
class CmTArrayIterator : public CmTIndexIterator<T, CmTArray<T>> {
public:
    using CmTIndexIterator<T, CmTArray<T>>::CmTIndexIterator;
};

template <class T>
bool CmTArray<T>::removeAtIterator(CmTIterator<T>& iterator)
{
    if (iterator.container() != this)
        return false;
    // The index then names the element that moved down into the freed place.
    return removeAt(static_cast<CmTArrayIterator<T>&>(iterator).index());
}
