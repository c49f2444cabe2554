#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cmlinkedlist.h"
#include "foundation/object/cmorderedarray.h"

namespace orderedarray_test {

namespace {

// Ordered by `order`; equal only when `order` and `tag` both match. Counts the live instances.
class Entry : public CmObject {
    CM_DECLARE_CLASS(Entry, CmObject)
public:
    explicit Entry(int32_t order = 0, int32_t tag = 0) : m_order(order), m_tag(tag) { ++s_live; }
    Entry(const Entry& other) : CmObject(other), m_order(other.m_order), m_tag(other.m_tag) { ++s_live; }
    ~Entry() override { --s_live; }

    bool isEqual(const CmObject* other) const override
    {
        const auto* entry = castTo<const Entry>(const_cast<CmObject*>(other));
        return entry && entry->m_order == m_order && entry->m_tag == m_tag;
    }
    int32_t compare(const CmObject* other) const override
    {
        const int32_t v = static_cast<const Entry*>(other)->m_order;
        return m_order < v ? -1 : (m_order > v ? 1 : 0);
    }

    int32_t order() const { return m_order; }
    int32_t tag() const { return m_tag; }
    static inline int32_t s_live = 0;

private:
    int32_t m_order;
    int32_t m_tag;
};

using Pairs = std::vector<std::pair<int32_t, int32_t>>; // (order, tag)

Pairs contents(const CmContainer& array)
{
    Pairs result;
    for (int32_t i = 0; i < array.count(); ++i) {
        const auto* entry = static_cast<const Entry*>(array.at(i));
        result.emplace_back(entry->order(), entry->tag());
    }
    return result;
}

// An owning array filled through add, in the given order.
void fill(CmOrderedArray& array, const Pairs& pairs)
{
    (void)array.setOwnership(CmContainer::kOwned);
    for (const auto& [order, tag] : pairs)
        ASSERT_TRUE(array.add(new Entry(order, tag)));
}

class OrderedArrayTest : public ::testing::Test {
protected:
    void SetUp() override { m_liveBefore = Entry::s_live; }
    void TearDown() override { EXPECT_EQ(Entry::s_live, m_liveBefore) << "an element leaked or was released twice"; }

private:
    int32_t m_liveBefore = 0;
};

} // namespace

CM_CLASS_WITHOUT_RECORD(Entry)

// ---- Order ----

TEST_F(OrderedArrayTest, EqualElementsKeepInsertionOrder)
{
    struct Case { Pairs added, expected; };
    const Case cases[] = {
        {{{5, 1}, {5, 2}, {5, 3}}, {{5, 1}, {5, 2}, {5, 3}}},
        // Equal to the first element: still after it.
        {{{3, 1}, {7, 2}, {3, 3}, {3, 4}}, {{3, 1}, {3, 3}, {3, 4}, {7, 2}}},
        {{{9, 1}, {1, 2}, {5, 3}, {1, 4}, {9, 5}, {5, 6}}, {{1, 2}, {1, 4}, {5, 3}, {5, 6}, {9, 1}, {9, 5}}},
        {{{4, 1}, {3, 2}, {2, 3}, {1, 4}}, {{1, 4}, {2, 3}, {3, 2}, {4, 1}}},
    };
    for (const auto& c : cases) {
        CmOrderedArray array;
        fill(array, c.added);
        EXPECT_EQ(contents(array), c.expected);
    }
}

TEST_F(OrderedArrayTest, FindEqualAnswersTheFirstOfEqualElements)
{
    CmOrderedArray array;
    fill(array, {{5, 1}, {5, 2}, {5, 3}});
    const Entry probe(5, 99);
    // Three elements: binary search by compare, then back to the first equal one.
    EXPECT_EQ(array.findIndex(&probe), 0);
    ASSERT_NE(array.findEqual(&probe), nullptr);
    EXPECT_EQ(static_cast<Entry*>(array.findEqual(&probe))->tag(), 1);

    fill(array, {{1, 4}, {9, 5}, {5, 6}, {2, 7}});
    EXPECT_EQ(array.findIndex(&probe), 2); // 1 2 [5 5 5 5] 9
    const Entry absent(4);
    EXPECT_EQ(array.findIndex(&absent), -1);
    EXPECT_EQ(array.findEqual(&absent), nullptr);
    EXPECT_EQ(array.findIndex(nullptr), -1);
}

TEST_F(OrderedArrayTest, FindIndexWithOneOrTwoElementsAsksIsEqual)
{
    CmOrderedArray array;
    const Entry twin(5, 2), stranger(5, 9);
    EXPECT_EQ(array.findIndex(&twin), -1) << "empty";
    fill(array, {{5, 1}});
    EXPECT_EQ(array.findIndex(&stranger), -1);
    fill(array, {{5, 2}});
    EXPECT_EQ(array.findIndex(&twin), 1);
    EXPECT_EQ(array.findIndex(&stranger), -1);
    // From three elements on, compare decides.
    fill(array, {{6, 3}});
    EXPECT_EQ(array.findIndex(&stranger), 0);
}

TEST_F(OrderedArrayTest, AgreesWithAStableSortUnderRandomAdds)
{
    std::mt19937 random(2109);
    for (int32_t round = 0; round < 20; ++round) {
        CmOrderedArray array;
        Pairs added;
        const auto n = static_cast<int32_t>(random() % 60);
        for (int32_t i = 0; i < n; ++i)
            added.emplace_back(static_cast<int32_t>(random() % 15), i);
        fill(array, added);
        Pairs expected = added;
        std::stable_sort(expected.begin(), expected.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        ASSERT_EQ(contents(array), expected) << "round " << round;
        if (n <= 2)
            continue;
        for (int32_t order = -1; order <= 15; ++order) {
            const Entry probe(order);
            const auto first = std::find_if(expected.begin(), expected.end(),
                                            [order](const auto& p) { return p.first == order; });
            const int32_t want = first == expected.end() ? -1 : static_cast<int32_t>(first - expected.begin());
            EXPECT_EQ(array.findIndex(&probe), want) << "order " << order;
        }
    }
}

// ---- Adding and capacity ----

TEST_F(OrderedArrayTest, FixedSizeArrayRefusesElementsBeyondItsCapacity)
{
    CmOrderedArray array(2, 0);
    Entry a(1), b(2), c(0);
    EXPECT_TRUE(array.add(&b));
    EXPECT_TRUE(array.add(&a));
    EXPECT_FALSE(array.add(&c));
    EXPECT_FALSE(array.add(nullptr));
    EXPECT_EQ(contents(array), (Pairs{{1, 0}, {2, 0}}));
    EXPECT_EQ(array.capacity(), 2);
}

TEST_F(OrderedArrayTest, DefaultArrayGrowsByTen)
{
    CmOrderedArray array;
    EXPECT_EQ(array.capacity(), 0);
    EXPECT_EQ(array.growStep(), 10);
    fill(array, {{1, 0}});
    EXPECT_EQ(array.capacity(), 10);
}

TEST_F(OrderedArrayTest, CountedArrayHoldsOneReferencePerElement)
{
    Entry a(1), b(2);
    {
        CmOrderedArray array;
        ASSERT_TRUE(array.setOwnership(CmContainer::kCounted));
        ASSERT_TRUE(array.add(&a));
        ASSERT_TRUE(array.add(&b));
        ASSERT_TRUE(array.add(&a));
        EXPECT_EQ(a.getRefCount(), 3);
        EXPECT_TRUE(array.removeIdentical(&a));
        EXPECT_EQ(a.getRefCount(), 2);
    }
    EXPECT_EQ(a.getRefCount(), 1);
    EXPECT_EQ(b.getRefCount(), 1);
}

// ---- Removing ----

TEST_F(OrderedArrayTest, RemoveTakesTheElementThatIsEqual)
{
    CmOrderedArray array;
    fill(array, {{5, 1}, {5, 2}, {5, 3}, {1, 4}});
    const Entry second(5, 2), stranger(5, 9), absent(7, 1);
    EXPECT_TRUE(array.remove(const_cast<Entry*>(&second)));
    EXPECT_EQ(contents(array), (Pairs{{1, 4}, {5, 1}, {5, 3}}));
    // Compares equal, but equal to none.
    EXPECT_FALSE(array.remove(const_cast<Entry*>(&stranger)));
    EXPECT_FALSE(array.remove(const_cast<Entry*>(&absent)));
    EXPECT_FALSE(array.remove(nullptr));
    EXPECT_EQ(array.count(), 3);
}

TEST_F(OrderedArrayTest, RemoveIdenticalPassesOverEqualTwins)
{
    CmOrderedArray array;
    ASSERT_TRUE(array.setOwnership(CmContainer::kCounted));
    Entry filler(1), twin(5, 1), original(5, 1), later(9);
    for (Entry* entry : {&filler, &twin, &original, &later})
        ASSERT_TRUE(array.add(entry));
    const Entry outsider(5, 1);
    EXPECT_FALSE(array.removeIdentical(&outsider));
    EXPECT_TRUE(array.removeIdentical(&original));
    ASSERT_EQ(array.count(), 3);
    EXPECT_EQ(array.at(1), &twin);
    EXPECT_EQ(array.indexOf(&original), -1);
    array.removeAll();
}

TEST_F(OrderedArrayTest, RemoveAtOutsideTheRangeChangesNothing)
{
    CmOrderedArray array;
    fill(array, {{1, 0}, {2, 0}});
    EXPECT_FALSE(array.removeAt(-1));
    EXPECT_FALSE(array.removeAt(2));
    EXPECT_TRUE(array.removeAt(0));
    EXPECT_EQ(contents(array), (Pairs{{2, 0}}));
    array.removeAll();
    EXPECT_TRUE(array.isEmpty());
    EXPECT_EQ(array.capacity(), 10) << "removeAll keeps the slots";
}

// ---- Iterators ----

TEST_F(OrderedArrayTest, RemovingAtTheIteratorContinuesWithTheNextElement)
{
    CmOrderedArray array;
    fill(array, {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}});
    auto iterator = array.newIterator();
    std::vector<int32_t> seen;
    while (!iterator->isDone()) {
        const auto* entry = static_cast<const Entry*>(iterator->current());
        seen.push_back(entry->order());
        if (entry->order() % 2 == 0) {
            EXPECT_EQ(array.indexOfIteratorElement(*iterator), array.indexOf(entry));
            ASSERT_TRUE(array.removeAtIterator(*iterator));
        } else {
            (void)iterator->next();
        }
    }
    EXPECT_EQ(seen, (std::vector<int32_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(contents(array), (Pairs{{1, 0}, {3, 0}, {5, 0}}));
    EXPECT_EQ(array.indexOfIteratorElement(*iterator), -1) << "done";
    EXPECT_FALSE(array.removeAtIterator(*iterator));
}

TEST_F(OrderedArrayTest, ForeignIteratorIsFoundByIdentityButNotRemovedThrough)
{
    Entry a(1), b(2), c(3);
    CmOrderedArray array;
    CmLinkedList list;
    for (Entry* entry : {&c, &a, &b}) {
        ASSERT_TRUE(array.add(entry));
        ASSERT_TRUE(list.add(entry));
    }
    auto iterator = list.newIterator(); // stands on c
    EXPECT_EQ(array.indexOfIteratorElement(*iterator), 2);
    EXPECT_FALSE(array.removeAtIterator(*iterator));
    EXPECT_EQ(array.count(), 3);
    const Entry copy(3);
    CmLinkedList other;
    ASSERT_TRUE(other.add(const_cast<Entry*>(&copy)));
    EXPECT_EQ(array.indexOfIteratorElement(*other.newIterator()), -1) << "equal is not identical";
}

// ---- Construction and copying ----

TEST_F(OrderedArrayTest, BuiltFromAnyContainerIsSortedAndFixedInSize)
{
    Entry a(3, 1), b(1, 2), c(3, 3), d(2, 4);
    CmLinkedList list;
    for (Entry* entry : {&a, &b, &c, &d})
        ASSERT_TRUE(list.add(entry));
    CmOrderedArray array(list);
    EXPECT_EQ(contents(array), (Pairs{{1, 2}, {2, 4}, {3, 1}, {3, 3}}));
    EXPECT_EQ(array.capacity(), 4);
    EXPECT_EQ(array.growStep(), 0);
    Entry e(0);
    EXPECT_FALSE(array.add(&e));
}

TEST_F(OrderedArrayTest, CopyAndAssignmentTakeCapacityGrowStepAndElements)
{
    CmOrderedArray source(4, 3);
    fill(source, {{2, 1}, {1, 2}, {2, 3}});
    const CmOrderedArray copy(source);
    EXPECT_EQ(contents(copy), contents(source));
    EXPECT_EQ(copy.growStep(), 3);
    EXPECT_NE(copy.at(0), source.at(0)) << "an owning array copies clones";

    CmOrderedArray assigned(1, 0);
    fill(assigned, {{9, 9}});
    assigned = source;
    EXPECT_EQ(contents(assigned), contents(source));
    EXPECT_EQ(assigned.capacity(), 4);
    EXPECT_EQ(assigned.growStep(), 3);
}

TEST_F(OrderedArrayTest, ShrinkingReleasesTheElementsBeyondTheNewCapacity)
{
    CmOrderedArray array;
    fill(array, {{3, 0}, {1, 0}, {2, 0}});
    const int32_t live = Entry::s_live;
    ASSERT_TRUE(array.setCapacity(2));
    EXPECT_EQ(Entry::s_live, live - 1);
    EXPECT_EQ(contents(array), (Pairs{{1, 0}, {2, 0}}));
    ASSERT_TRUE(array.setCapacity(0));
    EXPECT_TRUE(array.isEmpty());
    EXPECT_EQ(array.capacity(), 0);
}

}  // namespace orderedarray_test
