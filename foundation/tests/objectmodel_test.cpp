#include <algorithm>
#include <atomic>
#include <cstring>
#include <deque>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/message/fdependencies.h"

#include "foundation/object/cmclassdictionary.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cmobject.h"
#include "foundation/object/cmtbtree.h"

namespace objectmodel_test {

// ---------------------------------------------------------------------------------------------
// Test classes: a two-level hierarchy, a class without a record of its own, and an alias.

namespace {
int s_destroyed = 0;
int s_changes = 0;
} // namespace

class TestShape : public CmObject {
    CM_DECLARE_CLASS(TestShape, CmObject)

public:
    ~TestShape() override { ++s_destroyed; }
    virtual int32_t corners() const = 0;
    void onChanged() override { ++s_changes; }
};

class TestSquare : public TestShape {
    CM_DECLARE_CLASS(TestSquare, TestShape)

public:
    int32_t corners() const override { return 4; }
    int32_t m_side = 7;
};

class TestUnrecorded : public TestSquare {
    CM_DECLARE_CLASS(TestUnrecorded, TestSquare)
};

CM_REGISTER_ABSTRACT_CLASS(TestShape, 0)
CM_REGISTER_CLASS(TestSquare, 3)
CM_CLASS_WITHOUT_RECORD(TestUnrecorded)
static CmClassInfo s_squareAlias(s_TestSquareClassInfo, "Square Alias");

// Two records of one name, as two modules might register.
static CmClassInfo s_twiceFirst("TestRegisteredTwice", nullptr, nullptr, 0, 1);
static CmClassInfo s_twiceSecond("TestRegisteredTwice", nullptr, nullptr, 0, 2);

// ---------------------------------------------------------------------------------------------
// Reference counting and interfaces

TEST(ObjectReferences, CountsAndDestroysOnLastRelease)
{
    s_destroyed = 0;
    auto* square = new TestSquare;
    EXPECT_EQ(square->getRefCount(), 1);
    EXPECT_EQ(square->addReference(), 2);
    EXPECT_EQ(square->releaseReference(), 1);
    EXPECT_EQ(s_destroyed, 0);
    EXPECT_EQ(square->addRef(), 2u);
    EXPECT_EQ(square->release(), 1u);
    EXPECT_EQ(square->releaseReference(), 0);
    EXPECT_EQ(s_destroyed, 1);
}

TEST(ObjectReferences, StackObjectsAreDestroyedWithTheirScope)
{
    s_destroyed = 0;
    {
        TestSquare square;
        square.addReference();
        EXPECT_EQ(square.releaseReference(), 1);
    }
    EXPECT_EQ(s_destroyed, 1);
}

TEST(ObjectReferences, CopyKeepsItsOwnCount)
{
    TestSquare a;
    a.addReference();
    a.m_side = 3;
    TestSquare b(a);
    EXPECT_EQ(b.getRefCount(), 1);
    EXPECT_EQ(b.m_side, 3);
    b.addReference();
    b = a;
    EXPECT_EQ(b.getRefCount(), 2);
    EXPECT_EQ(a.getRefCount(), 2);
    a.releaseReference();
    b.releaseReference();
}

TEST(ObjectReferences, CountStaysExactAcrossThreads)
{
    auto* object = new CmObject;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([object] {
            for (int i = 0; i < 20000; ++i) {
                object->addRef();
                object->release();
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(object->getRefCount(), 1);
    EXPECT_EQ(object->release(), 0u);
}

TEST(ObjectInterfaces, ObjectIdentifierAnswersTheObjectWithoutReference)
{
    CmObject object;
    void* answer = reinterpret_cast<void*>(1);
    EXPECT_EQ(object.queryInterface(CmObject::cmObjectIid, &answer), Orvantide::kResultOk);
    EXPECT_EQ(answer, &object);
    EXPECT_EQ(object.getRefCount(), 1);
}

TEST(ObjectInterfaces, FUnknownIdentifierAddsReference)
{
    auto* object = new TestSquare;
    void* answer = nullptr;
    EXPECT_EQ(object->queryInterface(Orvantide::FUnknown::iid, &answer), Orvantide::kResultOk);
    EXPECT_EQ(answer, static_cast<Orvantide::FUnknown*>(object));
    EXPECT_EQ(object->getRefCount(), 2);
    auto held = Orvantide::IPtr<Orvantide::FUnknown>::adopt(static_cast<Orvantide::FUnknown*>(answer));
    object->release();
    EXPECT_EQ(object->getRefCount(), 1);
}

TEST(ObjectInterfaces, OtherIdentifiersAreRefused)
{
    CmObject object;
    const uint8_t other[] = {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                             0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x47};
    void* answer = &object;
    EXPECT_EQ(object.queryInterface(other, &answer), Orvantide::kNoInterface);
    EXPECT_EQ(answer, nullptr);
    EXPECT_EQ(object.getRefCount(), 1);
    EXPECT_EQ(object.queryInterface(other, nullptr), Orvantide::kInvalidArgument);
}

TEST(ObjectInterfaces, IdentifiersHaveTheirFixedBytes)
{
    const uint8_t expected[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46};
    EXPECT_EQ(std::memcmp(Orvantide::FUnknown::iid, expected, 16), 0);
    const uint8_t zero[16] = {};
    EXPECT_EQ(std::memcmp(CmObject::cmObjectIid, zero, 16), 0);
}

// ---------------------------------------------------------------------------------------------
// Class identity

TEST(ClassIdentity, IsClassIsExactAndIsAFollowsAncestors)
{
    CmObject plain;
    TestSquare square;
    TestUnrecorded unrecorded;
    struct Case {
        const CmObject* object;
        const char* name;
        bool isClass;
        bool isA;
    };
    const Case cases[] = {
        {&plain, "CmObject", true, true},
        {&plain, "cmobject", false, false},
        {&plain, "CmObjec", false, false},
        {&plain, "CmObjectX", false, false},
        {&plain, "", false, false},
        {&plain, nullptr, false, false},
        {&square, "TestSquare", true, true},
        {&square, "TestShape", false, true},
        {&square, "CmObject", false, true},
        {&square, "TESTSHAPE", false, false},
        {&square, "TestUnrecorded", false, false},
        {&unrecorded, "TestUnrecorded", true, true},
        {&unrecorded, "TestSquare", false, true},
        {&unrecorded, "TestShape", false, true},
    };
    for (const auto& c : cases) {
        const char* shown = c.name ? c.name : "(null)";
        EXPECT_EQ(c.object->isClass(c.name), c.isClass) << c.object->getClassName() << " " << shown;
        EXPECT_EQ(c.object->isA(c.name), c.isA) << c.object->getClassName() << " " << shown;
    }
    EXPECT_STREQ(square.getClassName(), "TestSquare");
    EXPECT_STREQ(unrecorded.getClassName(), "TestUnrecorded");
}

TEST(ClassIdentity, RecordsDescribeTheirClass)
{
    TestSquare square;
    TestUnrecorded unrecorded;
    const CmClassInfo* record = square.getClassInfo();
    ASSERT_NE(record, nullptr);
    EXPECT_STREQ(record->getName(), "TestSquare");
    EXPECT_EQ(record->getClassVersion(), 3);
    EXPECT_EQ(record->getInstanceSize(), sizeof(TestSquare));
    EXPECT_EQ(record->getParent(), TestShape::ownClassInfo());
    EXPECT_EQ(TestShape::ownClassInfo()->getParent(), CmObject::ownClassInfo());
    EXPECT_EQ(CmObject::ownClassInfo()->getParent(), nullptr);
    EXPECT_TRUE(record->isA("TestShape"));
    EXPECT_TRUE(record->isA("CmObject"));
    EXPECT_FALSE(record->isA("TestUnrecorded"));
    // Without a record of its own a class answers its parent's.
    EXPECT_EQ(unrecorded.getClassInfo(), record);
    EXPECT_STREQ(CmObject().getClassInfo()->getName(), "CmObject");
}

TEST(ClassIdentity, CastByClassName)
{
    TestSquare square;
    CmObject plain;
    EXPECT_EQ(castByClassName("TestShape", &square), &square);
    EXPECT_EQ(castByClassName("TestSquare", &plain), nullptr);
    EXPECT_EQ(castByClassName("CmObject", nullptr), nullptr);
    EXPECT_EQ(castTo<TestShape>(&square), &square);
    EXPECT_EQ(castTo<TestSquare>(&plain), nullptr);
}

TEST(ClassIdentity, CastingAHolderHandsOnOrReleasesItsReference)
{
    auto square = Orvantide::IPtr<TestSquare>::adopt(new TestSquare);
    square->addReference(); // the test's own, to watch the count
    {
        Orvantide::IPtr<CmObject> asObject = Orvantide::IPtr<TestSquare>::share(square.get()); // to a base
        EXPECT_EQ(square->getRefCount(), 3);
        Orvantide::IPtr<TestShape> shape = castTo<TestShape>(std::move(asObject));
        EXPECT_EQ(shape.get(), square.get());
        EXPECT_FALSE(asObject);
        EXPECT_EQ(square->getRefCount(), 3) << "the reference moved, none was added";
    }
    EXPECT_EQ(square->getRefCount(), 2);
    Orvantide::IPtr<TestUnrecorded> wrong =
        castTo<TestUnrecorded>(Orvantide::IPtr<CmObject>::share(square.get()));
    EXPECT_FALSE(wrong);
    EXPECT_EQ(square->getRefCount(), 2) << "a refused cast releases the reference it was given";
    square->releaseReference();
}

TEST(ClassIdentity, CloneCopiesStateWithItsOwnCount)
{
    TestSquare square;
    square.m_side = 11;
    square.addReference();
    CmObject* copy = square.clone();
    ASSERT_NE(copy, nullptr);
    ASSERT_TRUE(copy->isClass("TestSquare"));
    EXPECT_EQ(castTo<TestSquare>(copy)->m_side, 11);
    EXPECT_EQ(copy->getRefCount(), 1);
    copy->release();
    square.releaseReference();
}

TEST(ObjectOrder, CompareAndHashCode)
{
    CmObject a;
    CmObject b;
    EXPECT_EQ(a.compare(&a), 0);
    EXPECT_EQ(a.compare(&b), -b.compare(&a));
    EXPECT_NE(a.compare(&b), 0);
    // The object at the higher address answers 1 for the other.
    CmObject* high = std::greater<CmObject*>()(&a, &b) ? &a : &b;
    CmObject* low = high == &a ? &b : &a;
    EXPECT_EQ(high->compare(low), 1);
    EXPECT_TRUE(a.isEqual(&a));
    EXPECT_FALSE(a.isEqual(&b));
    for (int32_t n : {1, 7, 256, 1000003}) {
        const int32_t hash = a.hashCode(n);
        EXPECT_GE(hash, 0);
        EXPECT_LT(hash, n);
        EXPECT_EQ(hash, static_cast<int32_t>((reinterpret_cast<uintptr_t>(&a) / 16) % static_cast<uintptr_t>(n)));
    }
    EXPECT_EQ(a.hashCode(0), 0);
    EXPECT_EQ(a.hashCode(-5), 0);
}

TEST(ObjectChanges, ChangedRunsOnChangedAtOnceDeferChangedOnDelivery)
{
    TestSquare square;
    TestSquare other;
    s_changes = 0;
    square.addDependent(&other);
    square.changed(1);
    EXPECT_EQ(s_changes, 1);
    square.deferChanged(2);
    EXPECT_EQ(s_changes, 1) << "a deferred change waits for the user-interface loop";
    FDependencies::instance()->deliverDeferredChanges(nullptr);
    EXPECT_EQ(s_changes, 2);
    square.removeDependent(&other);
}

// ---------------------------------------------------------------------------------------------
// The class dictionary

TEST(ClassDictionary, FindsAndCreatesByName)
{
    CmClassDictionary* dictionary = CmClassDictionary::instance();
    ASSERT_NE(dictionary, nullptr);
    EXPECT_EQ(dictionary->findClass("CmObject"), CmObject::ownClassInfo());
    EXPECT_EQ(dictionary->findClass("TestSquare"), TestSquare::ownClassInfo());
    EXPECT_NE(dictionary->findClass("CmClassDictionary"), nullptr);
    EXPECT_EQ(dictionary->findClass("testsquare"), nullptr);
    EXPECT_EQ(dictionary->findClass("NoSuchClass"), nullptr);
    EXPECT_EQ(dictionary->findClass(nullptr), nullptr);

    Orvantide::IPtr<CmObject> made = dictionary->createObject("TestSquare");
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->isClass("TestSquare"));
    EXPECT_EQ(made->getRefCount(), 1);

    Orvantide::IPtr<CmObject> plain = dictionary->createObject("CmObject");
    ASSERT_NE(plain, nullptr);
    EXPECT_TRUE(plain->isClass("CmObject"));
}

TEST(ClassDictionary, ClassesWithoutCreatorAreNotMade)
{
    CmClassDictionary* dictionary = CmClassDictionary::instance();
    for (const char* name : {"TestShape", "CmClassDictionary", "TestUnrecorded", "NoSuchClass", ""})
        EXPECT_EQ(dictionary->createObject(name), nullptr) << name;
    EXPECT_EQ(dictionary->instance(), dictionary) << "making by name must not replace the dictionary";
}

TEST(ClassDictionary, AliasCreatesTheTargetAndRenamesItsStoredName)
{
    CmClassDictionary* dictionary = CmClassDictionary::instance();
    const CmClassInfo* alias = dictionary->findClass("Square Alias");
    ASSERT_EQ(alias, &s_squareAlias);
    EXPECT_EQ(alias->getParent(), nullptr);
    EXPECT_STREQ(alias->getStoredName(), "Square Alias");
    EXPECT_STREQ(TestSquare::ownClassInfo()->getStoredName(), "Square Alias");
    EXPECT_STREQ(TestSquare::ownClassInfo()->getName(), "TestSquare");
    Orvantide::IPtr<CmObject> made = dictionary->createObject("Square Alias");
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->isClass("TestSquare"));
}

TEST(ClassDictionary, NameRegisteredTwiceIsFoundAndBothAreKept)
{
    CmClassDictionary* dictionary = CmClassDictionary::instance();
    const CmClassInfo* found = dictionary->findClass("TestRegisteredTwice");
    EXPECT_TRUE(found == &s_twiceFirst || found == &s_twiceSecond);
    EXPECT_EQ(dictionary->classes().countEqual(&s_twiceFirst), 2);
    std::set<const CmClassInfo*> seen;
    auto iterator = dictionary->classes().newIterator();
    for (iterator->first(); !iterator->isDone();) {
        const CmClassInfo* record = iterator->next();
        if (record->hasName("TestRegisteredTwice"))
            seen.insert(record);
    }
    EXPECT_EQ(seen, (std::set<const CmClassInfo*>{&s_twiceFirst, &s_twiceSecond}));
}

// ---------------------------------------------------------------------------------------------
// The B-tree

namespace {

using Node = CmTBTree::Node;

// Records that stay outside the program-wide dictionary, with stable addresses.
class RecordPool {
public:
    const CmClassInfo* make(const std::string& name)
    {
        m_names.push_back(name);
        m_records.emplace_back(m_names.back().c_str(), CmClassInfo::Unregistered{});
        return &m_records.back();
    }

private:
    std::deque<std::string> m_names;
    std::deque<CmClassInfo> m_records;
};

struct Shape {
    int leafDepth = -1;
    int keys = 0;
};

// Checks every structural rule below the node; records what failed.
void checkNode(const Node* node, const Node* parent, int depth, Shape& shape,
               std::vector<const char*>& names, std::string& fault)
{
    if (node->parent != parent)
        fault = "wrong parent pointer";
    // The root too holds at least one key: an emptied root is replaced by its child.
    if (node->keyCount < 1 || node->keyCount > 2)
        fault = "key count " + std::to_string(node->keyCount);
    for (int i = node->keyCount; i < CmTBTree::kOrder; ++i) {
        if (node->keys[i])
            fault = "stale key beyond the count";
    }
    if (node->isLeaf()) {
        for (int i = 0; i <= CmTBTree::kOrder; ++i) {
            if (node->children[i])
                fault = "leaf with a child";
        }
        if (shape.leafDepth < 0)
            shape.leafDepth = depth;
        else if (shape.leafDepth != depth)
            fault = "leaves at different depths";
        for (int i = 0; i < node->keyCount; ++i)
            names.push_back(node->keys[i]->getName());
    } else {
        for (int i = 0; i <= node->keyCount; ++i) {
            if (!node->children[i]) {
                fault = "inner node missing a child";
                return;
            }
        }
        for (int i = node->keyCount + 1; i <= CmTBTree::kOrder; ++i) {
            if (node->children[i])
                fault = "stale child beyond the count";
        }
        for (int i = 0; i <= node->keyCount; ++i) {
            checkNode(node->children[i], node, depth + 1, shape, names, fault);
            if (i < node->keyCount)
                names.push_back(node->keys[i]->getName());
        }
    }
    shape.keys += node->keyCount;
}

bool sameNames(const std::vector<const char*>& names, const std::multiset<std::string>& model)
{
    if (names.size() != model.size())
        return false;
    auto expected = model.begin();
    for (const char* name : names) {
        if (*expected++ != name)
            return false;
    }
    return true;
}

// Compares the tree with the model: structure, in-order keys both ways, count, lookups.
::testing::AssertionResult matchesModel(const CmTBTree& tree, const std::multiset<std::string>& model)
{
    if (tree.count() != static_cast<int32_t>(model.size()))
        return ::testing::AssertionFailure() << "count " << tree.count() << " != " << model.size();
    if (!tree.root())
        return model.empty() ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << "no root";
    Shape shape;
    std::vector<const char*> names;
    names.reserve(model.size());
    std::string fault;
    checkNode(tree.root(), nullptr, 0, shape, names, fault);
    if (!fault.empty())
        return ::testing::AssertionFailure() << fault;
    if (shape.keys != tree.count() || !sameNames(names, model))
        return ::testing::AssertionFailure() << "in-order keys differ from the model";

    std::vector<const char*> forward;
    std::vector<const char*> backward;
    forward.reserve(model.size());
    backward.reserve(model.size());
    auto iterator = tree.newIterator();
    for (iterator->first(); !iterator->isDone();)
        forward.push_back(iterator->next()->getName());
    for (iterator->last(); !iterator->isDone();)
        backward.push_back(iterator->previous()->getName());
    std::reverse(backward.begin(), backward.end());
    if (!sameNames(forward, model) || !sameNames(backward, model))
        return ::testing::AssertionFailure() << "iteration differs from the model";
    if (iterator->current() != nullptr || iterator->next() != nullptr)
        return ::testing::AssertionFailure() << "a finished iterator answers a key";
    return ::testing::AssertionSuccess();
}

} // namespace

TEST(ClassTree, InsertThreeSplitsAndRemovingMergesBack)
{
    RecordPool pool;
    CmTBTree tree;
    for (const char* name : {"B", "A", "C"})
        ASSERT_TRUE(tree.add(pool.make(name)));
    const Node* root = tree.root();
    ASSERT_EQ(root->keyCount, 1);
    EXPECT_STREQ(root->keys[0]->getName(), "B");
    ASSERT_FALSE(root->isLeaf());
    EXPECT_EQ(root->children[0]->keyCount, 1);
    EXPECT_STREQ(root->children[0]->keys[0]->getName(), "A");
    EXPECT_EQ(root->children[1]->keyCount, 1);
    EXPECT_STREQ(root->children[1]->keys[0]->getName(), "C");

    CmClassInfo key("A", CmClassInfo::Unregistered{});
    ASSERT_TRUE(tree.remove(&key));
    root = tree.root();
    ASSERT_TRUE(root->isLeaf());
    ASSERT_EQ(root->keyCount, 2);
    EXPECT_STREQ(root->keys[0]->getName(), "B");
    EXPECT_STREQ(root->keys[1]->getName(), "C");
    EXPECT_EQ(root->parent, nullptr);
    EXPECT_EQ(tree.count(), 2);
}

TEST(ClassTree, StaysValidUnderRandomInsertAndRemove)
{
    RecordPool pool;
    CmTBTree tree;
    std::multiset<std::string> model;
    std::mt19937 random(20240611);
    // Names drawn from a range smaller than the count, so that duplicates are common.
    auto randomName = [&random] {
        static const char* prefixes[] = {"Cm", "F", "U", "Zyk", "M"};
        std::uniform_int_distribution<int> prefix(0, 4);
        std::uniform_int_distribution<int> number(0, 899);
        return std::string(prefixes[prefix(random)]) + "Class" + std::to_string(number(random));
    };

    for (int i = 0; i < 1500; ++i) {
        const std::string name = randomName();
        ASSERT_TRUE(tree.add(pool.make(name)));
        model.insert(name);
        ASSERT_TRUE(matchesModel(tree, model)) << "after adding " << name;
    }
    // Every name present is found, with the right number of copies.
    for (const auto& name : std::set<std::string>(model.begin(), model.end())) {
        const CmClassInfo* found = tree.findName(name.c_str());
        ASSERT_NE(found, nullptr) << name;
        ASSERT_STREQ(found->getName(), name.c_str());
    }
    for (int i = 0; i < 50; ++i) {
        const std::string name = randomName();
        CmClassInfo key(name.c_str(), CmClassInfo::Unregistered{});
        EXPECT_EQ(tree.countEqual(&key), static_cast<int32_t>(model.count(name))) << name;
        EXPECT_EQ(tree.contains(&key), model.count(name) > 0) << name;
    }

    // Remove by name (present and absent) and by in-order index, interleaved with some adds.
    std::uniform_int_distribution<int> action(0, 9);
    while (!model.empty()) {
        const int what = action(random);
        if (what < 4) {
            const std::string name = randomName();
            CmClassInfo key(name.c_str(), CmClassInfo::Unregistered{});
            const bool present = model.count(name) > 0;
            ASSERT_EQ(tree.remove(&key), present) << name;
            if (present)
                model.erase(model.find(name));
        } else if (what < 9) {
            std::uniform_int_distribution<int32_t> index(0, tree.count() - 1);
            const int32_t n = index(random);
            const std::string name = tree.at(n)->getName();
            ASSERT_EQ(name, *std::next(model.begin(), n));
            ASSERT_TRUE(tree.removeAt(n));
            model.erase(model.find(name));
        } else {
            const std::string name = randomName();
            ASSERT_TRUE(tree.add(pool.make(name)));
            model.insert(name);
        }
        ASSERT_TRUE(matchesModel(tree, model)) << "with " << model.size() << " keys left";
    }
    EXPECT_EQ(tree.root(), nullptr);
}

TEST(ClassTree, OutOfRangeIndexesAndNullKeysChangeNothing)
{
    RecordPool pool;
    CmTBTree tree;
    EXPECT_FALSE(tree.removeAt(0));
    EXPECT_EQ(tree.at(0), tree.nullElement());
    EXPECT_EQ(tree.findName("A"), nullptr);
    for (const char* name : {"D", "B", "A", "C"})
        ASSERT_TRUE(tree.add(pool.make(name)));
    EXPECT_FALSE(tree.add(nullptr));
    EXPECT_FALSE(tree.remove(nullptr));
    EXPECT_FALSE(tree.removeAt(-1));
    EXPECT_FALSE(tree.removeAt(4));
    EXPECT_EQ(tree.at(4), nullptr);
    EXPECT_EQ(&tree.at(-1), &tree.nullElement());
    EXPECT_EQ(&tree.findName("E"), &tree.nullElement());
    EXPECT_STREQ(tree.at(2)->getName(), "C");
    EXPECT_TRUE(matchesModel(tree, {"A", "B", "C", "D"}));
    tree.removeAll();
    EXPECT_TRUE(matchesModel(tree, {}));
    EXPECT_TRUE(tree.add(pool.make("E")));
    EXPECT_TRUE(matchesModel(tree, {"E"}));
}

TEST(ClassTree, RemoveAtIteratorMovesToTheNextKey)
{
    RecordPool pool;
    CmTBTree tree;
    std::multiset<std::string> model;
    for (int i = 0; i < 200; ++i) {
        const std::string name = "K" + std::to_string(1000 + (i * 37) % 200);
        ASSERT_TRUE(tree.add(pool.make(name)));
        model.insert(name);
    }
    // Remove every second key while walking.
    auto iterator = tree.newIterator();
    std::multiset<std::string> kept;
    bool removeThis = false;
    for (iterator->first(); !iterator->isDone(); removeThis = !removeThis) {
        const std::string name = iterator->current()->getName();
        if (removeThis) {
            ASSERT_TRUE(tree.removeAtIterator(*iterator));
        } else {
            kept.insert(name);
            iterator->next();
        }
    }
    EXPECT_TRUE(matchesModel(tree, kept));
    EXPECT_FALSE(tree.removeAtIterator(*iterator)) << "a finished iterator removes nothing";
    CmTBTree other;
    auto foreign = other.newIterator();
    EXPECT_FALSE(tree.removeAtIterator(*foreign));
}

TEST(ClassTree, NewEmptyIsAnEmptyTreeOfTheSameKind)
{
    RecordPool pool;
    CmTBTree tree;
    ASSERT_TRUE(tree.add(pool.make("A")));
    auto empty = tree.newEmpty();
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->isEmpty());
    EXPECT_TRUE(empty->add(pool.make("B")));
    EXPECT_EQ(empty->count(), 1);
    EXPECT_EQ(tree.count(), 1);
}

}  // namespace objectmodel_test
