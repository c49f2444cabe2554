#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/object/cmcontainer.h"

// A hash table of objects: each object lives in bucket object->hashCode(bucket count), so any class
// can be hashed (by address, text, key). Within a bucket, equality asks the stored element
// (element->isEqual(object)). Duplicates are kept. The bucket count is the caller's choice and
// changes only through setBucketCount; the table never re-hashes by itself.
// capacity() is the bucket count, count() the element count. Iteration runs bucket by bucket, each
// in the order of insertion. One thread at a time.
class CmHashTable : public CmContainer {
    CM_DECLARE_CLASS(CmHashTable, CmContainer)
public:
    // A count below 1 counts as 1.
    explicit CmHashTable(int32_t bucketCount = 10);
    // As many buckets as the other, then copyFrom.
    CmHashTable(const CmHashTable& other);
    // As many buckets as the other has elements (at least 1), then copyFrom.
    explicit CmHashTable(const CmContainer& other);
    CmHashTable& operator=(const CmHashTable& other);
    ~CmHashTable() override;

    int32_t count() const override { return m_count; }
    bool isEmpty() const override { return m_count == 0; }
    int32_t bucketCount() const { return m_size; }
    // Moves every element, in iteration order, into a new block of n buckets (n below 1 counts as 1).
    bool setBucketCount(int32_t n);

    bool add(CmObject* object) override;
    // Removes the first element of the object's bucket that is equal to it.
    bool remove(CmObject* object) override;
    bool removeAtIterator(CmIterator& iterator) override;
    // The index counts in iteration order.
    bool removeAt(int32_t index) override;
    void removeAll() override;

    CmObject* at(int32_t index) const override;
    CmObject* findEqual(const CmObject* object) const override;
    bool containsEqual(const CmObject* object) const override;
    // That very object, searched in its bucket.
    bool contains(const CmObject* object) const override;
    // Over the whole table.
    int32_t countEqual(const CmObject* object) const override;
    [[nodiscard]] std::unique_ptr<CmIterator> newIterator() const override;

protected:
    using Bucket = std::vector<CmObject*>;

    // The bucket an object belongs in; a hash code outside 0..n - 1 is folded back into range.
    int32_t bucketIndex(const CmObject* object) const;
    // An element leaving the table: released per mode. The dictionary also discards its key and value.
    virtual void discardElement(CmObject* element);
    // Appends without any reference handling.
    void insertElement(CmObject* object);
    // The first element of the object's bucket equal to it (element->isEqual(object)).
    CmObject* findInBucket(const CmObject* object) const;
    // Takes that very element out of its bucket and discards it; false when it is not there.
    bool removeElement(CmObject* element);
    // Takes the element at (bucket, position) out of the table without discarding it.
    CmObject* takeElement(int32_t bucket, size_t position);
    // Empties the table (discarding per mode) and makes a new block of n buckets.
    void resetBuckets(int32_t n);

private:
    friend class CmHashTableIterator;

    bool locate(int32_t index, int32_t& bucket, size_t& position) const;

    std::vector<Bucket> m_buckets; // m_size of them
    int32_t m_count = 0;
};

// Walks a CmHashTable bucket by bucket, from the first element of the first non-empty bucket.
class CmHashTableIterator : public CmIterator {
public:
    explicit CmHashTableIterator(const CmHashTable& table);

    bool isDone() const override { return current() == nullptr; }
    CmObject* next() override;
    CmObject* previous() override;
    CmObject* current() const override;
    void first() override { seekForward(0); }
    void last() override;

private:
    friend class CmHashTable;

    const CmHashTable& table() const;
    void seekForward(int32_t bucket);
    void seekBackward(int32_t bucket);

    int32_t m_bucket = -1; // -1 when done
    size_t m_position = 0;
};
