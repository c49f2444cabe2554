#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>

#include "foundation/object/cmtarraybase.h"

template <class T>
class CmTOrderedArrayIterator;

// A typed array of plain records kept in ascending order of a 32-bit key, the record's first word,
// compared as an unsigned number; records with equal keys stay in the order they were added.
// Searches are binary. Equality here means equal keys. When every slot is used, an insertion grows
// the capacity by the growth step; with step 0 it fails. One thread at a time.
template <class T>
class CmTOrderedArray : public CmTArrayBase<T> {
    static_assert(std::is_trivially_copyable_v<T> && sizeof(T) >= sizeof(uint32_t),
                  "records start with their 32-bit key");
    using CmTArrayBase<T>::m_items;

public:
    static uint32_t keyOf(const T& record)
    {
        uint32_t key;
        std::memcpy(&key, &record, sizeof key);
        return key;
    }

    // Negative values count as 0.
    explicit CmTOrderedArray(int32_t capacity = 0, int32_t growStep = 10)
        : CmTArrayBase<T>(capacity, growStep)
    {
    }

    std::unique_ptr<CmTContainer<T>> newEmpty() const override
    {
        return std::make_unique<CmTOrderedArray<T>>(0, 10);
    }

    // Inserts at insertPosition, after the records with the same key.
    bool add(const T& record) override
    {
        if (!this->makeRoom())
            return false;
        m_items.insert(m_items.begin() + insertPosition(record), record);
        return true;
    }

    // The first record with the same key.
    bool remove(const T& record) override { return this->removeAt(indexOf(record)); }

    // The first record with the same key, or the null element.
    const T& find(const T& record) const override { return this->at(indexOf(record)); }
    bool contains(const T& record) const override { return indexOf(record) >= 0; }
    int32_t countEqual(const T& record) const override
    {
        const auto range = std::equal_range(m_items.begin(), m_items.end(), keyOf(record), KeyOrder{});
        return static_cast<int32_t>(range.second - range.first);
    }
    // The index of the first record with the same key, -1 when none.
    int32_t indexOf(const T& record) const
    {
        const uint32_t key = keyOf(record);
        const auto first = std::lower_bound(m_items.begin(), m_items.end(), key, KeyOrder{});
        if (first == m_items.end() || keyOf(*first) != key)
            return -1;
        return static_cast<int32_t>(first - m_items.begin());
    }
    // Where a record with this key goes: after every record whose key is not greater.
    int32_t insertPosition(const T& record) const
    {
        const auto end = std::upper_bound(m_items.begin(), m_items.end(), keyOf(record), KeyOrder{});
        return static_cast<int32_t>(end - m_items.begin());
    }
    std::unique_ptr<CmTIterator<T>> newIterator() const override
    {
        return std::make_unique<CmTOrderedArrayIterator<T>>(*this);
    }

private:
    struct KeyOrder {
        bool operator()(const T& record, uint32_t key) const { return keyOf(record) < key; }
        bool operator()(uint32_t key, const T& record) const { return key < keyOf(record); }
    };
};

// Walks a CmTOrderedArray by index, from 0.
template <class T>
class CmTOrderedArrayIterator : public CmTIndexIterator<T, CmTArrayBase<T>> {
public:
    explicit CmTOrderedArrayIterator(const CmTOrderedArray<T>& array)
        : CmTIndexIterator<T, CmTArrayBase<T>>(array)
    {
    }
};
