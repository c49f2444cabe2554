#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <unordered_set>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/object/cmassociation.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cmhashdictionary.h"
#include "foundation/object/cmhashtable.h"
#include "foundation/object/cmlinkedlist.h"
#include "foundation/object/cmorderedarray.h"
#include "foundation/object/cmthashtable.h"
#include "foundation/object/cmtorderedarray.h"

namespace sortedcontainers_test {

namespace {

// An object that counts its live instances; equal, ordered and hashed by its key. The serial tells
// apart objects with equal keys.
class Item : public CmObject {
    CM_DECLARE_CLASS(Item, CmObject)
public:
    explicit Item(int32_t key = 0, int32_t serial = 0) : m_key(key), m_serial(serial) { ++s_live; }
    Item(const Item& other) : CmObject(other), m_key(other.m_key), m_serial(other.m_serial) { ++s_live; }
    ~Item() override { --s_live; }

    bool isEqual(const CmObject* other) const override
    {
        const Item* item = castTo<const Item>(const_cast<CmObject*>(other));
        return item && item->m_key == m_key;
    }
    int32_t compare(const CmObject* other) const override
    {
        const int32_t k = static_cast<const Item*>(other)->m_key;
        return m_key < k ? -1 : (m_key > k ? 1 : 0);
    }
    int32_t hashCode(int32_t n) const override { return static_cast<int32_t>(static_cast<uint32_t>(m_key) % n); }

    int32_t key() const { return m_key; }
    int32_t serial() const { return m_serial; }
    static int32_t live() { return s_live; }

private:
    int32_t m_key;
    int32_t m_serial;
    static inline int32_t s_live = 0;
};

// Answers hash codes outside 0..n - 1, as a careless class might.
class WildHash : public Item {
    CM_DECLARE_CLASS(WildHash, Item)
public:
    using Item::Item;
    int32_t hashCode(int32_t n) const override { return key() < 0 ? key() : key() + 7 * n; }
};

} // namespace

CM_CLASS_WITHOUT_RECORD(Item)
CM_CLASS_WITHOUT_RECORD(WildHash)

namespace {

std::vector<int32_t> keysOf(const CmContainer& container)
{
    std::vector<int32_t> keys;
    for (auto it = container.newIterator(); !it->isDone();)
        keys.push_back(static_cast<Item*>(it->next())->key());
    return keys;
}

std::vector<int32_t> keysBackwards(const CmContainer& container)
{
    std::vector<int32_t> keys;
    auto it = container.newIterator();
    for (it->last(); !it->isDone();)
        keys.push_back(static_cast<Item*>(it->previous())->key());
    return keys;
}

// A plain (mode 0) array of new items; the caller keeps them in `keep`.
void fill(CmArray& array, const std::vector<int32_t>& keys, std::vector<Orvantide::IPtr<Item>>& keep)
{
    for (int32_t k : keys) {
        keep.push_back(Orvantide::IPtr<Item>::adopt(new Item(k, static_cast<int32_t>(keep.size()))));
        ASSERT_TRUE(array.add(keep.back().get()));
    }
}

} // namespace

// ---- Ordered arrays ----

TEST(OrderedArray, FindsInsertPositions)
{
    std::vector<Orvantide::IPtr<Item>> keep;
    CmArray array;
    fill(array, {5, 7}, keep);
    struct Case { int32_t key; int32_t position; };
    const Case cases[] = {{5, 0}, {7, 2}, {6, 1}, {4, 0}, {9, 2}};
    for (const auto& c : cases) {
        const Item probe(c.key);
        EXPECT_EQ(insertPositionSorted(array, &probe), c.position) << c.key;
    }
    EXPECT_EQ(insertPositionSorted(array, nullptr), -1);
    CmArray empty;
    const Item probe(3);
    EXPECT_EQ(insertPositionSorted(empty, &probe), 0);
}

TEST(OrderedArray, PutsEqualsBeforeTheFirstAndAfterInnerOnes)
{
    std::vector<Orvantide::IPtr<Item>> keep;
    CmOrderedArray array;
    fill(array, {5, 7, 6, 6, 9}, keep); // through add, hence sorted: 5 6 6 7 9
    Item first(5, 100), inner(6, 101);
    ASSERT_TRUE(array.addSorted(&first));
    ASSERT_TRUE(array.addSorted(&inner));
    EXPECT_EQ(keysOf(array), (std::vector<int32_t>{5, 5, 6, 6, 6, 7, 9}));
    EXPECT_EQ(static_cast<Item*>(array.at(0))->serial(), 100);
    EXPECT_EQ(static_cast<Item*>(array.at(4))->serial(), 101);
    array.removeAll();
}

TEST(OrderedArray, MergesSortedContainers)
{
    struct Case { std::vector<int32_t> present, merged, expected; };
    const Case cases[] = {
        {{1, 5, 8}, {2, 6, 9}, {1, 2, 5, 6, 8, 9}},
        {{1, 5}, {9, 10}, {1, 5, 9, 10}},
        {{5, 8}, {0, 1}, {0, 1, 5, 8}},
        {{}, {3, 4}, {3, 4}},
        {{3, 4}, {}, {3, 4}},
        {{1, 3, 5, 7, 9}, {0, 2, 2, 4, 6, 8, 10}, {0, 1, 2, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {{1, 2, 3}, {2, 2, 2, 2}, {1, 2, 2, 2, 2, 2, 3}},
    };
    for (const auto& c : cases) {
        std::vector<Orvantide::IPtr<Item>> keep;
        CmArray array(0, 0); // fixed size: the merge must make room itself
        (void)array.setCapacity(static_cast<int32_t>(c.present.size()) + 1);
        fill(array, c.present, keep);
        CmArray source;
        fill(source, c.merged, keep);
        EXPECT_TRUE(addAllSorted(array, source));
        EXPECT_EQ(keysOf(array), c.expected);
    }
}

TEST(OrderedArray, MergeCountsReferencesInCountedMode)
{
    std::vector<Orvantide::IPtr<Item>> keep;
    CmArray source;
    fill(source, {2, 4}, keep);
    {
        CmArray array;
        ASSERT_TRUE(array.setOwnership(CmContainer::kCounted));
        fill(array, {1, 3, 5}, keep);
        ASSERT_TRUE(addAllSorted(array, source));
        for (const auto& item : keep)
            EXPECT_EQ(item->getRefCount(), 2) << item->key();
        // Merging an array into itself stores each element twice, counted twice.
        ASSERT_TRUE(addAllSorted(array, array));
        EXPECT_EQ(keysOf(array), (std::vector<int32_t>{1, 1, 2, 2, 3, 3, 4, 4, 5, 5}));
        EXPECT_EQ(keep[0]->getRefCount(), 3);
    }
    for (const auto& item : keep)
        EXPECT_EQ(item->getRefCount(), 1);
}

TEST(OrderedArray, OwningArrayRefusesToMergeItself)
{
    CmArray array;
    ASSERT_TRUE(array.setOwnership(CmContainer::kOwned));
    ASSERT_TRUE(addSorted(array, new Item(1)));
    EXPECT_FALSE(addAllSorted(array, array));
    EXPECT_EQ(array.count(), 1);
}

TEST(OrderedArray, UnsortedSourceLosesNothing)
{
    std::vector<Orvantide::IPtr<Item>> keep;
    CmArray array;
    fill(array, {10, 20, 30, 40}, keep);
    CmArray source;
    fill(source, {35, 5, 25, 15, 45}, keep);
    ASSERT_TRUE(addAllSorted(array, source));
    std::vector<int32_t> keys = keysOf(array);
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<int32_t>{5, 10, 15, 20, 25, 30, 35, 40, 45}));
}

TEST(OrderedArray, AgreesWithMultisetUnderRandomOperations)
{
    std::mt19937 random(1105);
    const int32_t liveBefore = Item::live();
    {
        CmOrderedArray array;
        ASSERT_TRUE(array.setOwnership(CmContainer::kOwned));
        std::multiset<int32_t> model;
        for (int32_t step = 0; step < 3000; ++step) {
            const int32_t op = static_cast<int32_t>(random() % 10);
            if (op < 5) {
                const int32_t key = static_cast<int32_t>(random() % 200);
                ASSERT_TRUE(array.add(new Item(key)));
                model.insert(key);
            } else if (op < 7) {
                // A sorted batch through the merge.
                std::vector<int32_t> batch(random() % 6);
                for (auto& k : batch)
                    k = static_cast<int32_t>(random() % 200);
                std::sort(batch.begin(), batch.end());
                CmArray source;
                for (int32_t k : batch) {
                    ASSERT_TRUE(source.add(new Item(k)));
                    model.insert(k);
                }
                ASSERT_TRUE(array.addAllSorted(source)); // source is plain: the array takes them over
            } else if (op < 9 && !model.empty()) {
                const int32_t index = static_cast<int32_t>(random() % model.size());
                auto it = model.begin();
                std::advance(it, index);
                ASSERT_EQ(static_cast<Item*>(array.at(index))->key(), *it);
                ASSERT_TRUE(array.removeAt(index));
                model.erase(it);
            } else if (!model.empty()) {
                const Item probe(static_cast<int32_t>(random() % 200));
                const int32_t position = array.insertPositionSorted(&probe);
                const auto upper = std::distance(model.begin(), model.upper_bound(probe.key()));
                const auto lower = std::distance(model.begin(), model.lower_bound(probe.key()));
                // Equal to the first element: before it; otherwise after every equal element.
                ASSERT_EQ(position, lower == 0 ? 0 : upper) << probe.key();
            }
            ASSERT_EQ(keysOf(array), std::vector<int32_t>(model.begin(), model.end())) << "step " << step;
        }
        EXPECT_EQ(Item::live() - liveBefore, static_cast<int32_t>(model.size()));
    }
    EXPECT_EQ(Item::live(), liveBefore);
}

TEST(OrderedArray, IsRegisteredWithCreator)
{
    auto array = CmOrderedArray::ownClassInfo()->createInstance();
    ASSERT_TRUE(array);
    EXPECT_TRUE(array->isA("CmOrderedArray"));
    EXPECT_TRUE(array->isA("CmContainer"));
}

// ---- Typed ordered array ----

namespace {
struct Record {
    uint32_t key = 0;
    uint32_t serial = 0;
    bool operator==(const Record&) const = default;
};
} // namespace

TEST(TOrderedArray, FindsFirstOfEqualKeys)
{
    CmTOrderedArray<Record> array;
    ASSERT_TRUE(array.add({9, 0}));
    ASSERT_TRUE(array.add({4, 1}));
    ASSERT_TRUE(array.add({4, 2}));
    EXPECT_EQ(array.find({4, 99}), (Record{4, 1}));
    EXPECT_EQ(array.insertPosition({4, 0}), 2);
    EXPECT_EQ(array.insertPosition({3, 0}), 0);
    EXPECT_EQ(array.insertPosition({9, 0}), 3);
    EXPECT_EQ(&array.find({5, 0}), &array.nullElement());
    EXPECT_EQ(array.countEqual({4, 0}), 2);
}

TEST(TOrderedArray, ComparesKeysUnsigned)
{
    CmTOrderedArray<Record> array;
    ASSERT_TRUE(array.add({0x80000000u, 0}));
    ASSERT_TRUE(array.add({1, 1}));
    EXPECT_EQ(array.at(0).key, 1u);
    EXPECT_EQ(array.at(1).key, 0x80000000u);
}

TEST(TOrderedArray, GrowsByStepAndRefusesWithoutOne)
{
    CmTOrderedArray<Record> fixed(2, 0);
    EXPECT_TRUE(fixed.add({1, 0}));
    EXPECT_TRUE(fixed.add({2, 0}));
    EXPECT_FALSE(fixed.add({3, 0}));
    CmTOrderedArray<Record> growing(1, 3);
    for (uint32_t k = 0; k < 5; ++k)
        EXPECT_TRUE(growing.add({k, 0}));
    EXPECT_EQ(growing.capacity(), 7);
    EXPECT_TRUE(growing.setCapacity(2));
    EXPECT_EQ(growing.count(), 2);
    EXPECT_TRUE(growing.setCapacity(0));
    EXPECT_TRUE(growing.isEmpty());
}

TEST(TOrderedArray, AgreesWithMultimapUnderRandomOperations)
{
    std::mt19937 random(4096);
    CmTOrderedArray<Record> array(0, 7);
    std::multimap<uint32_t, uint32_t> model; // inserts equal keys after the present ones, as the array does
    for (uint32_t step = 0; step < 4000; ++step) {
        const uint32_t op = random() % 10;
        // Keys near both ends of the unsigned range.
        const uint32_t key = (random() % 2 ? 0xFFFFFF00u : 0u) + random() % 60;
        if (op < 5) {
            ASSERT_TRUE(array.add({key, step}));
            model.emplace(key, step);
        } else if (op < 7) {
            const auto it = model.find(key);
            ASSERT_EQ(array.remove({key, 0}), it != model.end());
            if (it != model.end())
                model.erase(it);
        } else if (op < 8 && !model.empty()) {
            const int32_t index = static_cast<int32_t>(random() % model.size());
            ASSERT_TRUE(array.removeAt(index));
            model.erase(std::next(model.begin(), index));
        } else {
            const auto range = model.equal_range(key);
            ASSERT_EQ(array.countEqual({key, 0}), std::distance(range.first, range.second));
            if (range.first != range.second) {
                ASSERT_EQ(array.find({key, 0}).serial, range.first->second);
            }
            ASSERT_EQ(array.contains({key, 0}), range.first != range.second);
        }
        ASSERT_EQ(array.count(), static_cast<int32_t>(model.size()));
    }
    auto it = array.newIterator();
    for (const auto& [key, serial] : model)
        ASSERT_EQ(it->next(), (Record{key, serial}));
    EXPECT_TRUE(it->isDone());
}

// ---- Typed hash table ----

TEST(THashTable, AgreesWithUnorderedMultisetUnderRandomOperations)
{
    std::mt19937 random(1000);
    CmTHashTable<int32_t> table(0); // one bucket until the owner's hash function spreads them
    EXPECT_EQ(table.capacity(), 1);
    CmTHashTable<int32_t> spread(13);
    spread.setHashFunction([](const int32_t& v, int32_t n) { return v % n; }); // negative for negatives
    std::unordered_multiset<int32_t> model;
    for (int32_t step = 0; step < 4000; ++step) {
        const int32_t op = static_cast<int32_t>(random() % 10);
        const int32_t value = static_cast<int32_t>(random() % 300) - 150;
        for (CmTHashTable<int32_t>* t : {&table, &spread}) {
            if (op < 5)
                ASSERT_TRUE(t->add(value));
            else if (op < 8)
                ASSERT_EQ(t->remove(value), model.count(value) > 0);
            else
                ASSERT_EQ(t->countEqual(value), static_cast<int32_t>(model.count(value)));
        }
        if (op < 5)
            model.insert(value);
        else if (op < 8 && model.count(value))
            model.erase(model.find(value));
    }
    for (CmTHashTable<int32_t>* t : {&table, &spread}) {
        std::unordered_multiset<int32_t> seen;
        for (auto it = t->newIterator(); !it->isDone();)
            seen.insert(it->next());
        EXPECT_EQ(seen, model);
        // Removing through an iterator empties the table one by one.
        auto it = t->newIterator();
        int32_t expected = t->count();
        while (!it->isDone()) {
            ASSERT_TRUE(t->removeAtIterator(*it));
            ASSERT_EQ(t->count(), --expected);
        }
        EXPECT_TRUE(t->isEmpty());
    }
}

// ---- CmHashTable ----

TEST(HashTable, OneBucketStillFindsEverything)
{
    std::vector<Orvantide::IPtr<Item>> keep;
    CmHashTable table(1);
    for (int32_t k = 0; k < 50; ++k) {
        keep.push_back(Orvantide::IPtr<Item>::adopt(new Item(k)));
        ASSERT_TRUE(table.add(keep.back().get()));
    }
    for (int32_t k = 0; k < 50; ++k) {
        const Item probe(k);
        ASSERT_EQ(table.findEqual(&probe), keep[static_cast<size_t>(k)].get());
    }
    EXPECT_TRUE(table.setBucketCount(0));
    EXPECT_EQ(table.capacity(), 1);
    EXPECT_EQ(table.count(), 50);
    EXPECT_FALSE(table.add(nullptr));
    const Item absent(99);
    EXPECT_EQ(table.findEqual(&absent), nullptr);
    EXPECT_FALSE(table.remove(nullptr));
}

TEST(HashTable, KeepsDuplicatesAndRemovesOneAtATime)
{
    Item item(3);
    CmHashTable table;
    ASSERT_TRUE(table.setOwnership(CmContainer::kCounted));
    ASSERT_TRUE(table.add(&item));
    ASSERT_TRUE(table.add(&item));
    EXPECT_EQ(table.count(), 2);
    EXPECT_EQ(item.getRefCount(), 3);
    EXPECT_EQ(table.countEqual(&item), 2);
    EXPECT_TRUE(table.remove(&item));
    EXPECT_EQ(table.count(), 1);
    EXPECT_EQ(item.getRefCount(), 2);
    table.removeAll();
    EXPECT_EQ(item.getRefCount(), 1);
}

TEST(HashTable, FoldsHashCodesOutsideTheBuckets)
{
    CmHashTable table(5);
    ASSERT_TRUE(table.setOwnership(CmContainer::kOwned));
    for (int32_t k : {-12, -1, 3, 40})
        ASSERT_TRUE(table.add(new WildHash(k)));
    for (int32_t k : {-12, -1, 3, 40}) {
        const WildHash probe(k);
        EXPECT_TRUE(table.containsEqual(&probe)) << k;
        EXPECT_TRUE(table.remove(const_cast<WildHash*>(&probe))) << k;
    }
    EXPECT_TRUE(table.isEmpty());
}

TEST(HashTable, IteratesBothWaysAndRemovesThroughIterator)
{
    std::vector<Orvantide::IPtr<Item>> keep;
    CmHashTable table(7);
    ASSERT_TRUE(table.setOwnership(CmContainer::kCounted));
    for (int32_t k = 0; k < 30; k += 2) {
        keep.push_back(Orvantide::IPtr<Item>::adopt(new Item(k)));
        ASSERT_TRUE(table.add(keep.back().get()));
    }
    std::vector<int32_t> forwards = keysOf(table);
    std::vector<int32_t> backwards = keysBackwards(table);
    std::reverse(backwards.begin(), backwards.end());
    EXPECT_EQ(forwards, backwards);
    for (int32_t i = 0; i < table.count(); ++i)
        EXPECT_EQ(static_cast<Item*>(table.at(i))->key(), forwards[static_cast<size_t>(i)]);
    EXPECT_EQ(table.at(table.count()), nullptr);

    auto it = table.newIterator();
    it->next();
    CmObject* doomed = it->current();
    const int32_t before = table.count();
    ASSERT_TRUE(table.removeAtIterator(*it));
    EXPECT_EQ(table.count(), before - 1);
    EXPECT_FALSE(table.contains(doomed));
    EXPECT_EQ(doomed->getRefCount(), 1);
    EXPECT_EQ(static_cast<Item*>(it->current())->key(), forwards[2]);

    CmHashTable other;
    auto foreign = other.newIterator();
    EXPECT_FALSE(table.removeAtIterator(*foreign));
}

TEST(HashTable, AgreesWithUnorderedMultisetUnderRandomOperationsInEveryMode)
{
    for (uint16_t mode : {CmContainer::kPlain, CmContainer::kOwned, CmContainer::kCounted}) {
        std::mt19937 random(50 + mode);
        const int32_t liveBefore = Item::live();
        std::vector<Orvantide::IPtr<Item>> pool; // the objects a plain table points to
        {
            CmHashTable table(3);
            ASSERT_TRUE(table.setOwnership(mode));
            std::unordered_multiset<int32_t> model;
            for (int32_t step = 0; step < 3000; ++step) {
                const int32_t op = static_cast<int32_t>(random() % 20);
                const int32_t key = static_cast<int32_t>(random() % 120);
                const Item probe(key);
                if (op < 8) {
                    Item* item = new Item(key);
                    if (mode == CmContainer::kOwned) {
                        ASSERT_TRUE(table.add(item));
                    } else {
                        pool.push_back(Orvantide::IPtr<Item>::adopt(item));
                        ASSERT_TRUE(table.add(item));
                    }
                    model.insert(key);
                } else if (op < 12) {
                    ASSERT_EQ(table.remove(const_cast<Item*>(&probe)), model.count(key) > 0);
                    if (model.count(key))
                        model.erase(model.find(key));
                } else if (op < 14 && !model.empty()) {
                    const int32_t index = static_cast<int32_t>(random() % model.size());
                    const int32_t removed = static_cast<Item*>(table.at(index))->key();
                    ASSERT_TRUE(table.removeAt(index));
                    model.erase(model.find(removed));
                } else if (op < 15) {
                    ASSERT_TRUE(table.setBucketCount(static_cast<int32_t>(random() % 40)));
                } else if (op < 16 && !model.empty()) {
                    auto it = table.newIterator();
                    for (int32_t n = static_cast<int32_t>(random() % model.size()); n > 0; --n)
                        it->next();
                    const int32_t removed = static_cast<Item*>(it->current())->key();
                    ASSERT_TRUE(table.removeAtIterator(*it));
                    model.erase(model.find(removed));
                } else {
                    CmObject* found = table.findEqual(&probe);
                    ASSERT_EQ(found != nullptr, model.count(key) > 0);
                    if (found) {
                        ASSERT_TRUE(table.contains(found));
                    }
                    ASSERT_EQ(table.countEqual(&probe), static_cast<int32_t>(model.count(key)));
                }
                ASSERT_EQ(table.count(), static_cast<int32_t>(model.size()));
            }
            std::vector<int32_t> keys = keysOf(table);
            EXPECT_EQ(std::unordered_multiset<int32_t>(keys.begin(), keys.end()), model);
            if (mode == CmContainer::kCounted) {
                for (const auto& item : pool)
                    ASSERT_EQ(item->getRefCount(), table.contains(item.get()) ? 2 : 1);
            }
        }
        for (const auto& item : pool)
            EXPECT_EQ(item->getRefCount(), 1);
        pool.clear();
        EXPECT_EQ(Item::live(), liveBefore) << "mode " << mode;
    }
}

TEST(HashTable, CopiesPerMode)
{
    CmHashTable owning(4);
    ASSERT_TRUE(owning.setOwnership(CmContainer::kOwned));
    for (int32_t k = 0; k < 6; ++k)
        ASSERT_TRUE(owning.add(new Item(k)));
    const int32_t live = Item::live();
    CmHashTable copy(owning);
    EXPECT_EQ(copy.capacity(), 4);
    EXPECT_EQ(copy.ownership(), CmContainer::kOwned);
    EXPECT_EQ(Item::live(), live + 6); // clones
    CmLinkedList list;
    for (int32_t k = 0; k < 3; ++k)
        ASSERT_TRUE(list.add(owning.at(k)));
    CmHashTable fromList(list);
    EXPECT_EQ(fromList.capacity(), 3);
    EXPECT_EQ(fromList.count(), 3);
    copy = fromList;
    EXPECT_EQ(Item::live(), live); // the clones were released
    EXPECT_EQ(copy.capacity(), 3);
    EXPECT_EQ(copy.ownership(), CmContainer::kPlain);
}

TEST(HashTable, IsRegisteredWithCreator)
{
    for (const CmClassInfo* record : {CmHashTable::ownClassInfo(), CmHashDictionary::ownClassInfo()}) {
        auto object = record->createInstance();
        ASSERT_TRUE(object);
        EXPECT_TRUE(object->isA("CmHashTable"));
        EXPECT_TRUE(object->isA("CmContainer"));
        EXPECT_EQ(castTo<CmHashTable>(object.get())->capacity(), 10);
    }
}

// ---- Associations and the dictionary ----

TEST(Association, IsTheKeysEqualityOrderAndHash)
{
    Item one(1), alsoOne(1, 9), two(2);
    const CmAssociation a(&one, &two), b(&alsoOne), c(&two), keyless;
    EXPECT_TRUE(a.isEqual(&b));
    EXPECT_FALSE(a.isEqual(&c));
    EXPECT_FALSE(a.isEqual(&one)); // not an association
    EXPECT_FALSE(keyless.isEqual(&keyless));
    EXPECT_LT(a.compare(&c), 0);
    EXPECT_GT(c.compare(&a), 0);
    EXPECT_EQ(a.compare(&keyless), -1);
    EXPECT_EQ(keyless.compare(&a), -1);
    EXPECT_EQ(a.hashCode(10), one.hashCode(10));
    EXPECT_EQ(keyless.hashCode(10), keyless.CmObject::hashCode(10));
}

TEST(Association, CloneHoldsClonesAndDestroyingTouchesNothing)
{
    const int32_t live = Item::live();
    Item key(4), value(5);
    auto* association = new CmAssociation(&key, &value);
    auto* copy = static_cast<CmAssociation*>(association->clone());
    ASSERT_TRUE(copy);
    EXPECT_NE(copy->getKey(), &key);
    EXPECT_TRUE(copy->getKey()->isEqual(&key));
    EXPECT_EQ(Item::live(), live + 4);
    copy->getKey()->releaseReference();
    copy->getValue()->releaseReference();
    copy->releaseReference();
    association->releaseReference();
    EXPECT_EQ(key.getRefCount(), 1);
    EXPECT_EQ(Item::live(), live + 2);
}

TEST(HashDictionary, RefusesDuplicateAndNullKeys)
{
    CmHashDictionary dictionary;
    Item key(1), sameKey(1), first(10), second(20);
    EXPECT_TRUE(dictionary.put(&key, &first));
    EXPECT_FALSE(dictionary.put(&sameKey, &second));
    EXPECT_EQ(dictionary.getValue(&sameKey), &first);
    EXPECT_EQ(dictionary.getKey(&sameKey), &key);
    EXPECT_FALSE(dictionary.put(nullptr, &second));
    EXPECT_FALSE(dictionary.add(&key)); // not an association
    auto* keyless = new CmAssociation(nullptr, &second);
    EXPECT_FALSE(dictionary.add(keyless));
    keyless->releaseReference();
    EXPECT_EQ(dictionary.count(), 1);
    EXPECT_TRUE(dictionary.containsEqual(&sameKey));
    EXPECT_EQ(dictionary.countEqual(&sameKey), 1);
    EXPECT_FALSE(dictionary.setValue(&second, &first));
}

TEST(HashDictionary, KeepsItsModeAfterRemoveAll)
{
    const Item probe(3);
    const int32_t live = Item::live();
    CmHashDictionary dictionary(4);
    ASSERT_TRUE(dictionary.setOwnership(CmContainer::kOwned));
    ASSERT_TRUE(dictionary.put(new Item(1), new Item(2)));
    dictionary.removeAll();
    EXPECT_EQ(Item::live(), live);
    EXPECT_EQ(dictionary.ownership(), CmContainer::kOwned);
    ASSERT_TRUE(dictionary.put(new Item(3), new Item(4)));
    ASSERT_TRUE(dictionary.add(new CmAssociation(new Item(5), new Item(6))));
    ASSERT_TRUE(dictionary.setValue(&probe, new Item(7))); // the old value is released
    EXPECT_EQ(Item::live(), live + 4);
    EXPECT_TRUE(dictionary.remove(const_cast<Item*>(&probe)));
    EXPECT_EQ(Item::live(), live + 2);
    dictionary.removeAll();
    EXPECT_EQ(Item::live(), live);
}

TEST(HashDictionary, CountsKeyAndValueReferencesInCountedMode)
{
    Item key(1), value(2), other(3);
    {
        CmHashDictionary dictionary;
        ASSERT_TRUE(dictionary.setOwnership(CmContainer::kCounted));
        ASSERT_TRUE(dictionary.put(&key, &value));
        EXPECT_EQ(key.getRefCount(), 2);
        EXPECT_EQ(value.getRefCount(), 2);
        ASSERT_TRUE(dictionary.setValue(&key, &other));
        ASSERT_TRUE(dictionary.setValue(&key, &other));
        EXPECT_EQ(value.getRefCount(), 1);
        EXPECT_EQ(other.getRefCount(), 2);
        CmHashDictionary copy(dictionary);
        EXPECT_EQ(copy.ownership(), CmContainer::kCounted);
        EXPECT_EQ(key.getRefCount(), 3);
        EXPECT_EQ(copy.getValue(&key), &other);
        EXPECT_NE(copy.findAssociation(&key), dictionary.findAssociation(&key));
    }
    EXPECT_EQ(key.getRefCount(), 1);
    EXPECT_EQ(other.getRefCount(), 1);
}

TEST(HashDictionary, AgreesWithMapUnderRandomOperations)
{
    std::mt19937 random(106);
    const int32_t live = Item::live();
    {
        CmHashDictionary dictionary(5);
        ASSERT_TRUE(dictionary.setOwnership(CmContainer::kOwned));
        std::map<int32_t, int32_t> model;
        for (int32_t step = 0; step < 3000; ++step) {
            const int32_t op = static_cast<int32_t>(random() % 12);
            const int32_t key = static_cast<int32_t>(random() % 150);
            const int32_t value = static_cast<int32_t>(random() % 1000);
            const Item probe(key);
            const bool present = model.count(key) > 0;
            if (op < 4) {
                auto* k = new Item(key);
                auto* v = new Item(value);
                const bool added = dictionary.put(k, v);
                ASSERT_EQ(added, !present);
                if (!added) { // the references stayed with us
                    k->releaseReference();
                    v->releaseReference();
                } else {
                    model[key] = value;
                }
            } else if (op < 6) {
                auto* v = new Item(value);
                ASSERT_EQ(dictionary.setValue(&probe, v), present);
                if (present)
                    model[key] = value;
                else
                    v->releaseReference();
            } else if (op < 8) {
                ASSERT_EQ(dictionary.remove(const_cast<Item*>(&probe)), present);
                model.erase(key);
            } else if (op < 9) {
                ASSERT_TRUE(dictionary.setBucketCount(static_cast<int32_t>(random() % 30)));
            } else if (op < 10 && !model.empty()) {
                auto it = dictionary.newIterator();
                it->next();
                const auto* association = static_cast<CmAssociation*>(it->current());
                if (association) {
                    const int32_t removed = static_cast<Item*>(association->getKey())->key();
                    ASSERT_TRUE(dictionary.removeAtIterator(*it));
                    model.erase(removed);
                }
            } else {
                CmObject* found = dictionary.getValue(&probe);
                ASSERT_EQ(found != nullptr, present);
                if (found) {
                    ASSERT_EQ(static_cast<Item*>(found)->key(), model[key]);
                }
            }
            ASSERT_EQ(dictionary.count(), static_cast<int32_t>(model.size()));
            ASSERT_EQ(Item::live() - live - 1, 2 * static_cast<int32_t>(model.size())); // 1: the probe
        }
        const int32_t before = Item::live();
        auto copy = Orvantide::IPtr<CmObject>::adopt(dictionary.clone());
        EXPECT_EQ(Item::live(), before + 2 * static_cast<int32_t>(model.size()));
        for (const auto& [key, value] : model) {
            const Item probe(key);
            ASSERT_EQ(static_cast<Item*>(castTo<CmHashDictionary>(copy.get())->getValue(&probe))->key(), value);
        }
    }
    EXPECT_EQ(Item::live(), live);
}

}  // namespace sortedcontainers_test
