#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchive.h"
#include "foundation/archive/fpersistentclasses.h"
#include "foundation/object/cmarray.h"
#include "foundation/object/cmassociation.h"
#include "foundation/object/cmclassdictionary.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cmcontainer.h"
#include "foundation/object/cmidlink.h"
#include "foundation/object/cmidlinkedlist.h"
#include "foundation/object/cmlinkedlist.h"
#include "foundation/object/cmtarray.h"
#include "foundation/object/cmtdlinkedlist.h"
#include "foundation/object/cmtlinkedlist.h"
#include "foundation/object/cmtqueue.h"
#include "foundation/object/cmtstack.h"
#include "foundation/stream/fmemorystream.h"

namespace containers_test {

namespace {

// An object that counts its live instances, equal and ordered by its value.
class Counted : public CmObject {
    CM_DECLARE_CLASS(Counted, CmObject)
public:
    explicit Counted(int32_t value = 0) : m_value(value) { ++s_live; }
    Counted(const Counted& other) : CmObject(other), m_value(other.m_value) { ++s_live; }
    ~Counted() override { --s_live; }

    bool isEqual(const CmObject* other) const override
    {
        return other && other->isA(kClassName) && static_cast<const Counted*>(other)->m_value == m_value;
    }
    int32_t compare(const CmObject* other) const override
    {
        const int32_t v = static_cast<const Counted*>(other)->m_value;
        return m_value < v ? -1 : (m_value > v ? 1 : 0);
    }

    int32_t value() const { return m_value; }
    static int32_t live() { return s_live; }

private:
    int32_t m_value;
    static inline int32_t s_live = 0;
};

class CountedLink : public CmIDLink {
    CM_DECLARE_CLASS(CountedLink, CmIDLink)
public:
    explicit CountedLink(int32_t value = 0) : m_value(value) { ++s_live; }
    CountedLink(const CountedLink& other) : CmIDLink(other), m_value(other.m_value) { ++s_live; }
    ~CountedLink() override { --s_live; }

    bool isEqual(const CmObject* other) const override
    {
        return other && other->isA(kClassName) && static_cast<const CountedLink*>(other)->m_value == m_value;
    }
    int32_t compare(const CmObject* other) const override
    {
        const int32_t v = static_cast<const CountedLink*>(other)->m_value;
        return m_value < v ? -1 : (m_value > v ? 1 : 0);
    }

    int32_t value() const { return m_value; }
    static int32_t live() { return s_live; }

private:
    int32_t m_value;
    static inline int32_t s_live = 0;
};

} // namespace

CM_CLASS_WITHOUT_RECORD(Counted)
CM_CLASS_WITHOUT_RECORD(CountedLink)

namespace {

int32_t valueOf(const CmObject* object)
{
    if (!object)
        return -1;
    if (object->isA("CountedLink"))
        return static_cast<const CountedLink*>(object)->value();
    return static_cast<const Counted*>(object)->value();
}

// The values of a container, walked forwards (or backwards) by a fresh iterator.
std::vector<int32_t> valuesOf(const CmContainer& container, bool backwards = false)
{
    std::vector<int32_t> values;
    auto iterator = container.newIterator();
    if (backwards)
        iterator->last();
    while (!iterator->isDone())
        values.push_back(valueOf(backwards ? iterator->previous() : iterator->next()));
    return values;
}

enum class Kind { List, Array, IDList };

const char* nameOf(Kind kind)
{
    return kind == Kind::List ? "CmLinkedList" : kind == Kind::Array ? "CmArray" : "CmIDLinkedList";
}

std::unique_ptr<CmContainer> makeContainer(Kind kind)
{
    switch (kind) {
    case Kind::List:
        return std::make_unique<CmLinkedList>();
    case Kind::Array:
        return std::make_unique<CmArray>(2, 3);
    case Kind::IDList:
        return std::make_unique<CmIDLinkedList>();
    }
    return nullptr;
}

CmObject* makeElement(Kind kind, int32_t value)
{
    if (kind == Kind::IDList)
        return new CountedLink(value);
    return new Counted(value);
}

int32_t liveOf(Kind kind)
{
    return kind == Kind::IDList ? CountedLink::live() : Counted::live();
}

bool replaceAt(CmContainer& container, int32_t index, CmObject* object)
{
    if (auto* list = castTo<CmLinkedList>(&container))
        return list->setAt(index, object);
    if (auto* array = castTo<CmArray>(&container))
        return array->setAt(index, object);
    return castTo<CmIDLinkedList>(&container)->replaceAt(index, static_cast<CmIDLink*>(object));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Ownership modes

TEST(ContainerOwnership, AddRemoveReplaceClearReleasePerMode)
{
    // Reference count an element has while held, and whether removal destroys it.
    struct Case { uint16_t mode; int32_t heldCount; };
    const Case modes[] = {{CmContainer::kPlain, 1}, {CmContainer::kOwned, 1}, {CmContainer::kCounted, 2}};
    for (Kind kind : {Kind::List, Kind::Array, Kind::IDList}) {
        for (const Case& c : modes) {
            SCOPED_TRACE(testing::Message() << nameOf(kind) << " mode " << c.mode);
            const int32_t liveBefore = liveOf(kind);
            // What the test itself still holds (modes 0 and 2): released at the end.
            std::vector<CmObject*> ours;
            {
                auto container = makeContainer(kind);
                ASSERT_TRUE(container->setOwnership(c.mode));
                for (int32_t v = 0; v < 5; ++v) {
                    CmObject* element = makeElement(kind, v);
                    ASSERT_TRUE(container->add(element));
                    EXPECT_EQ(element->getRefCount(), c.heldCount);
                    if (c.mode != CmContainer::kOwned)
                        ours.push_back(element);
                }
                EXPECT_EQ(container->count(), 5);
                EXPECT_EQ(liveOf(kind), liveBefore + 5);

                // Removal: released in modes 1 (destroyed) and 2 (back to our one reference).
                CmObject* second = container->at(1);
                ASSERT_TRUE(container->remove(second));
                if (c.mode == CmContainer::kOwned) {
                    EXPECT_EQ(liveOf(kind), liveBefore + 4);
                } else {
                    EXPECT_EQ(second->getRefCount(), 1);
                    EXPECT_FALSE(container->remove(second)) << "removed twice";
                }

                ASSERT_TRUE(container->removeAt(0));
                EXPECT_FALSE(container->removeAt(3));
                EXPECT_FALSE(container->removeAt(-1));
                EXPECT_EQ(valuesOf(*container), (std::vector<int32_t>{2, 3, 4}));

                // Replacement releases the old element and takes the new one per mode.
                CmObject* fresh = makeElement(kind, 9);
                CmObject* old = container->at(1);
                ASSERT_TRUE(replaceAt(*container, 1, fresh));
                EXPECT_EQ(fresh->getRefCount(), c.heldCount);
                if (c.mode != CmContainer::kOwned) {
                    ours.push_back(fresh);
                    EXPECT_EQ(old->getRefCount(), 1);
                }
                // Storing the element already there keeps it alive.
                ASSERT_TRUE(replaceAt(*container, 1, fresh));
                EXPECT_EQ(fresh->getRefCount(), c.heldCount);
                EXPECT_EQ(valueOf(container->at(1)), 9);
                EXPECT_FALSE(replaceAt(*container, 3, fresh));

                container->removeAll();
                EXPECT_TRUE(container->isEmpty());
                EXPECT_EQ(container->at(0), nullptr);
                if (c.mode == CmContainer::kOwned) {
                    EXPECT_EQ(liveOf(kind), liveBefore);
                }

                // Destruction releases what is still held.
                CmObject* last = makeElement(kind, 7);
                ASSERT_TRUE(container->add(last));
                if (c.mode != CmContainer::kOwned)
                    ours.push_back(last);
            }
            for (CmObject* element : ours) {
                EXPECT_EQ(element->getRefCount(), 1) << valueOf(element);
                element->releaseReference();
            }
            EXPECT_EQ(liveOf(kind), liveBefore);
        }
    }
}

TEST(ContainerOwnership, CountedListRaisesAndRestoresTheCount)
{
    auto object = Orvantide::IPtr<Counted>::adopt(new Counted(1));
    {
        CmLinkedList list;
        ASSERT_TRUE(list.setOwnership(CmContainer::kCounted));
        ASSERT_TRUE(list.add(object.get()));
        EXPECT_EQ(object->getRefCount(), 2);
        ASSERT_TRUE(list.remove(object.get()));
        EXPECT_EQ(object->getRefCount(), 1);
        ASSERT_TRUE(list.add(object.get()));
    }
    EXPECT_EQ(object->getRefCount(), 1);
}

TEST(ContainerOwnership, OwnedListDestroysItsElementButRemoveFirstHandsItBack)
{
    const int32_t before = Counted::live();
    {
        CmLinkedList list;
        ASSERT_TRUE(list.setOwnership(CmContainer::kOwned));
        ASSERT_TRUE(list.add(new Counted(1)));
        ASSERT_TRUE(list.add(new Counted(2)));
        auto taken = Orvantide::IPtr<CmObject>::adopt(list.removeFirst());
        ASSERT_TRUE(taken);
        EXPECT_EQ(valueOf(taken.get()), 1);
        EXPECT_EQ(taken->getRefCount(), 1);
        auto tail = Orvantide::IPtr<CmObject>::adopt(list.removeLast());
        EXPECT_EQ(valueOf(tail.get()), 2);
        EXPECT_EQ(list.removeFirst(), nullptr);
        EXPECT_EQ(list.removeLast(), nullptr);
        ASSERT_TRUE(list.add(new Counted(3)));
        EXPECT_EQ(Counted::live(), before + 3);
    }
    EXPECT_EQ(Counted::live(), before);
}

TEST(ContainerOwnership, FailedInsertionLeavesTheReferenceWithTheCaller)
{
    CmArray array(2, 0);
    ASSERT_TRUE(array.setOwnership(CmContainer::kOwned));
    ASSERT_TRUE(array.add(new Counted(1)));
    ASSERT_TRUE(array.add(new Counted(2)));
    auto third = Orvantide::IPtr<Counted>::adopt(new Counted(3));
    EXPECT_FALSE(array.add(third.get())) << "a fixed-size array is full";
    EXPECT_FALSE(array.insertAt(0, third.get()));
    EXPECT_EQ(third->getRefCount(), 1);
    EXPECT_EQ(array.count(), 2);
    EXPECT_EQ(array.capacity(), 2);
    EXPECT_FALSE(array.setOwnership(3));
    EXPECT_EQ(array.ownership(), CmContainer::kOwned);
}

TEST(ContainerOwnership, NullIsRefusedEverywhere)
{
    CmLinkedList list;
    CmArray array;
    CmIDLinkedList links;
    for (CmContainer* container : std::initializer_list<CmContainer*>{&list, &array, &links}) {
        EXPECT_FALSE(container->add(nullptr)) << container->getClassName();
        EXPECT_FALSE(container->remove(nullptr));
        EXPECT_EQ(container->findEqual(nullptr), nullptr);
        EXPECT_EQ(container->countEqual(nullptr), 0);
        EXPECT_EQ(container->count(), 0);
    }
    EXPECT_FALSE(list.prepend(nullptr));
    EXPECT_FALSE(list.insertAt(0, nullptr));
    EXPECT_FALSE(list.addSorted(nullptr));
    EXPECT_FALSE(array.insertAt(0, nullptr));
    EXPECT_FALSE(links.prependLink(nullptr));
    Counted notALink(1);
    EXPECT_FALSE(links.add(&notALink));
}

TEST(ContainerOwnership, SetCapacityReleasesTheElementsCutOff)
{
    const int32_t before = Counted::live();
    CmArray array(3, 0);
    ASSERT_TRUE(array.setOwnership(CmContainer::kOwned));
    for (int32_t v = 1; v <= 3; ++v)
        ASSERT_TRUE(array.add(new Counted(v)));
    ASSERT_TRUE(array.setCapacity(1));
    EXPECT_EQ(array.count(), 1);
    EXPECT_EQ(array.capacity(), 1);
    EXPECT_EQ(valueOf(array.at(0)), 1);
    EXPECT_EQ(Counted::live(), before + 1);
    ASSERT_TRUE(array.setCapacity(4));
    EXPECT_EQ(valueOf(array.at(0)), 1);
    EXPECT_FALSE(array.setCapacity(-1));
    ASSERT_TRUE(array.setCapacity(0));
    EXPECT_EQ(Counted::live(), before);
    EXPECT_EQ(array.capacity(), 0);
    auto extra = Orvantide::IPtr<Counted>::adopt(new Counted(5));
    EXPECT_FALSE(array.add(extra.get())) << "step 0, no slots";
}

// ---------------------------------------------------------------------------------------------
// Copying

TEST(ContainerCopy, OwnedCopyHoldsClonesSharedCopyHoldsReferences)
{
    struct Case { uint16_t mode; bool clones; int32_t countWhileCopied; };
    const Case cases[] = {{CmContainer::kPlain, false, 1}, {CmContainer::kOwned, true, 2},
                          {CmContainer::kCounted, false, 3}};
    for (Kind kind : {Kind::List, Kind::Array}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << nameOf(kind) << " mode " << c.mode);
            const int32_t before = Counted::live();
            std::vector<Orvantide::IPtr<Counted>> objects;
            for (int32_t v = 0; v < 3; ++v)
                objects.push_back(Orvantide::IPtr<Counted>::adopt(new Counted(v)));
            {
                auto source = makeContainer(kind);
                ASSERT_TRUE(source->setOwnership(c.mode));
                for (auto& object : objects) {
                    if (c.mode == CmContainer::kOwned)
                        object->addReference(); // the one the source takes over
                    ASSERT_TRUE(source->add(object.get()));
                }
                auto copy = Orvantide::IPtr<CmObject>::adopt(source->clone());
                auto* copied = castTo<CmContainer>(copy.get());
                ASSERT_NE(copied, nullptr);
                EXPECT_TRUE(copied->isClass(nameOf(kind)));
                EXPECT_EQ(copied->ownership(), c.mode);
                EXPECT_EQ(valuesOf(*copied), (std::vector<int32_t>{0, 1, 2}));
                EXPECT_EQ(copied->at(0) != objects[0].get(), c.clones);
                EXPECT_EQ(objects[0]->getRefCount(), c.countWhileCopied);
                EXPECT_EQ(Counted::live(), before + 3 + (c.clones ? 3 : 0));
            }
            for (auto& object : objects)
                EXPECT_EQ(object->getRefCount(), 1);
            objects.clear();
            EXPECT_EQ(Counted::live(), before);
        }
    }
}

TEST(ContainerCopy, AssignmentReplacesTheContents)
{
    CmLinkedList a;
    CmLinkedList b;
    ASSERT_TRUE(a.setOwnership(CmContainer::kOwned));
    ASSERT_TRUE(b.setOwnership(CmContainer::kOwned));
    ASSERT_TRUE(a.add(new Counted(1)));
    ASSERT_TRUE(b.add(new Counted(2)));
    ASSERT_TRUE(b.add(new Counted(3)));
    a = b;
    EXPECT_EQ(valuesOf(a), (std::vector<int32_t>{2, 3}));
    a = a;
    EXPECT_EQ(valuesOf(a), (std::vector<int32_t>{2, 3}));

    CmArray x(1, 0);
    CmArray y(4, 2);
    ASSERT_TRUE(y.setOwnership(CmContainer::kOwned));
    ASSERT_TRUE(y.add(new Counted(5)));
    x = y;
    EXPECT_EQ(x.capacity(), 4);
    EXPECT_EQ(x.growStep(), 2);
    EXPECT_EQ(valuesOf(x), (std::vector<int32_t>{5}));

    CmArray fromList(b);
    EXPECT_EQ(fromList.growStep(), 0);
    EXPECT_EQ(fromList.capacity(), 2);
    EXPECT_EQ(valuesOf(fromList), (std::vector<int32_t>{2, 3}));
    EXPECT_NE(fromList.at(0), b.at(0));
}

TEST(ContainerCopy, CopyIntoElementsOfAnotherModeIsRefused)
{
    Counted plain(1);
    CmLinkedList target;
    ASSERT_TRUE(target.add(&plain)); // mode 0
    CmLinkedList owning;
    ASSERT_TRUE(owning.setOwnership(CmContainer::kOwned));
    ASSERT_TRUE(owning.add(new Counted(2)));
    EXPECT_FALSE(target.copyFrom(owning)) << "the plain element would be released later";
    EXPECT_EQ(target.ownership(), CmContainer::kPlain);
    EXPECT_EQ(valuesOf(target), (std::vector<int32_t>{1}));
    target.removeAll();
    EXPECT_TRUE(target.copyFrom(owning));
    EXPECT_EQ(target.ownership(), CmContainer::kOwned);
}

TEST(ContainerCopy, IntrusiveListCopiesOnlyAsClones)
{
    const int32_t before = CountedLink::live();
    {
        CmIDLinkedList owning;
        ASSERT_TRUE(owning.setOwnership(CmContainer::kOwned));
        ASSERT_TRUE(owning.appendLink(new CountedLink(1)));
        ASSERT_TRUE(owning.appendLink(new CountedLink(2)));
        CmIDLinkedList copy(owning);
        EXPECT_EQ(valuesOf(copy), (std::vector<int32_t>{1, 2}));
        EXPECT_EQ(copy.getFirst()->getList(), &copy);
        EXPECT_EQ(owning.getFirst()->getList(), &owning);

        CountedLink a(1);
        CmIDLinkedList plain;
        ASSERT_TRUE(plain.appendLink(&a));
        CmIDLinkedList plainCopy;
        EXPECT_FALSE(plainCopy.copyFrom(plain)) << "a link cannot be in two lists";
        EXPECT_TRUE(plainCopy.isEmpty());
        EXPECT_EQ(valuesOf(plain), (std::vector<int32_t>{1}));
        plain.removeAll();
    }
    EXPECT_EQ(CountedLink::live(), before);
}

// ---------------------------------------------------------------------------------------------
// Lists

TEST(LinkedList, AddSortedKeepsOrderAndPutsEqualsAfter)
{
    struct Case { int32_t value; std::vector<int32_t> expected; int32_t newIndex; };
    const Case cases[] = {
        {5, {5, 5, 7}, 0}, // equal to the head and less than the tail: before the head
        {7, {5, 7, 7}, 2}, // equal to the tail: after it
        {6, {5, 6, 7}, 1},
        {1, {1, 5, 7}, 0},
        {9, {5, 7, 9}, 2},
    };
    for (const Case& c : cases) {
        Counted five(5), seven(7), added(c.value);
        CmLinkedList list;
        CmIDLinkedList links;
        CountedLink lfive(5), lseven(7), ladded(c.value);
        ASSERT_TRUE(list.addSorted(&five));
        ASSERT_TRUE(list.addSorted(&seven));
        ASSERT_TRUE(list.addSorted(&added));
        EXPECT_EQ(valuesOf(list), c.expected) << c.value;
        EXPECT_EQ(list.at(c.newIndex), &added) << c.value;
        ASSERT_TRUE(links.addSorted(&lfive));
        ASSERT_TRUE(links.addSorted(&lseven));
        ASSERT_TRUE(links.addSorted(&ladded));
        EXPECT_EQ(valuesOf(links), c.expected) << c.value;
        EXPECT_EQ(links.at(c.newIndex), &ladded) << c.value;
        links.removeAll();
    }
    // Middle insertions after a run of equal elements.
    Counted a(1), b(3), c(3), d(8), e(3);
    CmLinkedList list;
    for (Counted* o : {&a, &b, &c, &d, &e})
        ASSERT_TRUE(list.addSorted(o));
    EXPECT_EQ(list.indexOfIterator(*list.newIterator()), 0);
    EXPECT_EQ(list.at(3), &e);
}

TEST(LinkedList, InsertNextToEqualsAndIterators)
{
    Counted a(1), b(2), c(3), x(10), y(11), z(12), w(13);
    CmLinkedList list;
    ASSERT_TRUE(list.add(&a));
    ASSERT_TRUE(list.add(&b));
    ASSERT_TRUE(list.add(&c));
    Counted two(2);
    ASSERT_TRUE(list.insertAfterEqual(&two, &x));
    ASSERT_TRUE(list.insertBeforeEqual(&two, &y));
    Counted absent(99);
    EXPECT_FALSE(list.insertAfterEqual(&absent, &z));
    EXPECT_EQ(valuesOf(list), (std::vector<int32_t>{1, 11, 2, 10, 3}));

    CmLinkedListIterator it(list);
    it.last();
    ASSERT_TRUE(list.insertAfterIterator(it, &z));
    ASSERT_TRUE(list.insertBeforeIterator(it, &w));
    EXPECT_EQ(valuesOf(list), (std::vector<int32_t>{1, 11, 2, 10, 13, 3, 12}));
    EXPECT_EQ(list.last(), &z);
    EXPECT_EQ(list.indexOfIterator(it), 5);
    CmLinkedList other;
    CmLinkedListIterator foreign(other);
    EXPECT_FALSE(list.insertAfterIterator(foreign, &a));
    EXPECT_FALSE(list.removeAtIterator(foreign));
    EXPECT_EQ(list.indexOfIterator(foreign), -1);
    EXPECT_EQ(list.indexOfEqual(&two), 2);
    EXPECT_EQ(list.countEqual(&two), 1);
    EXPECT_TRUE(list.contains(&b));
    EXPECT_FALSE(list.contains(&two));
    EXPECT_TRUE(list.containsEqual(&two));
    EXPECT_EQ(list.findEqual(&two), &b);
    EXPECT_FALSE(list.insertAt(8, &a));
    EXPECT_FALSE(list.insertAt(-1, &a));
}

TEST(IDLinkedList, MembershipIsExact)
{
    CountedLink a(1), b(2), c(3), loose(4);
    CmIDLinkedList list;
    CmIDLinkedList other;
    ASSERT_TRUE(list.appendLink(&a));
    ASSERT_TRUE(list.appendLink(&b));
    ASSERT_TRUE(other.appendLink(&c));

    EXPECT_FALSE(list.removeLink(&loose)) << "in no list";
    EXPECT_EQ(loose.getNext(), nullptr);
    EXPECT_FALSE(list.removeLink(&c)) << "in another list";
    EXPECT_EQ(other.count(), 1);
    EXPECT_FALSE(list.appendLink(&c)) << "already in a list";
    EXPECT_FALSE(list.appendLink(&a)) << "appending twice would make a cycle";
    EXPECT_FALSE(list.insertAfter(&c, &loose));
    EXPECT_FALSE(list.appendList(list));
    EXPECT_TRUE(list.contains(&a));
    EXPECT_FALSE(list.contains(&c));

    // Equal but not a member: remove and removeEqual leave the list alone.
    CountedLink equalToA(1);
    EXPECT_TRUE(list.containsEqual(&equalToA));
    EXPECT_FALSE(list.remove(&equalToA));
    EXPECT_FALSE(list.removeEqual(&equalToA));
    EXPECT_TRUE(list.removeEqual(&a));
    EXPECT_EQ(a.getList(), nullptr);
    EXPECT_EQ(a.getNext(), nullptr);
    EXPECT_EQ(valuesOf(list), (std::vector<int32_t>{2}));

    // A taken head keeps its pointers but may join another list.
    ASSERT_TRUE(list.appendLink(&a));
    CmIDLink* head = list.removeFirst();
    EXPECT_EQ(head, &b);
    EXPECT_EQ(b.getNext(), &a);
    EXPECT_EQ(list.getFirst(), &a);
    EXPECT_EQ(a.getPrevious(), nullptr);
    EXPECT_TRUE(other.prependLink(&b));
    EXPECT_EQ(valuesOf(other), (std::vector<int32_t>{2, 3}));
    EXPECT_EQ(valuesOf(other, true), (std::vector<int32_t>{3, 2}));
    list.removeAll();
    other.removeAll();
}

TEST(IDLinkedList, MovingAndSplicingKeepsModesConsistent)
{
    const int32_t before = CountedLink::live();
    {
        CmIDLinkedList a;
        CmIDLinkedList b;
        ASSERT_TRUE(a.setOwnership(CmContainer::kOwned));
        ASSERT_TRUE(b.setOwnership(CmContainer::kOwned));
        for (int32_t v : {1, 2})
            ASSERT_TRUE(a.appendLink(new CountedLink(v)));
        for (int32_t v : {3, 4})
            ASSERT_TRUE(b.appendLink(new CountedLink(v)));
        ASSERT_TRUE(a.appendList(b));
        EXPECT_TRUE(b.isEmpty());
        EXPECT_EQ(b.ownership(), CmContainer::kOwned);
        EXPECT_EQ(valuesOf(a), (std::vector<int32_t>{1, 2, 3, 4}));
        EXPECT_EQ(valuesOf(a, true), (std::vector<int32_t>{4, 3, 2, 1}));
        EXPECT_EQ(a.getLast()->getList(), &a);

        ASSERT_TRUE(b.appendLink(new CountedLink(0)));
        ASSERT_TRUE(a.prependList(b));
        EXPECT_EQ(valuesOf(a), (std::vector<int32_t>{0, 1, 2, 3, 4}));

        CmIDLinkedList plain;
        CountedLink stack(9);
        ASSERT_TRUE(plain.appendLink(&stack));
        EXPECT_FALSE(a.appendList(plain)) << "an owning list would release a plain link";
        EXPECT_EQ(plain.count(), 1);

        CmIDLinkedList empty;
        ASSERT_TRUE(empty.appendList(plain)); // into an empty list: takes the mode too
        EXPECT_EQ(empty.ownership(), CmContainer::kPlain);
        EXPECT_EQ(stack.getList(), &empty);

        empty.swap(a);
        EXPECT_EQ(empty.ownership(), CmContainer::kOwned);
        EXPECT_EQ(a.ownership(), CmContainer::kPlain);
        EXPECT_EQ(stack.getList(), &a);
        EXPECT_EQ(empty.count(), 5);

        CmIDLinkedList target;
        target.moveFrom(empty);
        EXPECT_TRUE(empty.isEmpty());
        EXPECT_EQ(target.count(), 5);
        EXPECT_EQ(target.getFirst()->getList(), &target);
        a.removeAll();
    }
    EXPECT_EQ(CountedLink::live(), before);
}

TEST(IDLinkedList, LinkDestroyedWhileInAPlainListLeavesIt)
{
    CmIDLinkedList list;
    CountedLink a(1);
    {
        CountedLink b(2);
        ASSERT_TRUE(list.appendLink(&a));
        ASSERT_TRUE(list.appendLink(&b));
    }
    EXPECT_EQ(list.count(), 1);
    EXPECT_EQ(list.getLast(), &a);
    EXPECT_EQ(a.getNext(), nullptr);
    list.removeAll();

    // A clone starts outside any list.
    ASSERT_TRUE(list.appendLink(&a));
    auto clone = Orvantide::IPtr<CmObject>::adopt(a.clone());
    EXPECT_EQ(static_cast<CountedLink*>(clone.get())->getList(), nullptr);
    EXPECT_TRUE(list.appendLink(static_cast<CountedLink*>(clone.get())));
    list.removeAll();
}

// ---------------------------------------------------------------------------------------------
// Arrays

TEST(Array, GrowsInStepsAndRefusesWhenFixed)
{
    Counted a(1), b(2), c(3);
    CmArray fixed(2, 0);
    EXPECT_TRUE(fixed.add(&a));
    EXPECT_TRUE(fixed.add(&b));
    EXPECT_FALSE(fixed.add(&c));
    EXPECT_EQ(fixed.count(), 2);

    CmArray growing(0, 3);
    EXPECT_EQ(growing.capacity(), 0);
    EXPECT_TRUE(growing.add(&a));
    EXPECT_EQ(growing.capacity(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(growing.add(&b));
    EXPECT_EQ(growing.capacity(), 6);
    EXPECT_EQ(growing.count(), 4);
    growing.removeAll();
    EXPECT_EQ(growing.capacity(), 6) << "never shrinks by itself";

    CmArray negative(-4, -1);
    EXPECT_EQ(negative.capacity(), 0);
    EXPECT_FALSE(negative.add(&a));
}

TEST(Array, SearchesSwapAndSort)
{
    Counted a(3), b(1), c(2), d(1);
    CmArray array(0, 2);
    for (Counted* o : {&a, &b, &c, &d})
        ASSERT_TRUE(array.add(o));
    Counted one(1);
    EXPECT_EQ(array.indexOf(&d), 3);
    EXPECT_EQ(array.indexOf(&one), -1) << "by identity";
    EXPECT_EQ(array.indexOfEqual(&one), 1);
    EXPECT_EQ(array.countEqual(&one), 2);
    EXPECT_EQ(array.findEqual(&one), &b);
    EXPECT_FALSE(array.swap(0, 4));
    EXPECT_FALSE(array.swap(-1, 0));
    ASSERT_TRUE(array.swap(0, 2));
    EXPECT_EQ(valuesOf(array), (std::vector<int32_t>{2, 1, 3, 1}));
    array.sort();
    EXPECT_EQ(valuesOf(array), (std::vector<int32_t>{1, 1, 2, 3}));
    EXPECT_EQ(array.at(0), &b) << "equal elements keep their order";
    EXPECT_EQ(array.at(1), &d);
    EXPECT_EQ(array.at(4), nullptr);
    EXPECT_EQ(array.at(-1), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Agreement with a standard model under random operations

namespace {

// Each container under test, driven through its own operations; the model is a std::vector.
struct Driver {
    Kind kind;
    std::unique_ptr<CmContainer> container;

    bool insertAt(int32_t index, CmObject* o)
    {
        switch (kind) {
        case Kind::List:
            return static_cast<CmLinkedList&>(*container).insertAt(index, o);
        case Kind::Array:
            return static_cast<CmArray&>(*container).insertAt(index, o);
        case Kind::IDList:
            return static_cast<CmIDLinkedList&>(*container).insertAt(index, static_cast<CmIDLink*>(o));
        }
        return false;
    }
    bool prepend(CmObject* o)
    {
        if (kind == Kind::List)
            return static_cast<CmLinkedList&>(*container).prepend(o);
        if (kind == Kind::IDList)
            return static_cast<CmIDLinkedList&>(*container).prependLink(static_cast<CmIDLink*>(o));
        return insertAt(0, o);
    }
    // Takes the first (last) element without releasing it; arrays have no such operation.
    CmObject* take(bool first)
    {
        if (kind == Kind::List) {
            auto& list = static_cast<CmLinkedList&>(*container);
            return first ? list.removeFirst() : list.removeLast();
        }
        if (kind == Kind::IDList) {
            auto& list = static_cast<CmIDLinkedList&>(*container);
            return first ? list.removeFirst() : list.removeLast();
        }
        return nullptr;
    }
};

} // namespace

TEST(ContainerModel, AgreesWithVectorUnderRandomOperations)
{
    for (Kind kind : {Kind::List, Kind::Array, Kind::IDList}) {
        SCOPED_TRACE(nameOf(kind));
        const int32_t before = liveOf(kind);
        std::mt19937 random(20240611u);
        auto pick = [&](int32_t n) { return static_cast<int32_t>(random() % static_cast<uint32_t>(n)); };

        // A pool the test holds one reference to each of; the container counts (mode 2).
        std::vector<CmObject*> pool;
        for (int32_t v = 0; v < 64; ++v)
            pool.push_back(makeElement(kind, v % 16));
        Driver driver{kind, makeContainer(kind)};
        CmContainer& c = *driver.container;
        ASSERT_TRUE(c.setOwnership(CmContainer::kCounted));
        std::vector<CmObject*> model;

        // Intrusive lists hold each link at most once.
        auto fresh = [&]() -> CmObject* {
            for (int tries = 0; tries < 8; ++tries) {
                CmObject* o = pool[static_cast<size_t>(pick(64))];
                if (kind != Kind::IDList || std::find(model.begin(), model.end(), o) == model.end())
                    return o;
            }
            return nullptr;
        };

        for (int step = 0; step < 4000; ++step) {
            const int32_t n = static_cast<int32_t>(model.size());
            switch (pick(9)) {
            case 0: // append
            case 1:
                if (CmObject* o = fresh()) {
                    ASSERT_TRUE(c.add(o));
                    model.push_back(o);
                }
                break;
            case 2: // insert at a position, also out of range
                if (CmObject* o = fresh()) {
                    const int32_t index = pick(n + 3) - 1;
                    const bool ok = index >= 0 && index <= n;
                    ASSERT_EQ(driver.insertAt(index, o), ok) << index;
                    if (ok)
                        model.insert(model.begin() + index, o);
                }
                break;
            case 3:
                if (CmObject* o = fresh()) {
                    ASSERT_TRUE(driver.prepend(o));
                    model.insert(model.begin(), o);
                }
                break;
            case 4: { // remove at, also out of range
                const int32_t index = pick(n + 2) - 1;
                const bool ok = index >= 0 && index < n;
                ASSERT_EQ(c.removeAt(index), ok);
                if (ok)
                    model.erase(model.begin() + index);
                break;
            }
            case 5: { // remove a given object: its first occurrence
                CmObject* o = pool[static_cast<size_t>(pick(64))];
                auto it = std::find(model.begin(), model.end(), o);
                ASSERT_EQ(c.remove(o), it != model.end());
                if (it != model.end())
                    model.erase(it);
                break;
            }
            case 6: { // take from either end without release
                if (kind == Kind::Array)
                    break;
                const bool first = pick(2) == 0;
                CmObject* taken = driver.take(first);
                if (model.empty()) {
                    ASSERT_EQ(taken, nullptr);
                    break;
                }
                ASSERT_EQ(taken, first ? model.front() : model.back());
                taken->releaseReference(); // the reference the container held
                model.erase(first ? model.begin() : model.end() - 1);
                break;
            }
            case 7: { // remove through an iterator: every element equal to a value
                const int32_t value = pick(16);
                auto it = c.newIterator();
                while (!it->isDone()) {
                    if (valueOf(it->current()) == value)
                        ASSERT_TRUE(c.removeAtIterator(*it));
                    else
                        it->next();
                }
                std::erase_if(model, [&](CmObject* o) { return valueOf(o) == value; });
                break;
            }
            case 8: { // searches
                CmObject* o = pool[static_cast<size_t>(pick(64))];
                auto first = std::find(model.begin(), model.end(), o);
                ASSERT_EQ(c.contains(o), first != model.end());
                const auto equal = [&](CmObject* e) { return valueOf(e) == valueOf(o); };
                ASSERT_EQ(c.countEqual(o), std::count_if(model.begin(), model.end(), equal));
                auto firstEqual = std::find_if(model.begin(), model.end(), equal);
                ASSERT_EQ(c.findEqual(o), firstEqual == model.end() ? nullptr : *firstEqual);
                break;
            }
            }
            ASSERT_EQ(c.count(), static_cast<int32_t>(model.size())) << "step " << step;
            if (step % 50 == 0) {
                std::vector<int32_t> expected;
                for (CmObject* o : model)
                    expected.push_back(valueOf(o));
                ASSERT_EQ(valuesOf(c), expected) << "step " << step;
                std::reverse(expected.begin(), expected.end());
                ASSERT_EQ(valuesOf(c, true), expected) << "step " << step;
                for (int32_t i = -1; i <= static_cast<int32_t>(model.size()); ++i)
                    ASSERT_EQ(c.at(i), i >= 0 && i < static_cast<int32_t>(model.size()) ? model[static_cast<size_t>(i)] : nullptr);
            }
        }
        // Each pool object carries one reference per place the model holds it.
        for (CmObject* o : pool) {
            const auto held = std::count(model.begin(), model.end(), o);
            EXPECT_EQ(o->getRefCount(), 1 + held);
        }
        driver.container.reset();
        for (CmObject* o : pool) {
            EXPECT_EQ(o->getRefCount(), 1);
            o->releaseReference();
        }
        EXPECT_EQ(liveOf(kind), before);
    }
}

TEST(TypedContainerModel, AgreesWithStdContainersUnderRandomOperations)
{
    std::mt19937 random(7u);
    auto pick = [&](int32_t n) { return static_cast<int32_t>(random() % static_cast<uint32_t>(n)); };
    CmTArray<int32_t> array(0, 4);
    CmTDLinkedList<int32_t> list;
    std::vector<int32_t> model;
    for (int step = 0; step < 4000; ++step) {
        const int32_t n = static_cast<int32_t>(model.size());
        const int32_t value = pick(20) + 1;
        switch (pick(7)) {
        case 0:
        case 1:
            ASSERT_TRUE(array.add(value));
            ASSERT_TRUE(list.add(value));
            model.push_back(value);
            break;
        case 2: {
            const int32_t index = pick(n + 3) - 1;
            const bool ok = index >= 0 && index <= n;
            ASSERT_EQ(array.insertAt(index, value), ok);
            ASSERT_EQ(list.insertAt(index, value), ok);
            if (ok)
                model.insert(model.begin() + index, value);
            break;
        }
        case 3: {
            const int32_t index = pick(n + 2) - 1;
            const bool ok = index >= 0 && index < n;
            ASSERT_EQ(array.removeAt(index), ok);
            ASSERT_EQ(list.removeAt(index), ok);
            if (ok)
                model.erase(model.begin() + index);
            break;
        }
        case 4: {
            auto it = std::find(model.begin(), model.end(), value);
            ASSERT_EQ(array.remove(value), it != model.end());
            ASSERT_EQ(list.remove(value), it != model.end());
            if (it != model.end())
                model.erase(it);
            break;
        }
        case 5: { // removal through iterators
            for (CmTContainer<int32_t>* c : std::initializer_list<CmTContainer<int32_t>*>{&array, &list}) {
                auto it = c->newIterator();
                while (!it->isDone()) {
                    if (it->current() % 7 == value % 7)
                        ASSERT_TRUE(c->removeAtIterator(*it));
                    else
                        it->next();
                }
            }
            std::erase_if(model, [&](int32_t v) { return v % 7 == value % 7; });
            break;
        }
        case 6: {
            const auto expectedCount = std::count(model.begin(), model.end(), value);
            ASSERT_EQ(array.countEqual(value), expectedCount);
            ASSERT_EQ(list.countEqual(value), expectedCount);
            ASSERT_EQ(array.contains(value), expectedCount > 0);
            ASSERT_EQ(list.find(value), expectedCount > 0 ? value : 0);
            break;
        }
        }
        ASSERT_EQ(array.count(), static_cast<int32_t>(model.size()));
        ASSERT_EQ(list.count(), static_cast<int32_t>(model.size()));
        ASSERT_EQ(array.capacity() % 4, 0) << "grows in steps";
        if (step % 50 == 0) {
            for (CmTContainer<int32_t>* c : std::initializer_list<CmTContainer<int32_t>*>{&array, &list}) {
                std::vector<int32_t> forward, backward;
                auto it = c->newIterator();
                while (!it->isDone())
                    forward.push_back(it->next());
                for (it->last(); !it->isDone();)
                    backward.push_back(it->previous());
                ASSERT_EQ(forward, model);
                std::reverse(backward.begin(), backward.end());
                ASSERT_EQ(backward, model);
                for (int32_t i = -1; i <= c->count(); ++i)
                    ASSERT_EQ(c->at(i), i < 0 || i >= c->count() ? 0 : model[static_cast<size_t>(i)]);
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Typed containers

TEST(TypedContainer, FailedLookupsAnswerTheNullElement)
{
    struct Record {
        int32_t key = 0;
        double weight = 0.0;
        bool operator==(const Record& o) const { return key == o.key; }
    };
    CmTArray<Record> array(2, 0);
    ASSERT_TRUE(array.add({1, 0.5}));
    ASSERT_TRUE(array.add({2, 1.5}));
    EXPECT_FALSE(array.add({3, 2.5})) << "fixed size";
    EXPECT_EQ(&array.at(2), &array.nullElement());
    EXPECT_EQ(&array.find({9, 0.0}), &array.nullElement());
    EXPECT_EQ(array.nullElement().key, 0);
    EXPECT_EQ(array.find({2, 0.0}).weight, 1.5);
    ASSERT_TRUE(array.setAt(0, {7, 7.0}));
    EXPECT_FALSE(array.setAt(2, {7, 7.0}));
    EXPECT_EQ(array.at(0).key, 7);

    auto empty = array.newEmpty();
    EXPECT_TRUE(empty->isEmpty());
    EXPECT_FALSE(empty->add({1, 0.0})) << "same settings: growth step 0";

    CmTLinkedList<int32_t> list;
    auto it = list.newIterator();
    EXPECT_TRUE(it->isDone());
    EXPECT_EQ(&it->next(), &list.nullElement());
    EXPECT_FALSE(list.removeAtIterator(*it));
    int32_t taken = -1;
    EXPECT_FALSE(list.removeFirst(&taken));
    EXPECT_EQ(taken, -1);
}

TEST(TypedContainer, StackQueueAndDoubleLinkedEnds)
{
    CmTStack<int32_t> stack;
    CmTQueue<int32_t> queue;
    for (int32_t v : {1, 2, 3}) {
        stack.push(v);
        queue.enqueue(v);
    }
    EXPECT_EQ(stack.top(), 3);
    EXPECT_EQ(queue.front(), 1);
    std::vector<int32_t> popped, dequeued;
    int32_t v = 0;
    while (stack.pop(&v))
        popped.push_back(v);
    while (queue.dequeue(&v))
        dequeued.push_back(v);
    EXPECT_EQ(popped, (std::vector<int32_t>{3, 2, 1}));
    EXPECT_EQ(dequeued, (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(stack.top(), 0);

    CmTDLinkedList<int32_t> list;
    ASSERT_TRUE(list.append(2));
    ASSERT_TRUE(list.prepend(1));
    auto it = list.newIterator();
    it->last();
    ASSERT_TRUE(list.insertAfterIterator(*it, 4));
    ASSERT_TRUE(list.insertBeforeIterator(*it, 3));
    EXPECT_TRUE(list.removeLast(&v));
    EXPECT_EQ(v, 4);
    CmTDLinkedList<int32_t> other;
    EXPECT_FALSE(other.insertAfterIterator(*it, 9));
    std::vector<int32_t> values;
    for (auto walk = list.newIterator(); !walk->isDone();)
        values.push_back(walk->next());
    EXPECT_EQ(values, (std::vector<int32_t>{1, 3, 2}));
}

// ---------------------------------------------------------------------------------------------
// Helpers and identity

TEST(ContainerHelpers, WalksSelectionsAndBulkOperations)
{
    std::vector<Orvantide::IPtr<Counted>> objects;
    CmArray array;
    for (int32_t v : {4, 1, 4, 2, 5}) {
        objects.push_back(Orvantide::IPtr<Counted>::adopt(new Counted(v)));
        ASSERT_TRUE(array.add(objects.back().get()));
    }
    auto even = [](CmObject* e, void*) { return valueOf(e) % 2 == 0; };
    EXPECT_EQ(array.findFirst(even, nullptr), objects[0].get());
    EXPECT_EQ(array.findLast(even, nullptr), objects[3].get());
    auto evens = array.select(even, nullptr);
    EXPECT_EQ(valuesOf(*evens), (std::vector<int32_t>{4, 4, 2}));
    EXPECT_EQ(evens->ownership(), CmContainer::kPlain);
    Counted four(4);
    EXPECT_EQ(array.selectEqual(&four)->count(), 2);

    struct Walk { int32_t sum = 0; int32_t stopAt; };
    Walk walk{0, 2};
    array.forEach([](CmObject* e, void* user) {
        auto* w = static_cast<Walk*>(user);
        w->sum += valueOf(e);
        return valueOf(e) != w->stopAt;
    }, &walk);
    EXPECT_EQ(walk.sum, 4 + 1 + 4 + 2) << "stops after the element answering false";

    CmLinkedList list;
    ASSERT_TRUE(list.setOwnership(CmContainer::kCounted));
    ASSERT_TRUE(list.addAll(array));
    ASSERT_TRUE(list.addAll(list)) << "adding itself doubles it";
    EXPECT_EQ(list.count(), 10);
    EXPECT_EQ(objects[0]->getRefCount(), 3);
    ASSERT_TRUE(list.removeAllOf(array));
    EXPECT_EQ(list.count(), 5);
    ASSERT_TRUE(list.removeAllOf(list));
    EXPECT_TRUE(list.isEmpty());
    EXPECT_EQ(objects[0]->getRefCount(), 1);

    // The base's own equality asks the given object; the index search is by equality.
    EXPECT_EQ(array.CmContainer::indexOf(&four), 0);
    EXPECT_EQ(array.CmContainer::countEqual(&four), 2);
    EXPECT_EQ(array.CmContainer::at(4), objects[4].get());
    EXPECT_EQ(array.CmContainer::at(5), nullptr);
}

TEST(ContainerIdentity, NamesAncestryAndCreationByName)
{
    CmLinkedList list;
    EXPECT_TRUE(list.isA("CmContainer"));
    EXPECT_TRUE(list.isA("CmObject"));
    EXPECT_FALSE(list.isClass("CmObject"));
    EXPECT_FALSE(list.isA("cmcontainer"));
    CmIDLinkedList links;
    EXPECT_TRUE(links.isA("CmContainer"));
    CountedLink link(1);
    EXPECT_TRUE(link.isA("CmIDLink"));

    const CmClassDictionary* dictionary = CmClassDictionary::instance();
    ASSERT_NE(dictionary, nullptr);
    EXPECT_EQ(dictionary->createObject("CmContainer"), nullptr) << "abstract";
    for (const char* name : {"CmLinkedList", "CmIDLinkedList", "CmIDLink", "CmArray"}) {
        auto made = dictionary->createObject(name);
        ASSERT_TRUE(made) << name;
        EXPECT_TRUE(made->isClass(name));
    }
    auto array = dictionary->createObject("CmArray");
    EXPECT_EQ(castTo<CmArray>(array.get())->growStep(), 10);
    EXPECT_EQ(castTo<CmArray>(array.get())->capacity(), 0);
}

// ---------------------------------------------------------------------------------------------
// Archive forms

namespace {

class ArchivedValue : public CmObject {
    CM_DECLARE_CLASS(ArchivedValue, CmObject)
public:
    explicit ArchivedValue(int32_t value = 0) : m_value(value) { ++s_live; }
    ArchivedValue(const ArchivedValue& other) : CmObject(other), m_value(other.m_value) { ++s_live; }
    ~ArchivedValue() override { --s_live; }
    static inline int32_t s_live = 0;
    bool isEqual(const CmObject* other) const override
    {
        return other && other->isA(kClassName) && static_cast<const ArchivedValue*>(other)->m_value == m_value;
    }
    bool writeObject(FObjectArchiveBase& archive) override { return archive.getStream()->writeInt32(m_value); }
    bool readObject(FObjectArchiveBase& archive) override { return archive.getStream()->readInt32(m_value); }
    int32_t m_value;
};

} // namespace

CM_REGISTER_CLASS(ArchivedValue, 0)
CM_REGISTER_PERSISTENT(ArchivedValue)

namespace {

std::vector<uint8_t> writeContainer(CmContainer& container)
{
    FMemoryStream stream;
    {
        FObjectArchive writer(&stream, true);
        EXPECT_TRUE(container.writeObject(writer));
        EXPECT_EQ(writer.getError(), 0);
    }
    return std::vector<uint8_t>(stream.getData(), stream.getData() + stream.getSize());
}

bool readContainer(const std::vector<uint8_t>& bytes, CmContainer& container)
{
    FMemoryStream stream;
    if (!bytes.empty() && stream.write(bytes.data(), static_cast<int64_t>(bytes.size())) != static_cast<int64_t>(bytes.size()))
        return false;
    stream.seek(0, FEndianStream::kSeekSet);
    FObjectArchive reader(&stream, false);
    return container.readObject(reader) && reader.getError() == 0;
}

} // namespace

TEST(ContainerArchive, OwnedListRoundTripsAsOwnedEqualElements)
{
    CmLinkedList list;
    ASSERT_TRUE(list.setOwnership(CmContainer::kOwned));
    for (int32_t v : {3, 1, 4})
        ASSERT_TRUE(list.add(new ArchivedValue(v)));
    const auto bytes = writeContainer(list);

    CmLinkedList back;
    ASSERT_TRUE(readContainer(bytes, back));
    EXPECT_EQ(back.ownership(), CmContainer::kOwned);
    ASSERT_EQ(back.count(), 3);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(back.at(i)->isEqual(list.at(i))) << i;
        EXPECT_EQ(back.at(i)->getRefCount(), 1) << "the list holds the only reference";
    }

}

TEST(ContainerArchive, EmptyFormSetsTheModeAndArrayKeepsItsStep)
{
    CmArray counted(4, 7);
    ASSERT_TRUE(counted.setOwnership(CmContainer::kCounted));
    CmArray back;
    ASSERT_TRUE(readContainer(writeContainer(counted), back));
    EXPECT_EQ(back.ownership(), CmContainer::kCounted);
    EXPECT_EQ(back.growStep(), 7);
    EXPECT_TRUE(back.isEmpty());

    // A fixed-size array's form reads back into a default array.
    CmLinkedList source;
    ASSERT_TRUE(source.setOwnership(CmContainer::kOwned));
    ASSERT_TRUE(source.add(new ArchivedValue(5)));
    CmArray fixed(source);
    CmArray again;
    ASSERT_TRUE(readContainer(writeContainer(fixed), again));
    EXPECT_EQ(again.growStep(), 0);
    ASSERT_EQ(again.count(), 1);
    EXPECT_EQ(static_cast<ArchivedValue*>(again.at(0))->m_value, 5);
}

TEST(ContainerArchive, TruncatedOrHostileFormsAreRefusedWithoutLeaks)
{
    CmLinkedList list;
    ASSERT_TRUE(list.setOwnership(CmContainer::kOwned));
    for (int32_t v : {1, 2, 3})
        ASSERT_TRUE(list.add(new ArchivedValue(v)));
    const auto good = writeContainer(list);
    for (size_t cut = 0; cut < good.size(); ++cut) {
        CmLinkedList back;
        EXPECT_FALSE(readContainer(std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(cut)), back))
            << "cut at " << cut;
        EXPECT_LT(back.count(), 3) << "cut at " << cut;
    }
    // Mode 7, and a count far beyond the input.
    const std::vector<uint8_t> badMode = {7, 0, 0, 0, 0, 0};
    const std::vector<uint8_t> hugeCount = {1, 0, 0xff, 0xff, 0xff, 0x7f};
    CmLinkedList back;
    EXPECT_FALSE(readContainer(badMode, back));
    EXPECT_FALSE(readContainer(hugeCount, back));
    EXPECT_TRUE(back.isEmpty());
}

TEST(ContainerArchive, AttributesRoundTripKeepsModeAndElements)
{
    CmArray array;
    ASSERT_TRUE(array.setOwnership(CmContainer::kOwned));
    for (int32_t v : {8, 9})
        ASSERT_TRUE(array.add(new ArchivedValue(v)));
    auto attributes = Orvantide::IPtr<FAttributes>::adopt(new FAttributes);
    ASSERT_TRUE(array.storeAttributes(*attributes));
    CmLinkedList restored;
    ASSERT_TRUE(restored.restoreAttributes(*attributes));
    EXPECT_EQ(restored.ownership(), CmContainer::kOwned);
    ASSERT_EQ(restored.count(), 2);
    EXPECT_EQ(restored.at(0), array.at(0));
    EXPECT_EQ(array.at(0)->getRefCount(), 2) << "each owning container holds one reference";

    CmLinkedList plain;
    auto empty = Orvantide::IPtr<FAttributes>::adopt(new FAttributes);
    ASSERT_TRUE(plain.storeAttributes(*empty));
    EXPECT_FALSE(empty->contains("ownership"));
}

TEST(ContainerArchive, ContainerReadFromAFileOwnsWhatItRead)
{
    const int32_t live = ArchivedValue::s_live;
    {
        ArchivedValue a(1), b(2);
        CmArray plain;
        ASSERT_TRUE(plain.add(&a) && plain.add(&b));
        const auto bytes = writeContainer(plain);
        plain.removeAll();

        CmArray back;
        ASSERT_TRUE(readContainer(bytes, back));
        EXPECT_EQ(back.ownership(), CmContainer::kCounted);
        ASSERT_EQ(back.count(), 2);
        EXPECT_EQ(back.at(0)->getRefCount(), 1) << "the array holds the only reference";
        EXPECT_EQ(writeContainer(back), bytes) << "written again as it was read";
    }
    EXPECT_EQ(ArchivedValue::s_live, live) << "the elements read went with the array";

    // Restored from stored attributes that go first.
    {
        CmLinkedList restored;
        {
            auto attributes = Orvantide::IPtr<FAttributes>::adopt(new FAttributes);
            for (int32_t v : {3, 4})
                ASSERT_TRUE(
                    attributes->addListObject("obj", Orvantide::IPtr<CmObject>::adopt(new ArchivedValue(v))));
            ASSERT_TRUE(restored.restoreAttributes(*attributes));
        }
        EXPECT_EQ(restored.ownership(), CmContainer::kCounted);
        ASSERT_EQ(restored.count(), 2);
        EXPECT_EQ(static_cast<ArchivedValue*>(restored.at(1))->m_value, 4);
    }
    EXPECT_EQ(ArchivedValue::s_live, live);
}

TEST(ContainerArchive, AssociationReadFromAFileHoldsKeyAndValue)
{
    const int32_t live = ArchivedValue::s_live;
    {
        ArchivedValue key(1), value(2);
        CmAssociation association(&key, &value);
        FMemoryStream stream;
        {
            FObjectArchive writer(&stream, true);
            ASSERT_TRUE(writer.writeObject(&association));
        }
        stream.seek(0, FEndianStream::kSeekSet);
        FObjectArchive reader(&stream, false);
        auto back = reader.readObject("CmAssociation");
        ASSERT_TRUE(back);
        auto* read = static_cast<CmAssociation*>(back.get());
        ASSERT_NE(read->getKey(), nullptr);
        EXPECT_TRUE(read->getKey()->isEqual(&key));
        EXPECT_TRUE(read->getValue()->isEqual(&value));
    }
    EXPECT_EQ(ArchivedValue::s_live, live);
}

TEST(ContainerArchive, GrowthStepBeyondTheLimitIsRefused)
{
    CmArray array(0, 10);
    auto bytes = writeContainer(array);
    ASSERT_GE(bytes.size(), 4u);
    for (int32_t step : {CmArray::kMaxStoredGrowStep + 1, 0x7fffffff}) {
        for (int i = 0; i < 4; ++i)
            bytes[static_cast<size_t>(i)] = static_cast<uint8_t>(static_cast<uint32_t>(step) >> (8 * i));
        CmArray back;
        EXPECT_FALSE(readContainer(bytes, back)) << step;
    }
    const int32_t limit = CmArray::kMaxStoredGrowStep;
    for (int i = 0; i < 4; ++i)
        bytes[static_cast<size_t>(i)] = static_cast<uint8_t>(static_cast<uint32_t>(limit) >> (8 * i));
    CmArray back;
    EXPECT_TRUE(readContainer(bytes, back));
    EXPECT_EQ(back.growStep(), limit);
}

}  // namespace containers_test
