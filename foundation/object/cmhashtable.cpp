#include "foundation/object/cmhashtable.h"

#include "foundation/object/cmclassinfo.h"

CM_REGISTER_CLASS(CmHashTable, 0)

namespace {

int32_t foldedHash(const CmObject* object, int32_t bucketCount)
{
    int32_t hash = object->hashCode(bucketCount);
    if (hash >= 0 && hash < bucketCount)
        return hash;
    hash %= bucketCount;
    return hash < 0 ? hash + bucketCount : hash;
}

} // namespace

CmHashTable::CmHashTable(int32_t bucketCount)
{
    m_size = bucketCount > 0 ? bucketCount : 1;
    m_buckets.resize(static_cast<size_t>(m_size));
}

CmHashTable::CmHashTable(const CmHashTable& other) : CmContainer(other)
{
    m_size = other.m_size;
    m_buckets.resize(static_cast<size_t>(m_size));
    (void)copyFrom(other);
}

CmHashTable::CmHashTable(const CmContainer& other)
{
    m_size = other.count() > 0 ? other.count() : 1;
    m_buckets.resize(static_cast<size_t>(m_size));
    (void)copyFrom(other);
}

CmHashTable& CmHashTable::operator=(const CmHashTable& other)
{
    if (this != &other) {
        resetBuckets(other.m_size);
        (void)copyFrom(other);
    }
    return *this;
}

CmHashTable::~CmHashTable()
{
    removeAll();
}

int32_t CmHashTable::bucketIndex(const CmObject* object) const
{
    return foldedHash(object, m_size);
}

void CmHashTable::resetBuckets(int32_t n)
{
    removeAll();
    m_size = n > 0 ? n : 1;
    std::vector<Bucket>(static_cast<size_t>(m_size)).swap(m_buckets);
}

bool CmHashTable::setBucketCount(int32_t n)
{
    if (n < 1)
        n = 1;
    std::vector<Bucket> buckets(static_cast<size_t>(n));
    int32_t moved = 0;
    for (Bucket& bucket : m_buckets)
        for (CmObject* element : bucket) {
            buckets[static_cast<size_t>(foldedHash(element, n))].push_back(element);
            ++moved;
        }
    m_buckets.swap(buckets);
    m_size = n;
    m_count = moved;
    return true;
}

void CmHashTable::insertElement(CmObject* object)
{
    m_buckets[static_cast<size_t>(bucketIndex(object))].push_back(object);
    ++m_count;
}

CmObject* CmHashTable::takeElement(int32_t bucket, size_t position)
{
    Bucket& list = m_buckets[static_cast<size_t>(bucket)];
    CmObject* element = list[position];
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(position));
    --m_count;
    return element;
}

bool CmHashTable::removeElement(CmObject* element)
{
    const int32_t bucket = bucketIndex(element);
    const Bucket& list = m_buckets[static_cast<size_t>(bucket)];
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == element) {
            discardElement(takeElement(bucket, i));
            return true;
        }
    return false;
}

void CmHashTable::discardElement(CmObject* element)
{
    releaseElement(element);
}

bool CmHashTable::add(CmObject* object)
{
    if (!object)
        return false;
    insertElement(object);
    retainElement(object);
    return true;
}

bool CmHashTable::remove(CmObject* object)
{
    if (!object)
        return false;
    const int32_t bucket = bucketIndex(object);
    const Bucket& list = m_buckets[static_cast<size_t>(bucket)];
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i]->isEqual(object)) {
            discardElement(takeElement(bucket, i));
            return true;
        }
    return false;
}

bool CmHashTable::removeAtIterator(CmIterator& iterator)
{
    if (iterator.container() != this || !iterator.current())
        return false;
    auto& walker = static_cast<CmHashTableIterator&>(iterator);
    CmObject* element = takeElement(walker.m_bucket, walker.m_position);
    // The iterator then stands on the element after the one removed.
    if (walker.m_position >= m_buckets[static_cast<size_t>(walker.m_bucket)].size())
        walker.seekForward(walker.m_bucket + 1);
    discardElement(element);
    return true;
}

bool CmHashTable::removeAt(int32_t index)
{
    int32_t bucket = 0;
    size_t position = 0;
    if (!locate(index, bucket, position))
        return false;
    discardElement(takeElement(bucket, position));
    return true;
}

void CmHashTable::removeAll()
{
    // Emptied first, so that a release that reaches back into the table finds it consistent.
    std::vector<CmObject*> elements;
    elements.reserve(static_cast<size_t>(m_count));
    for (Bucket& bucket : m_buckets) {
        elements.insert(elements.end(), bucket.begin(), bucket.end());
        bucket.clear();
    }
    m_count = 0;
    for (CmObject* element : elements)
        discardElement(element);
}

bool CmHashTable::locate(int32_t index, int32_t& bucket, size_t& position) const
{
    if (index < 0 || index >= m_count)
        return false;
    auto rest = static_cast<size_t>(index);
    for (bucket = 0; bucket < m_size; ++bucket) {
        const size_t size = m_buckets[static_cast<size_t>(bucket)].size();
        if (rest < size) {
            position = rest;
            return true;
        }
        rest -= size;
    }
    return false;
}

CmObject* CmHashTable::at(int32_t index) const
{
    int32_t bucket = 0;
    size_t position = 0;
    return locate(index, bucket, position) ? m_buckets[static_cast<size_t>(bucket)][position] : nullptr;
}

CmObject* CmHashTable::findInBucket(const CmObject* object) const
{
    for (CmObject* element : m_buckets[static_cast<size_t>(bucketIndex(object))])
        if (element->isEqual(object))
            return element;
    return nullptr;
}

CmObject* CmHashTable::findEqual(const CmObject* object) const
{
    return object ? findInBucket(object) : nullptr;
}

bool CmHashTable::containsEqual(const CmObject* object) const
{
    return findEqual(object) != nullptr;
}

bool CmHashTable::contains(const CmObject* object) const
{
    if (!object)
        return false;
    for (const CmObject* element : m_buckets[static_cast<size_t>(bucketIndex(object))])
        if (element == object)
            return true;
    return false;
}

int32_t CmHashTable::countEqual(const CmObject* object) const
{
    if (!object)
        return 0;
    int32_t n = 0;
    for (const Bucket& bucket : m_buckets)
        for (const CmObject* element : bucket)
            n += element->isEqual(object) ? 1 : 0;
    return n;
}

std::unique_ptr<CmIterator> CmHashTable::newIterator() const
{
    return std::make_unique<CmHashTableIterator>(*this);
}

CmHashTableIterator::CmHashTableIterator(const CmHashTable& table) : CmIterator(&table)
{
    seekForward(0);
}

const CmHashTable& CmHashTableIterator::table() const
{
    return *static_cast<const CmHashTable*>(m_container);
}

void CmHashTableIterator::seekForward(int32_t bucket)
{
    const auto& buckets = table().m_buckets;
    for (; bucket >= 0 && bucket < static_cast<int32_t>(buckets.size()); ++bucket)
        if (!buckets[static_cast<size_t>(bucket)].empty()) {
            m_bucket = bucket;
            m_position = 0;
            return;
        }
    m_bucket = -1;
}

void CmHashTableIterator::seekBackward(int32_t bucket)
{
    const auto& buckets = table().m_buckets;
    if (bucket >= static_cast<int32_t>(buckets.size()))
        bucket = static_cast<int32_t>(buckets.size()) - 1;
    for (; bucket >= 0; --bucket)
        if (!buckets[static_cast<size_t>(bucket)].empty()) {
            m_bucket = bucket;
            m_position = buckets[static_cast<size_t>(bucket)].size() - 1;
            return;
        }
    m_bucket = -1;
}

CmObject* CmHashTableIterator::current() const
{
    // Guards against a table changed behind the iterator's back.
    const auto& buckets = table().m_buckets;
    if (m_bucket < 0 || static_cast<size_t>(m_bucket) >= buckets.size())
        return nullptr;
    const auto& bucket = buckets[static_cast<size_t>(m_bucket)];
    return m_position < bucket.size() ? bucket[m_position] : nullptr;
}

CmObject* CmHashTableIterator::next()
{
    CmObject* element = current();
    if (!element)
        return nullptr;
    if (m_position + 1 < table().m_buckets[static_cast<size_t>(m_bucket)].size())
        ++m_position;
    else
        seekForward(m_bucket + 1);
    return element;
}

CmObject* CmHashTableIterator::previous()
{
    CmObject* element = current();
    if (!element)
        return nullptr;
    if (m_position > 0)
        --m_position;
    else
        seekBackward(m_bucket - 1);
    return element;
}

void CmHashTableIterator::last()
{
    seekBackward(static_cast<int32_t>(table().m_buckets.size()) - 1);
}
