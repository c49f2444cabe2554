#include <gtest/gtest.h>

#include <memory>

#include "files/util/cmdictionary.h"
#include "files/util/cmiteratorhelpers.h"
#include "foundation/object/cmassociation.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cmlinkedlist.h"
#include "foundation/object/cmorderedarray.h"

namespace dictionary_test {

namespace {

// Ordered by `order`; equal only when `order` and `tag` both match. Counts the live instances.
class Item : public CmObject {
    CM_DECLARE_CLASS(Item, CmObject)
public:
    explicit Item(int32_t order = 0, int32_t tag = 0) : m_order(order), m_tag(tag) { ++s_live; }
    Item(const Item& other) : CmObject(other), m_order(other.m_order), m_tag(other.m_tag) { ++s_live; }
    ~Item() override { --s_live; }

    bool isEqual(const CmObject* other) const override
    {
        const auto* item = castTo<const Item>(const_cast<CmObject*>(other));
        return item && item->m_order == m_order && item->m_tag == m_tag;
    }
    int32_t compare(const CmObject* other) const override
    {
        const int32_t v = static_cast<const Item*>(other)->m_order;
        return m_order < v ? -1 : (m_order > v ? 1 : 0);
    }

    int32_t tag() const { return m_tag; }
    static inline int32_t s_live = 0;

private:
    int32_t m_order;
    int32_t m_tag;
};

Item* item(int32_t order, int32_t tag = 0)
{
    return new Item(order, tag);
}

int32_t tagOf(const CmObject* object)
{
    return object ? static_cast<const Item*>(object)->tag() : -1;
}

} // namespace

CM_CLASS_WITHOUT_RECORD(Item)

TEST(OrderedArray, KeepsEqualElementsInInsertionOrder)
{
    {
        CmOrderedArray array;
        (void)array.setOwnership(CmContainer::kOwned);
        ASSERT_TRUE(array.add(item(5, 1)));
        ASSERT_TRUE(array.add(item(3, 2)));
        ASSERT_TRUE(array.add(item(5, 3)));
        ASSERT_TRUE(array.add(item(5, 4)));
        ASSERT_TRUE(array.add(item(1, 5)));
        const int32_t expected[] = {5, 2, 1, 3, 4};
        ASSERT_EQ(array.count(), 5);
        for (int32_t i = 0; i < 5; ++i)
            EXPECT_EQ(tagOf(array.at(i)), expected[i]) << i;

        Item stranger(5, 9); // compares equal, equal to none
        EXPECT_FALSE(array.remove(&stranger));
        EXPECT_EQ(array.count(), 5);
    }
    EXPECT_EQ(Item::s_live, 0);
}

TEST(OrderedArray, WithoutGrowStepRefusesElementsBeyondItsCapacity)
{
    CmOrderedArray array(2, 0);
    Item a(1), b(2), c(3);
    EXPECT_TRUE(array.add(&a));
    EXPECT_TRUE(array.add(&b));
    EXPECT_FALSE(array.add(&c));
    EXPECT_EQ(array.count(), 2);
}

TEST(Dictionary, PutRefusesAPresentKeyAndKeepsTheOldValue)
{
    CmDictionary dictionary;
    Item key(1), again(1), first(10), second(20);
    EXPECT_TRUE(dictionary.put(&key, &first));
    EXPECT_FALSE(dictionary.put(&again, &second));
    EXPECT_FALSE(dictionary.put(nullptr, &second));
    EXPECT_EQ(dictionary.count(), 1);
    EXPECT_EQ(dictionary.valueFor(&again), &first);
    EXPECT_EQ(dictionary.findEqual(&again), &key) << "answers the stored key";
    EXPECT_EQ(dictionary.countEqual(&again), 1);
    EXPECT_EQ(dictionary.keyForValue(&first), &key);
    EXPECT_EQ(dictionary.keyForValue(&second), nullptr);

    EXPECT_TRUE(dictionary.replaceValue(&again, &second));
    EXPECT_EQ(dictionary.valueFor(&key), &second);
    Item missing(2);
    EXPECT_FALSE(dictionary.replaceValue(&missing, &first));
    EXPECT_FALSE(dictionary.remove(&missing));
    EXPECT_TRUE(dictionary.remove(&again));
    EXPECT_TRUE(dictionary.isEmpty());
}

TEST(Dictionary, AddTakesOnlyAssociationsWithANewKey)
{
    CmDictionary dictionary;
    Item key(1), other(1), value(2);
    Item notAPair(3);
    EXPECT_FALSE(dictionary.add(&notAPair));
    auto keyless = Orvantide::IPtr<CmAssociation>::adopt(new CmAssociation(nullptr, &value));
    EXPECT_FALSE(dictionary.add(keyless.get()));
    auto pair = Orvantide::IPtr<CmAssociation>::adopt(new CmAssociation(&key, &value));
    pair->addReference(); // the dictionary takes this one
    EXPECT_TRUE(dictionary.add(pair.get()));
    auto duplicate = Orvantide::IPtr<CmAssociation>::adopt(new CmAssociation(&other, &value));
    EXPECT_FALSE(dictionary.add(duplicate.get()));
    EXPECT_EQ(dictionary.findAssociation(&other), pair.get());
}

TEST(Dictionary, OwningModesReleaseEveryKeyAndValueOnce)
{
    {
        CmDictionary owned;
        (void)owned.setOwnership(CmContainer::kOwned);
        for (int32_t i = 0; i < 4; ++i)
            ASSERT_TRUE(owned.put(item(i), item(100 + i)));
        EXPECT_EQ(Item::s_live, 8);
        Item key(2);
        EXPECT_TRUE(owned.remove(&key));
        EXPECT_EQ(Item::s_live, 7); // six stored, the probe
        const Item one(1);
        EXPECT_TRUE(owned.replaceValue(&one, item(7))); // the old value goes
        EXPECT_EQ(Item::s_live, 8);

        CmDictionary copy(owned); // clones keys and values
        EXPECT_EQ(copy.ownership(), CmContainer::kOwned);
        EXPECT_EQ(copy.count(), 3);
        EXPECT_EQ(Item::s_live, 14);
        EXPECT_NE(copy.findEqual(&one), owned.findEqual(&one));
    }
    EXPECT_EQ(Item::s_live, 0);

    Item k1(1), k2(2), v1(10), v2(20);
    {
        CmDictionary counted;
        (void)counted.setOwnership(CmContainer::kCounted);
        ASSERT_TRUE(counted.put(&k1, &v1));
        ASSERT_TRUE(counted.put(&k2, &v2));
        EXPECT_EQ(k1.getRefCount(), 2);
        {
            CmDictionary shared(counted); // shares keys and values, each with its own reference
            EXPECT_EQ(shared.count(), 2);
            EXPECT_EQ(k1.getRefCount(), 3);
            EXPECT_EQ(shared.findEqual(&k1), &k1);
        }
        EXPECT_EQ(k1.getRefCount(), 2);
        counted.removeAll();
        EXPECT_EQ(counted.ownership(), CmContainer::kCounted) << "mode restored after removeAll";
        EXPECT_EQ(k1.getRefCount(), 1);
        EXPECT_EQ(v2.getRefCount(), 1);
        ASSERT_TRUE(counted.put(&k1, &v1));
    }
    EXPECT_EQ(k1.getRefCount(), 1);
    EXPECT_EQ(v1.getRefCount(), 1);
}

TEST(Dictionary, RemovalThroughIteratorAndIndexReleasesThePair)
{
    CmDictionary dictionary;
    (void)dictionary.setOwnership(CmContainer::kOwned);
    for (int32_t i = 0; i < 3; ++i)
        ASSERT_TRUE(dictionary.put(item(i), item(10 + i)));
    EXPECT_TRUE(dictionary.removeAt(1));
    EXPECT_FALSE(dictionary.removeAt(5));
    auto iterator = dictionary.newIterator();
    EXPECT_TRUE(dictionary.removeAtIterator(*iterator));
    EXPECT_EQ(dictionary.count(), 1);
    EXPECT_EQ(Item::s_live, 2);
    dictionary.removeAll();
    EXPECT_EQ(Item::s_live, 0);
}

TEST(IteratorHelpers, FindStepAndMove)
{
    CmLinkedList list;
    Item a(1, 1), c(1, 1), b(2, 2), d(3, 3);
    for (Item* element : {&a, &c, &b, &d})
        ASSERT_TRUE(list.add(element));
    auto iterator = list.newIterator();
    const Item probe(1, 1);
    EXPECT_EQ(findNextEqual(*iterator, &probe), &a);
    EXPECT_EQ(findNextEqual(*iterator, &probe), &c);
    EXPECT_EQ(findNextEqual(*iterator, &probe), nullptr);
    EXPECT_TRUE(iterator->isDone());

    EXPECT_TRUE(moveTo(*iterator, &b));
    EXPECT_EQ(iterator->current(), &b);
    EXPECT_EQ(findEqualBackward(*iterator, &probe), &c);
    EXPECT_EQ(iterator->current(), &a);
    EXPECT_FALSE(moveTo(*iterator, &probe)) << "identity, not equality";

    iterator->first();
    EXPECT_EQ(skipForward(*iterator, 3), &d);
    EXPECT_EQ(skipBack(*iterator, 2), &c);
    EXPECT_EQ(skipForward(*iterator, 9), nullptr);
}

}  // namespace dictionary_test
