#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "foundation/object/cmtcontainer.h"
#include "foundation/object/cmtiterator.h"

// Storage shared by the typed arrays: elements in a vector whose capacity is kept by the array
// itself. When every slot is used, an insertion grows the capacity by the growth step; with step 0
// such an insertion fails. It never shrinks by itself. How elements are placed and found is left to
// the derived array.
template <class T>
class CmTArrayBase : public CmTContainer<T> {
public:
    int32_t capacity() const override { return m_capacity; }
    int32_t count() const override { return static_cast<int32_t>(m_items.size()); }
    int32_t growStep() const { return m_growStep; }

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

    bool removeAtIterator(CmTIterator<T>& iterator) override
    {
        if (iterator.container() != this)
            return false;
        // Every iterator of an array walks by index; the index then names the element that moved
        // down into the freed place.
        return removeAt(static_cast<CmTIndexIterator<T, CmTArrayBase<T>>&>(iterator).index());
    }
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

protected:
    // Negative values count as 0.
    CmTArrayBase(int32_t capacity, int32_t growStep) : m_growStep(growStep > 0 ? growStep : 0)
    {
        (void)setCapacity(capacity > 0 ? capacity : 0);
    }
    CmTArrayBase(const CmTArrayBase& other)
        : CmTContainer<T>(other), m_items(other.m_items), m_capacity(other.m_capacity),
          m_growStep(other.m_growStep)
    {
        m_items.reserve(static_cast<size_t>(m_capacity));
    }
    CmTArrayBase& operator=(const CmTArrayBase& other)
    {
        if (this != &other) {
            m_items = other.m_items;
            m_capacity = other.m_capacity;
            m_growStep = other.m_growStep;
            m_items.reserve(static_cast<size_t>(m_capacity));
        }
        return *this;
    }

    bool inRange(int32_t index) const { return index >= 0 && index < count(); }
    // True when one more element fits, growing the capacity by the step if need be.
    bool makeRoom()
    {
        if (count() < m_capacity)
            return true;
        if (m_growStep == 0 || m_capacity > std::numeric_limits<int32_t>::max() - m_growStep)
            return false;
        return setCapacity(m_capacity + m_growStep);
    }

    std::vector<T> m_items;

private:
    int32_t m_capacity = 0;
    int32_t m_growStep = 10;
};
