#include <gtest/gtest.h>

#include <vector>

#include "foundation/object/cmlinkedlist.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cmlinkedtree.h"
#include "foundation/object/cmstring.h"
#include "foundation/object/funknown.h"

namespace trees_test {

using Orvantide::IPtr;

// R with children A (children A1, A2) and B, in plain mode: the test owns the elements.
struct SmallTree {
    IPtr<CmObject> r = IPtr<CmObject>::adopt(new CmObject);
    IPtr<CmObject> a = IPtr<CmObject>::adopt(new CmObject);
    IPtr<CmObject> a1 = IPtr<CmObject>::adopt(new CmObject);
    IPtr<CmObject> a2 = IPtr<CmObject>::adopt(new CmObject);
    IPtr<CmObject> b = IPtr<CmObject>::adopt(new CmObject);
    CmLinkedTree tree;

    SmallTree()
    {
        EXPECT_TRUE(tree.addChild(r.get(), nullptr));
        EXPECT_TRUE(tree.addChild(a.get(), r.get()));
        EXPECT_TRUE(tree.addChild(a1.get(), a.get()));
        EXPECT_TRUE(tree.addChild(a2.get(), a.get()));
        EXPECT_TRUE(tree.addChild(b.get(), r.get()));
    }
};

std::vector<CmObject*> walkForward(const CmTree& tree)
{
    std::vector<CmObject*> order;
    for (auto it = tree.newIterator(); !it->isDone();)
        order.push_back(it->next());
    return order;
}

TEST(LinkedTree, WalksInPreorderBothWays)
{
    SmallTree f;
    EXPECT_EQ(f.tree.count(), 5);
    const std::vector<CmObject*> expected = {f.r.get(), f.a.get(), f.a1.get(), f.a2.get(), f.b.get()};
    EXPECT_EQ(walkForward(f.tree), expected);

    auto it = f.tree.newIterator();
    it->last();
    std::vector<CmObject*> backward;
    while (!it->isDone())
        backward.push_back(it->previous());
    EXPECT_EQ(backward, std::vector<CmObject*>(expected.rbegin(), expected.rend()));

    // previous from A1 lands on A, from B on A2 (the last descendant of B's previous sibling).
    struct Case { CmObject* from; CmObject* to; };
    const Case cases[] = {{f.a1.get(), f.a.get()}, {f.b.get(), f.a2.get()}, {f.a.get(), f.r.get()}};
    for (const auto& c : cases) {
        auto walk = f.tree.newIterator();
        while (walk->current() != c.from)
            walk->next();
        EXPECT_EQ(walk->previous(), c.from);
        EXPECT_EQ(walk->current(), c.to);
    }
    EXPECT_EQ(f.tree.at(3), f.a2.get());
    EXPECT_EQ(f.tree.indexOf(f.b.get()), 4);
}

TEST(LinkedTree, AnswersParentsAndChildren)
{
    SmallTree f;
    IPtr<CmObject> stranger = IPtr<CmObject>::adopt(new CmObject);
    EXPECT_EQ(f.tree.getParent(f.a2.get()), f.a.get());
    EXPECT_EQ(f.tree.getParent(f.r.get()), nullptr);
    EXPECT_EQ(f.tree.getParent(stranger.get()), nullptr);
    EXPECT_EQ(f.tree.getChildCount(f.a.get()), 2);
    EXPECT_EQ(f.tree.getChildCount(f.b.get()), 0);
    EXPECT_EQ(f.tree.getChildCount(stranger.get()), 0);

    struct Case { CmObject* element; int32_t index; CmObject* child; };
    const Case cases[] = {{f.a.get(), 1, f.a2.get()}, {f.a.get(), 2, nullptr}, {f.a.get(), -1, nullptr},
                          {nullptr, 0, nullptr},     {stranger.get(), 0, nullptr}, {f.r.get(), 1, f.b.get()}};
    for (const auto& c : cases)
        EXPECT_EQ(f.tree.getChildAt(c.element, c.index), c.child) << c.index;

    CmLinkedList children;
    EXPECT_TRUE(f.tree.collectChildren(children, f.r.get()));
    ASSERT_EQ(children.count(), 2);
    EXPECT_EQ(children.at(0), f.a.get());
    EXPECT_EQ(children.at(1), f.b.get());
    EXPECT_FALSE(f.tree.collectChildren(children, nullptr));
}

TEST(LinkedTree, AddsAndRefuses)
{
    IPtr<CmObject> r = IPtr<CmObject>::adopt(new CmObject);
    IPtr<CmObject> c = IPtr<CmObject>::adopt(new CmObject);
    IPtr<CmObject> d = IPtr<CmObject>::adopt(new CmObject);
    IPtr<CmObject> e = IPtr<CmObject>::adopt(new CmObject);
    IPtr<CmObject> stranger = IPtr<CmObject>::adopt(new CmObject);
    CmLinkedTree tree;
    EXPECT_FALSE(tree.add(nullptr));
    EXPECT_TRUE(tree.add(r.get()));
    EXPECT_TRUE(tree.add(c.get())); // a root alone: the new element is its child
    EXPECT_EQ(tree.getParent(c.get()), r.get());
    EXPECT_TRUE(tree.addChild(d.get(), c.get()));
    EXPECT_TRUE(tree.add(e.get())); // the last node is D: E joins D's parent
    EXPECT_EQ(tree.getParent(e.get()), c.get());
    EXPECT_FALSE(tree.addChild(nullptr, r.get()));
    EXPECT_FALSE(tree.addChild(stranger.get(), nullptr)); // a second root
    EXPECT_FALSE(tree.addChild(stranger.get(), stranger.get()));
    EXPECT_EQ(tree.count(), 4);
}

TEST(LinkedTree, RemovesWholeSubtrees)
{
    {
        SmallTree f;
        EXPECT_TRUE(f.tree.remove(f.a.get()));
        EXPECT_EQ(f.tree.count(), 2);
        EXPECT_EQ(walkForward(f.tree), (std::vector<CmObject*>{f.r.get(), f.b.get()}));
        EXPECT_FALSE(f.tree.remove(f.a1.get()));
    }
    {
        SmallTree f;
        EXPECT_TRUE(f.tree.removeAt(4));
        EXPECT_EQ(f.tree.count(), 4);
        EXPECT_FALSE(f.tree.removeAt(4));
        EXPECT_TRUE(f.tree.remove(f.r.get()));
        EXPECT_EQ(f.tree.count(), 0);
        EXPECT_TRUE(f.tree.newIterator()->isDone());
    }
    {
        SmallTree f;
        auto it = f.tree.newIterator();
        it->next(); // on A
        EXPECT_TRUE(f.tree.removeAtIterator(*it));
        EXPECT_EQ(it->current(), f.b.get()); // past A's subtree
        EXPECT_EQ(f.tree.count(), 2);
        CmLinkedTree other;
        EXPECT_FALSE(other.removeAtIterator(*it));
    }
}

TEST(LinkedTree, ReleasesElementsPerMode)
{
    IPtr<CmObject> r = IPtr<CmObject>::adopt(new CmObject);
    IPtr<CmObject> a = IPtr<CmObject>::adopt(new CmObject);
    {
        CmLinkedTree tree;
        ASSERT_TRUE(tree.setOwnership(CmContainer::kCounted));
        ASSERT_TRUE(tree.addChild(r.get(), nullptr));
        ASSERT_TRUE(tree.addChild(a.get(), r.get()));
        EXPECT_EQ(a->getRefCount(), 2);
        EXPECT_TRUE(tree.remove(r.get()));
        EXPECT_EQ(a->getRefCount(), 1);
        ASSERT_TRUE(tree.addChild(r.get(), nullptr));
        ASSERT_TRUE(tree.addChild(a.get(), r.get()));
    }
    EXPECT_EQ(r->getRefCount(), 1);
    EXPECT_EQ(a->getRefCount(), 1);
}

// A clone that shared its nodes would release them a second time (ASan reports it).
TEST(LinkedTree, ClonesAreIndependentTrees)
{
    auto source = IPtr<CmLinkedTree>::adopt(new CmLinkedTree);
    ASSERT_TRUE(source->setOwnership(CmContainer::kOwned));
    auto* root = new CmString("root");
    auto* child = new CmString("child");
    auto* grandchild = new CmString("grandchild");
    ASSERT_TRUE(source->addChild(root, nullptr));
    ASSERT_TRUE(source->addChild(child, root));
    ASSERT_TRUE(source->addChild(grandchild, child));

    auto copy = IPtr<CmLinkedTree>::adopt(static_cast<CmLinkedTree*>(source->clone()));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->count(), 3);
    EXPECT_EQ(copy->ownership(), CmContainer::kOwned);
    CmObject* copiedRoot = copy->getRoot();
    ASSERT_NE(copiedRoot, root); // owned elements are cloned
    EXPECT_TRUE(copiedRoot->isEqual(root));
    CmObject* copiedChild = copy->getChildAt(copiedRoot, 0);
    ASSERT_NE(copiedChild, nullptr);
    EXPECT_TRUE(copiedChild->isEqual(child));
    EXPECT_EQ(copy->getParent(copy->getChildAt(copiedChild, 0)), copiedChild);

    source->removeAll();
    source = nullptr;
    EXPECT_EQ(walkForward(*copy).size(), 3u);

    // Counted mode shares the elements, each tree holding its own reference.
    auto element = IPtr<CmObject>::adopt(new CmObject);
    CmLinkedTree counted;
    ASSERT_TRUE(counted.setOwnership(CmContainer::kCounted));
    ASSERT_TRUE(counted.add(element.get()));
    {
        CmLinkedTree shared(counted);
        EXPECT_EQ(shared.getRoot(), element.get());
        EXPECT_EQ(element->getRefCount(), 3);
    }
    EXPECT_EQ(element->getRefCount(), 2);
}

TEST(LinkedTree, IsCreatedByName)
{
    auto made = IPtr<CmObject>::adopt(CmLinkedTree::ownClassInfo()->getCreator()());
    ASSERT_TRUE(made);
    EXPECT_TRUE(made->isA("CmTree"));
    EXPECT_TRUE(made->isA("CmContainer"));
    EXPECT_STREQ(made->getClassName(), "CmLinkedTree");
}

} // namespace trees_test
