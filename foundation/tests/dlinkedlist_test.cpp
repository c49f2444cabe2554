#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <list>
#include <random>
#include <vector>

#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cmdlinkedlist.h"
#include "foundation/object/cmlinkedlist.h"

namespace dlinkedlist_test {

namespace {

// Equal by value; counts its live instances so that leaks and double releases show.
class Val : public CmObject {
    CM_DECLARE_CLASS(Val, CmObject)
public:
    explicit Val(int32_t value = 0) : m_value(value) { ++s_live; }
    Val(const Val& other) : CmObject(other), m_value(other.m_value) { ++s_live; }
    ~Val() override { --s_live; }
    bool isEqual(const CmObject* other) const override
    {
        const auto* v = castTo<const Val>(const_cast<CmObject*>(other));
        return v && v->m_value == m_value;
    }
    int32_t value() const { return m_value; }
    static inline int32_t s_live = 0;

private:
    int32_t m_value;
};

int32_t valueOf(const CmObject* object)
{
    return object ? static_cast<const Val*>(object)->value() : -1;
}

std::vector<int32_t> forward(const CmDLinkedList& list)
{
    std::vector<int32_t> values;
    CmDLinkedListIterator it(list);
    while (CmObject* o = it.next())
        values.push_back(valueOf(o));
    return values;
}

std::vector<int32_t> backward(const CmDLinkedList& list)
{
    std::vector<int32_t> values;
    CmDLinkedListIterator it(list);
    it.last();
    while (CmObject* o = it.previous())
        values.push_back(valueOf(o));
    return values;
}

} // namespace

CM_CLASS_WITHOUT_RECORD(Val)

TEST(DLinkedList, InsertAtCountFailsAndEqualityIsNotIdentity)
{
    Val a(1), b(2), twin(2);
    CmDLinkedList list; // mode 0
    ASSERT_TRUE(list.append(&a));
    EXPECT_FALSE(list.insertAt(1, &b)) << "insertAt(count) is not appending";
    EXPECT_FALSE(list.insertAt(-1, &b));
    EXPECT_TRUE(list.insertAt(0, &b));
    EXPECT_EQ(forward(list), (std::vector<int32_t>{2, 1}));

    EXPECT_FALSE(list.remove(&twin)) << "remove goes by identity";
    EXPECT_EQ(list.findEqual(&twin), &b);
    EXPECT_EQ(list.indexOfEqual(&twin), 0);
    EXPECT_EQ(list.countEqual(&twin), 1);
    EXPECT_FALSE(list.add(nullptr));
    EXPECT_EQ(list.at(2), nullptr);
    EXPECT_EQ(list.at(-1), nullptr);
    EXPECT_EQ(list.count(), 2);
}

TEST(DLinkedList, PopBackOfTheOnlyElementEmptiesBothEnds)
{
    Val a(7);
    CmDLinkedList list;
    EXPECT_EQ(list.popBack(), nullptr);
    EXPECT_EQ(list.popFront(), nullptr);
    ASSERT_TRUE(list.append(&a));
    EXPECT_EQ(list.popBack(), &a);
    EXPECT_EQ(list.first(), nullptr);
    EXPECT_EQ(list.last(), nullptr);
    EXPECT_TRUE(list.isEmpty());
    // The ends must be usable again, not dangling.
    ASSERT_TRUE(list.prepend(&a));
    EXPECT_EQ(list.first(), &a);
    EXPECT_EQ(list.last(), &a);
}

TEST(DLinkedList, ReferenceCountsFollowTheMode)
{
    struct Case { uint16_t mode; int32_t whileHeld; };
    const Case cases[] = {{CmContainer::kPlain, 1}, {CmContainer::kCounted, 2}};
    for (const auto& c : cases) {
        Val* v = new Val(3);
        {
            CmDLinkedList list;
            ASSERT_TRUE(list.setOwnership(c.mode));
            ASSERT_TRUE(list.append(v));
            EXPECT_EQ(v->getRefCount(), c.whileHeld) << "mode " << c.mode;
            ASSERT_TRUE(list.remove(v));
            EXPECT_EQ(v->getRefCount(), 1) << "mode " << c.mode;
            ASSERT_TRUE(list.append(v));
        } // the destructor releases per mode
        EXPECT_EQ(v->getRefCount(), 1) << "mode " << c.mode;
        v->releaseReference();
    }
    {
        CmDLinkedList owning;
        ASSERT_TRUE(owning.setOwnership(CmContainer::kOwned));
        ASSERT_TRUE(owning.append(new Val(1)));
        ASSERT_TRUE(owning.append(new Val(2)));
        ASSERT_TRUE(owning.replaceAt(0, new Val(9))); // the old one is released
        EXPECT_EQ(Val::s_live, 2);
        CmObject* popped = owning.popFront(); // handed over, not released
        EXPECT_EQ(Val::s_live, 2);
        EXPECT_EQ(valueOf(popped), 9);
        popped->releaseReference();
    }
    EXPECT_EQ(Val::s_live, 0);
}

TEST(DLinkedList, IteratorsWalkBothWaysAndInsertNextToTheirNode)
{
    Val v[5] = {Val(0), Val(1), Val(2), Val(3), Val(4)};
    CmDLinkedList list;
    CmDLinkedListIterator empty(list);
    EXPECT_FALSE(list.insertBeforeIterator(empty, &v[0])) << "an empty list has no current node";
    ASSERT_TRUE(list.append(&v[1]));
    ASSERT_TRUE(list.append(&v[3]));

    CmDLinkedListIterator it(list);
    EXPECT_TRUE(list.insertBeforeIterator(it, &v[0]));
    it.next(); // on 3
    EXPECT_TRUE(list.insertBeforeIterator(it, &v[2]));
    EXPECT_TRUE(list.insertAfterIterator(it, &v[4]));
    EXPECT_EQ(list.indexOfIterator(it), 3);
    EXPECT_EQ(forward(list), (std::vector<int32_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(backward(list), (std::vector<int32_t>{4, 3, 2, 1, 0}));

    EXPECT_TRUE(list.removeAtIterator(it));
    EXPECT_EQ(valueOf(it.current()), 4) << "the iterator stands on the element after the removed one";
    it.last();
    EXPECT_TRUE(list.removeAtIterator(it));
    EXPECT_TRUE(it.isDone());
    EXPECT_FALSE(list.insertAfterIterator(it, &v[3]));
    EXPECT_EQ(list.indexOfIterator(it), -1);
    EXPECT_EQ(backward(list), (std::vector<int32_t>{2, 1, 0}));

    CmDLinkedList other;
    ASSERT_TRUE(other.append(&v[0]));
    CmDLinkedListIterator foreign(other);
    EXPECT_FALSE(list.insertAfterIterator(foreign, &v[4]));
    EXPECT_FALSE(list.removeAtIterator(foreign));

    Val two(2), none(8);
    EXPECT_TRUE(list.insertAfterEqual(&two, &v[3]));
    EXPECT_TRUE(list.insertBeforeEqual(&two, &v[4]));
    EXPECT_FALSE(list.insertBeforeEqual(&none, &v[4]));
    EXPECT_EQ(forward(list), (std::vector<int32_t>{0, 1, 4, 2, 3}));
    EXPECT_EQ(backward(list), (std::vector<int32_t>{3, 2, 4, 1, 0}));
}

TEST(DLinkedList, AssignCopiesAndSelfAssignmentKeeps)
{
    {
        CmDLinkedList source;
        ASSERT_TRUE(source.setOwnership(CmContainer::kOwned));
        ASSERT_TRUE(source.append(new Val(1)));
        ASSERT_TRUE(source.append(new Val(2)));
        EXPECT_TRUE(source.assign(source));
        EXPECT_EQ(forward(source), (std::vector<int32_t>{1, 2}));

        CmDLinkedList target;
        ASSERT_TRUE(target.setOwnership(CmContainer::kOwned));
        ASSERT_TRUE(target.append(new Val(5)));
        ASSERT_TRUE(target.assign(source)); // owned: clones
        EXPECT_EQ(forward(target), (std::vector<int32_t>{1, 2}));
        EXPECT_NE(target.first(), source.first());
        EXPECT_EQ(Val::s_live, 4);

        // Works from any container, here a singly linked list.
        CmLinkedList plain;
        Val x(6);
        ASSERT_TRUE(plain.append(&x));
        ASSERT_TRUE(target.assign(plain));
        EXPECT_EQ(target.ownership(), CmContainer::kPlain);
        EXPECT_EQ(target.first(), &x);
    }
    EXPECT_EQ(Val::s_live, 0);
}

// Every ownership mode, driven by random operations and checked against std::list after each step:
// order both ways, count, and the references the list holds.
TEST(DLinkedList, AgreesWithStdListUnderRandomOperations)
{
    for (uint16_t mode : {CmContainer::kPlain, CmContainer::kOwned, CmContainer::kCounted}) {
        SCOPED_TRACE(mode);
        std::mt19937 random(1234u + mode);
        auto pick = [&](int32_t n) { return static_cast<int32_t>(random() % static_cast<uint32_t>(n)); };

        // Modes 0 and 2 use a pool the test keeps alive; mode 1 gets a fresh object per insertion.
        const int32_t liveBefore = Val::s_live;
        std::vector<Val*> pool;
        for (int32_t v = 0; v < 32; ++v)
            pool.push_back(new Val(v % 12));
        auto fresh = [&]() -> CmObject* {
            Val* p = pool[static_cast<size_t>(pick(32))];
            return mode == CmContainer::kOwned ? new Val(p->value()) : p;
        };
        // A fresh object the list did not take.
        auto dispose = [&](CmObject* o) {
            if (mode == CmContainer::kOwned)
                o->releaseReference();
        };
        // A popped element comes with the reference the list held.
        auto takeBack = [&](CmObject* o) {
            if (mode != CmContainer::kPlain)
                o->releaseReference();
        };

        CmDLinkedList list;
        ASSERT_TRUE(list.setOwnership(mode));
        std::list<CmObject*> model;
        auto modelAt = [&](int32_t i) { return std::next(model.begin(), i); };

        for (int step = 0; step < 3000; ++step) {
            const int32_t n = static_cast<int32_t>(model.size());
            CmObject* o = fresh();
            bool inserted = false;
            switch (pick(12)) {
            case 0:
                inserted = list.append(o);
                model.push_back(o);
                break;
            case 1:
                inserted = list.prepend(o);
                model.push_front(o);
                break;
            case 2: {
                const int32_t i = pick(n + 1); // n itself must fail
                inserted = list.insertAt(i, o);
                ASSERT_EQ(inserted, i < n);
                if (inserted)
                    model.insert(modelAt(i), o);
                break;
            }
            case 3:
                if (n > 0) {
                    const int32_t i = pick(n);
                    ASSERT_TRUE(list.removeAt(i));
                    model.erase(modelAt(i));
                }
                break;
            case 4:
                if (CmObject* p = list.popFront()) {
                    ASSERT_EQ(p, model.front());
                    model.pop_front();
                    takeBack(p);
                }
                break;
            case 5:
                if (CmObject* p = list.popBack()) {
                    ASSERT_EQ(p, model.back());
                    model.pop_back();
                    takeBack(p);
                }
                break;
            case 6:
                if (n > 0) {
                    const int32_t i = pick(n);
                    inserted = list.replaceAt(i, o);
                    *modelAt(i) = o;
                }
                break;
            case 7:
                if (n > 0) { // removes the very object found at a random place
                    CmObject* target = *modelAt(pick(n));
                    ASSERT_TRUE(list.remove(target));
                    model.erase(std::find(model.begin(), model.end(), target));
                }
                break;
            case 8:
            case 9: { // walk an iterator a random number of steps, then insert or remove there
                CmDLinkedListIterator it(list);
                auto pos = model.begin();
                for (int32_t k = pick(n + 1); k > 0; --k, ++pos)
                    it.next();
                ASSERT_EQ(it.isDone(), pos == model.end());
                if (pick(3) == 0) {
                    const bool ok = list.removeAtIterator(it);
                    ASSERT_EQ(ok, pos != model.end());
                    if (ok)
                        pos = model.erase(pos);
                    ASSERT_EQ(it.current(), pos == model.end() ? nullptr : *pos);
                } else {
                    const bool before = pick(2) == 0;
                    inserted = before ? list.insertBeforeIterator(it, o) : list.insertAfterIterator(it, o);
                    ASSERT_EQ(inserted, pos != model.end());
                    if (inserted)
                        model.insert(before ? pos : std::next(pos), o);
                }
                break;
            }
            case 10: {
                const Val probe(pick(12));
                auto found = std::find_if(model.begin(), model.end(), [&](CmObject* e) { return e->isEqual(&probe); });
                ASSERT_EQ(list.findEqual(&probe), found == model.end() ? nullptr : *found);
                ASSERT_EQ(list.indexOfEqual(&probe),
                          found == model.end() ? -1 : static_cast<int32_t>(std::distance(model.begin(), found)));
                const auto same = std::count_if(model.begin(), model.end(), [&](CmObject* e) { return e->isEqual(&probe); });
                ASSERT_EQ(list.countEqual(&probe), same);
                if (found != model.end() && pick(2) == 0) {
                    const bool before = pick(2) == 0;
                    inserted = before ? list.insertBeforeEqual(&probe, o) : list.insertAfterEqual(&probe, o);
                    ASSERT_TRUE(inserted);
                    model.insert(before ? found : std::next(found), o);
                }
                break;
            }
            default:
                if (pick(40) == 0) {
                    list.removeAll();
                    model.clear();
                }
                break;
            }
            if (!inserted)
                dispose(o);

            ASSERT_EQ(list.count(), static_cast<int32_t>(model.size())) << "step " << step;
            CmDLinkedListIterator it(list);
            for (CmObject* e : model)
                ASSERT_EQ(it.next(), e) << "step " << step;
            ASSERT_TRUE(it.isDone());
            it.last();
            for (auto r = model.rbegin(); r != model.rend(); ++r)
                ASSERT_EQ(it.previous(), *r) << "step " << step;
            ASSERT_EQ(list.first(), model.empty() ? nullptr : model.front());
            ASSERT_EQ(list.last(), model.empty() ? nullptr : model.back());
            if (mode == CmContainer::kCounted) {
                for (Val* p : pool)
                    ASSERT_EQ(p->getRefCount(), 1 + std::count(model.begin(), model.end(), p)) << "step " << step;
            }
            if (mode == CmContainer::kOwned) {
                ASSERT_EQ(Val::s_live - liveBefore, 32 + static_cast<int32_t>(model.size())) << "step " << step;
            }
        }
        list.removeAll();
        EXPECT_EQ(Val::s_live - liveBefore, 32);
        for (Val* p : pool) {
            EXPECT_EQ(p->getRefCount(), 1);
            p->releaseReference();
        }
    }
}

} // namespace dlinkedlist_test
