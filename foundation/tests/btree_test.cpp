#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <set>
#include <vector>

#include "foundation/object/cmbtree.h"
#include "foundation/object/cmclassinfo.h"

namespace btree_test {

namespace {

// Ordered by key; the serial tells apart elements with equal keys. Counts live instances so that
// the owned mode's releases can be checked.
class Keyed : public CmObject {
    CM_DECLARE_CLASS(Keyed, CmObject)
public:
    explicit Keyed(int32_t key = 0, int32_t serial = 0) : m_key(key), m_serial(serial) { ++s_live; }
    Keyed(const Keyed& other) : CmObject(other), m_key(other.m_key), m_serial(other.m_serial) { ++s_live; }
    ~Keyed() override { --s_live; }

    int32_t compare(const CmObject* other) const override
    {
        const int32_t k = static_cast<const Keyed*>(other)->m_key;
        return m_key < k ? -1 : (m_key > k ? 1 : 0);
    }
    int32_t key() const { return m_key; }
    int32_t serial() const { return m_serial; }
    static int32_t live() { return s_live; }

private:
    int32_t m_key;
    int32_t m_serial;
    static inline int32_t s_live = 0;
};

std::vector<int32_t> keysOf(const CmBTree& tree)
{
    std::vector<int32_t> keys;
    auto walker = tree.newIterator();
    while (!walker->isDone())
        keys.push_back(static_cast<Keyed*>(walker->next())->key());
    return keys;
}

std::vector<int32_t> keysBackwards(const CmBTree& tree)
{
    std::vector<int32_t> keys;
    auto walker = tree.newIterator();
    walker->last();
    while (!walker->isDone())
        keys.push_back(static_cast<Keyed*>(walker->previous())->key());
    return keys;
}

} // namespace

CM_CLASS_WITHOUT_RECORD(Keyed)

TEST(BTree, OrdersBelowThreeBecomeThree)
{
    for (int32_t order : {-5, 0, 1, 2, 3})
        EXPECT_EQ(CmBTree(order).getOrder(), 3) << order;
    EXPECT_EQ(CmBTree(64).getOrder(), 64);
    const CmClassInfo* info = CmBTree::ownClassInfo();
    ASSERT_NE(info, nullptr);
    Orvantide::IPtr<CmObject> made = info->createInstance();
    ASSERT_NE(made.get(), nullptr);
    EXPECT_EQ(static_cast<CmBTree*>(made.get())->getOrder(), 3);
}

TEST(BTree, OrderThreeWithSevenAscendingKeysStaysSmallAndOrdered)
{
    CmBTree tree(3);
    ASSERT_TRUE(tree.setOwnership(CmContainer::kOwned));
    for (int32_t k = 1; k <= 7; ++k) {
        ASSERT_TRUE(tree.add(new Keyed(k)));
    }
    EXPECT_TRUE(tree.isConsistent());
    EXPECT_EQ(tree.depth(), 3);
    EXPECT_EQ(keysOf(tree), (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(keysBackwards(tree), (std::vector<int32_t>{7, 6, 5, 4, 3, 2, 1}));
}

TEST(BTree, EqualElementsAreKeptCountedAndRemovedOneAtATime)
{
    const int32_t before = Keyed::live();
    {
        CmBTree tree(4);
        ASSERT_TRUE(tree.setOwnership(CmContainer::kOwned));
        for (int32_t serial = 0; serial < 5; ++serial) {
            ASSERT_TRUE(tree.add(new Keyed(2, serial)));
            ASSERT_TRUE(tree.add(new Keyed(serial * 3)));
        }
        const Keyed probe(2);
        EXPECT_EQ(tree.countEqual(&probe), 5);
        EXPECT_TRUE(tree.containsEqual(&probe));
        EXPECT_TRUE(tree.remove(const_cast<Keyed*>(&probe)));
        EXPECT_EQ(tree.countEqual(&probe), 4);
        EXPECT_EQ(tree.count(), 9);
        EXPECT_EQ(Keyed::live(), before + 1 + 9);
        const Keyed missing(100);
        EXPECT_FALSE(tree.remove(const_cast<Keyed*>(&missing)));
        EXPECT_EQ(tree.findEqual(&missing), nullptr);
        EXPECT_TRUE(tree.isConsistent());
    }
    EXPECT_EQ(Keyed::live(), before);
}

TEST(BTree, RemovingTheLastElementLeavesAnEmptyTree)
{
    CmBTree tree;
    Keyed only(1);
    ASSERT_TRUE(tree.add(&only));
    EXPECT_TRUE(tree.contains(&only));
    EXPECT_TRUE(tree.remove(&only));
    EXPECT_EQ(tree.count(), 0);
    EXPECT_EQ(tree.depth(), 0);
    EXPECT_TRUE(tree.newIterator()->isDone());
    EXPECT_FALSE(tree.remove(&only));
}

TEST(BTree, IteratorRemovalTakesExactlyTheElementItStandsOn)
{
    // Many equal keys spread over several nodes: the removal must not take a twin.
    CmBTree tree(3);
    std::vector<std::unique_ptr<Keyed>> items;
    for (int32_t serial = 0; serial < 40; ++serial) {
        items.push_back(std::make_unique<Keyed>(serial % 3 == 0 ? 5 : serial % 7, serial));
        ASSERT_TRUE(tree.add(items.back().get()));
    }
    for (int32_t round = 0; round < 40; ++round) {
        auto walker = tree.newIterator();
        const int32_t steps = (round * 11) % tree.count();
        for (int32_t i = 0; i < steps; ++i)
            (void)walker->next();
        auto* target = static_cast<Keyed*>(walker->current());
        CmObject* after = tree.at(steps + 1);
        ASSERT_TRUE(tree.removeAtIterator(*walker));
        EXPECT_FALSE(tree.contains(target)) << round;
        EXPECT_EQ(walker->current(), after) << round;
        ASSERT_TRUE(tree.isConsistent()) << round;
    }
    EXPECT_EQ(tree.count(), 0);
}

TEST(BTree, MatchesMultisetUnderRandomAddsAndRemovals)
{
    for (int32_t order : {3, 4, 64}) {
        std::mt19937 random(static_cast<uint32_t>(order));
        std::uniform_int_distribution<int32_t> keys(0, 199);
        CmBTree tree(order);
        ASSERT_TRUE(tree.setOwnership(CmContainer::kOwned));
        std::multiset<int32_t> oracle;
        const int32_t before = Keyed::live();
        for (int32_t step = 0; step < 6000; ++step) {
            const int32_t action = static_cast<int32_t>(random() % 10);
            if (action < 5 || oracle.empty()) {
                const int32_t k = keys(random);
                ASSERT_TRUE(tree.add(new Keyed(k, step)));
                oracle.insert(k);
            } else if (action < 8) {
                const int32_t k = keys(random);
                Keyed probe(k);
                const auto found = oracle.find(k);
                ASSERT_EQ(tree.remove(&probe), found != oracle.end()) << order << " " << step;
                if (found != oracle.end())
                    oracle.erase(found);
            } else {
                const int32_t index = static_cast<int32_t>(random() % oracle.size());
                auto walker = tree.newIterator();
                for (int32_t i = 0; i < index; ++i)
                    (void)walker->next();
                ASSERT_TRUE(action == 8 ? tree.removeAtIterator(*walker) : tree.removeAt(index));
                oracle.erase(std::next(oracle.begin(), index));
            }
            if (step % 500 == 0) {
                ASSERT_TRUE(tree.isConsistent()) << order << " " << step;
            }
        }
        ASSERT_TRUE(tree.isConsistent()) << order;
        EXPECT_EQ(keysOf(tree), std::vector<int32_t>(oracle.begin(), oracle.end())) << order;
        EXPECT_EQ(keysBackwards(tree), std::vector<int32_t>(oracle.rbegin(), oracle.rend())) << order;
        EXPECT_EQ(tree.count(), static_cast<int32_t>(oracle.size()));
        EXPECT_EQ(Keyed::live(), before + tree.count());
        tree.removeAll();
        EXPECT_EQ(Keyed::live(), before) << order;
    }
}

TEST(BTree, CopiesTakeOrderModeAndClones)
{
    const int32_t before = Keyed::live();
    {
        CmBTree tree(5);
        ASSERT_TRUE(tree.setOwnership(CmContainer::kOwned));
        for (int32_t k : {4, 1, 3, 1, 2}) {
            ASSERT_TRUE(tree.add(new Keyed(k)));
        }
        CmBTree copy(tree);
        EXPECT_EQ(copy.getOrder(), 5);
        EXPECT_EQ(keysOf(copy), (std::vector<int32_t>{1, 1, 2, 3, 4}));
        EXPECT_NE(copy.at(0), tree.at(0));
        CmBTree assigned(64);
        assigned = tree;
        EXPECT_EQ(assigned.getOrder(), 5);
        EXPECT_EQ(keysOf(assigned), keysOf(tree));
        assigned = assigned;
        EXPECT_EQ(assigned.count(), 5);
        EXPECT_EQ(Keyed::live(), before + 15);
    }
    EXPECT_EQ(Keyed::live(), before);
}

} // namespace btree_test
