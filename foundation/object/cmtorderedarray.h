#pragma once

#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>
#include <vector>

#include "foundation/object/cmtcontainer.h"

template <class T>
class CmTOrderedArrayIterator;

// A typed array of plain records kept in ascending order of a 32-bit key, the record's first word,
// compared as an unsigned number; records with equal keys stay in the order they were added.
// Searches are binary. Equality here means equal keys. When every slot is used, an insertion grows
// the capacity by the growth step; with step 0 it fails. One thread at a time.
template <class T>
class CmTOrderedArray : public CmTContainer<T> {
    static_assert(std::is_trivially_copyable_v<T> && sizeof(T) >= sizeof(uint32_t),
                  "records start with their 32-bit key");

public:
    static uint32_t keyOf(const T& record)
    {
        uint32_t key;
        std::memcpy(&key, &record, sizeof key);
        return key;
    }

    // Negative values count as 0.
    explicit CmTOrderedArray(int32_t capacity = 0, int32_t growStep = 10)
        : m_growStep(growStep > 0 ? growStep : 0)
    {
        (void)setCapacity(capacity > 0 ? capacity : 0);
    }
    CmTOrderedArray(const CmTOrderedArray& other)
        : CmTContainer<T>(other), m_items(other.m_items), m_capacity(other.m_capacity),
          m_growStep(other.m_growStep)
    {
        m_items.reserve(static_cast<size_t>(m_capacity));
    }
    CmTOrderedArray& operator=(const CmTOrderedArray& other)
    {
        if (this != &other) {
            m_items = other.m_items;
            m_capacity = other.m_capacity;
            m_growStep = other.m_growStep;
            m_items.reserve(static_cast<size_t>(m_capacity));
        }
        return *this;
    }

    std::unique_ptr<CmTContainer<T>> newEmpty() const override { return std::make_unique<CmTOrderedArray<T>>(0, 10); }
    int32_t capacity() const override { return m_capacity; }
    int32_t count() const override { return static_cast<int32_t>(m_items.size()); }
    int32_t growStep() const { return m_growStep; }

    // Inserts at insertPosition, after the records with the same key.
    bool add(const T& record) override
    {
        if (!makeRoom())
            return false;
        m_items.insert(m_items.begin() + insertPosition(record), record);
        return true;
    }
    // n above 0: room for n records, those from index n on are dropped; 0: empty and no storage.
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
    // The first record with the same key.
    bool remove(const T& record) override { return removeAt(indexOf(record)); }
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
    // The first record with the same key, or the null element.
    const T& find(const T& record) const override { return at(indexOf(record)); }
    bool contains(const T& record) const override { return indexOf(record) >= 0; }
    int32_t countEqual(const T& record) const override
    {
        const int32_t first = indexOf(record);
        if (first < 0)
            return 0;
        const uint32_t key = keyOf(record);
        int32_t end = first + 1;
        while (end < count() && keyOf(m_items[static_cast<size_t>(end)]) == key)
            ++end;
        return end - first;
    }
    // The index of the first record with the same key, -1 when none.
    int32_t indexOf(const T& record) const
    {
        const uint32_t key = keyOf(record);
        int32_t low = 0;
        int32_t high = count() - 1;
        while (low <= high) {
            const int32_t mid = low + (high - low) / 2;
            const uint32_t midKey = keyOf(m_items[static_cast<size_t>(mid)]);
            if (midKey < key)
                low = mid + 1;
            else if (midKey > key)
                high = mid - 1;
            else {
                int32_t first = mid;
                while (first > 0 && keyOf(m_items[static_cast<size_t>(first - 1)]) == key)
                    --first;
                return first;
            }
        }
        return -1;
    }
    // Where a record with this key goes: after every record whose key is not greater.
    int32_t insertPosition(const T& record) const
    {
        const uint32_t key = keyOf(record);
        const int32_t n = count();
        if (n == 0 || key < keyOf(m_items[0]))
            return 0;
        if (key >= keyOf(m_items[static_cast<size_t>(n - 1)]))
            return n;
        int32_t low = 0;
        int32_t high = n - 1;
        int32_t mid = 0;
        while (low <= high) {
            mid = low + (high - low) / 2;
            const uint32_t midKey = keyOf(m_items[static_cast<size_t>(mid)]);
            if (midKey < key)
                low = mid + 1;
            else if (midKey > key)
                high = mid - 1;
            else
                break;
        }
        while (mid < n && keyOf(m_items[static_cast<size_t>(mid)]) <= key)
            ++mid;
        return mid;
    }
    std::unique_ptr<CmTIterator<T>> newIterator() const override
    {
        return std::make_unique<CmTOrderedArrayIterator<T>>(*this);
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

// Walks a CmTOrderedArray by index, from 0.
template <class T>
class CmTOrderedArrayIterator : public CmTIndexIterator<T, CmTOrderedArray<T>> {
public:
    using CmTIndexIterator<T, CmTOrderedArray<T>>::CmTIndexIterator;
};

template <class T>
bool CmTOrderedArray<T>::removeAtIterator(CmTIterator<T>& iterator)
{
    if (iterator.container() != this)
        return false;
    // The index then names the record that moved down into the freed place.
    return removeAt(static_cast<CmTOrderedArrayIterator<T>&>(iterator).index());
}
