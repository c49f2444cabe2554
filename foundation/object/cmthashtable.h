#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "foundation/object/cmtcontainer.h"

template <class T>
class CmTHashTableIterator;

// A typed hash table of values with a fixed number of buckets. The owner sets the hash function,
// which maps an element and the bucket count to a bucket; without one, T's std::hash is used where T
// has one, otherwise every element goes to bucket 0. Equality is T's operator==; duplicates are
// kept. Iteration runs bucket by bucket, each in the order of insertion. One thread at a time.
template <class T>
class CmTHashTable : public CmTContainer<T> {
public:
    using HashFunction = int32_t (*)(const T& element, int32_t bucketCount);

    // A count below 1 counts as 1.
    explicit CmTHashTable(int32_t bucketCount = 10)
        : m_buckets(static_cast<size_t>(bucketCount > 0 ? bucketCount : 1))
    {
    }
    CmTHashTable(const CmTHashTable& other) = default;
    CmTHashTable& operator=(const CmTHashTable& other) = default;

    void setHashFunction(HashFunction function) { m_hash = function; }
    HashFunction hashFunction() const { return m_hash; }
    int32_t bucketCount() const { return static_cast<int32_t>(m_buckets.size()); }

    std::unique_ptr<CmTContainer<T>> newEmpty() const override
    {
        auto table = std::make_unique<CmTHashTable<T>>(bucketCount());
        table->m_hash = m_hash;
        return table;
    }
    int32_t capacity() const override { return bucketCount(); }
    int32_t count() const override { return m_count; }

    bool add(const T& element) override
    {
        bucketOf(element).push_back(element);
        ++m_count;
        return true;
    }
    bool removeAtIterator(CmTIterator<T>& iterator) override;
    bool remove(const T& element) override
    {
        auto& bucket = bucketOf(element);
        for (auto it = bucket.begin(); it != bucket.end(); ++it)
            if (*it == element) {
                bucket.erase(it);
                --m_count;
                return true;
            }
        return false;
    }
    // The index counts in iteration order.
    bool removeAt(int32_t index) override
    {
        size_t bucket = 0;
        size_t position = 0;
        if (!locate(index, bucket, position))
            return false;
        m_buckets[bucket].erase(m_buckets[bucket].begin() + static_cast<std::ptrdiff_t>(position));
        --m_count;
        return true;
    }
    void removeAll() override
    {
        for (auto& bucket : m_buckets)
            bucket.clear();
        m_count = 0;
    }

    const T& at(int32_t index) const override
    {
        size_t bucket = 0;
        size_t position = 0;
        return locate(index, bucket, position) ? m_buckets[bucket][position] : this->nullElement();
    }
    const T& find(const T& element) const override
    {
        for (const T& item : bucketOf(element))
            if (item == element)
                return item;
        return this->nullElement();
    }
    bool contains(const T& element) const override { return &find(element) != &this->nullElement(); }
    int32_t countEqual(const T& element) const override
    {
        int32_t n = 0;
        for (const T& item : bucketOf(element))
            n += item == element ? 1 : 0;
        return n;
    }
    std::unique_ptr<CmTIterator<T>> newIterator() const override
    {
        return std::make_unique<CmTHashTableIterator<T>>(*this);
    }

private:
    friend class CmTHashTableIterator<T>;

    size_t bucketIndex(const T& element) const
    {
        const auto n = static_cast<int32_t>(m_buckets.size());
        int64_t index = 0;
        if (m_hash)
            index = m_hash(element, n);
        else if constexpr (requires { std::hash<T>{}(element); })
            index = static_cast<int64_t>(std::hash<T>{}(element) % static_cast<size_t>(n));
        // A hash function answering outside 0..n - 1 must not reach past the buckets.
        index %= n;
        return static_cast<size_t>(index < 0 ? index + n : index);
    }
    std::vector<T>& bucketOf(const T& element) { return m_buckets[bucketIndex(element)]; }
    const std::vector<T>& bucketOf(const T& element) const { return m_buckets[bucketIndex(element)]; }
    bool locate(int32_t index, size_t& bucket, size_t& position) const
    {
        if (index < 0 || index >= m_count)
            return false;
        auto rest = static_cast<size_t>(index);
        for (bucket = 0; bucket < m_buckets.size(); ++bucket) {
            if (rest < m_buckets[bucket].size()) {
                position = rest;
                return true;
            }
            rest -= m_buckets[bucket].size();
        }
        return false;
    }

    std::vector<std::vector<T>> m_buckets;
    HashFunction m_hash = nullptr;
    int32_t m_count = 0;
};

// Walks a CmTHashTable bucket by bucket.
template <class T>
class CmTHashTableIterator : public CmTIterator<T> {
public:
    explicit CmTHashTableIterator(const CmTHashTable<T>& table) : CmTIterator<T>(&table) { first(); }

    bool isDone() const override { return m_bucket < 0; }
    const T& next() override
    {
        if (isDone())
            return this->m_container->nullElement();
        const T& element = buckets()[static_cast<size_t>(m_bucket)][m_position];
        if (m_position + 1 < buckets()[static_cast<size_t>(m_bucket)].size())
            ++m_position;
        else
            seekForward(m_bucket + 1);
        return element;
    }
    const T& previous() override
    {
        if (isDone())
            return this->m_container->nullElement();
        const T& element = buckets()[static_cast<size_t>(m_bucket)][m_position];
        if (m_position > 0)
            --m_position;
        else
            seekBackward(m_bucket - 1);
        return element;
    }
    const T& current() const override
    {
        return isDone() ? this->m_container->nullElement() : buckets()[static_cast<size_t>(m_bucket)][m_position];
    }
    void first() override { seekForward(0); }
    void last() override { seekBackward(static_cast<int32_t>(buckets().size()) - 1); }

private:
    friend class CmTHashTable<T>;

    const std::vector<std::vector<T>>& buckets() const
    {
        return static_cast<const CmTHashTable<T>*>(this->m_container)->m_buckets;
    }
    void seekForward(int32_t bucket)
    {
        const auto n = static_cast<int32_t>(buckets().size());
        for (; bucket < n; ++bucket)
            if (!buckets()[static_cast<size_t>(bucket)].empty()) {
                m_bucket = bucket;
                m_position = 0;
                return;
            }
        m_bucket = -1;
    }
    void seekBackward(int32_t bucket)
    {
        for (; bucket >= 0; --bucket)
            if (!buckets()[static_cast<size_t>(bucket)].empty()) {
                m_bucket = bucket;
                m_position = buckets()[static_cast<size_t>(bucket)].size() - 1;
                return;
            }
        m_bucket = -1;
    }

    int32_t m_bucket = -1;
    size_t m_position = 0;
};

template <class T>
bool CmTHashTable<T>::removeAtIterator(CmTIterator<T>& iterator)
{
    if (iterator.container() != this || iterator.isDone())
        return false;
    auto& walker = static_cast<CmTHashTableIterator<T>&>(iterator);
    auto& bucket = m_buckets[static_cast<size_t>(walker.m_bucket)];
    bucket.erase(bucket.begin() + static_cast<std::ptrdiff_t>(walker.m_position));
    --m_count;
    // The iterator then stands on the element after the one removed.
    if (walker.m_position >= bucket.size())
        walker.seekForward(walker.m_bucket + 1);
    return true;
}
