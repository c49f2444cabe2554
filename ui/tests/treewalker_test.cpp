// The tree walker in both directions with its filters, and the lookups built on it.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/object/cmlinkedlist.h"
#include "ui/tests/treetestsupport.h"
#include "ui/trees/gtree.h"
#include "ui/trees/gtreeinformer.h"
#include "ui/trees/gtreeiterator.h"

namespace treewalker_test {

using Orvantide::IPtr;
using namespace treetestsupport;

namespace {

// Root
//   A (expanded, object)
//     A1 (object)
//     A2 (collapsed)
//       A21 (object, leaf)
//   B (leaf)
//   C (expanded)
//     C1
struct Sample {
    IPtr<GTree> tree = IPtr<GTree>::adopt(new GTree("Root", nullptr, 0));
    IPtr<Informer> informer = IPtr<Informer>::adopt(new Informer(tree.get()));
    IPtr<CmString> a = IPtr<CmString>::adopt(new CmString("A"));
    IPtr<CmString> a1 = IPtr<CmString>::adopt(new CmString("A1"));
    IPtr<CmString> a21 = IPtr<CmString>::adopt(new CmString("A21"));
    GTreeEntry *eA, *eA1, *eA2, *eA21, *eB, *eC, *eC1;

    Sample()
    {
        GTreeEntry* root = tree->getRoot();
        root->setFlag(GTreeEntry::kExpanded, true);
        informer->children[a.get()] = {};
        eA = tree->addEntry(root, a.get(), nullptr, -1);
        eA1 = tree->addEntry(eA, a1.get(), nullptr, -1);
        eA2 = tree->addNamedEntry(eA, "A2", -1);
        eA21 = tree->addEntry(eA2, a21.get(), nullptr, -1);
        eB = tree->addNamedEntry(root, "B", -1);
        eB->setFlag(GTreeEntry::kFolder, false);
        eC = tree->addNamedEntry(root, "C", -1);
        eC1 = tree->addNamedEntry(eC, "C1", -1);
        eA->setFlag(GTreeEntry::kExpanded, true);
        eC->setFlag(GTreeEntry::kExpanded, true);
    }
};

std::vector<std::string> backwardTitles(GTree& tree, int32_t filter)
{
    std::vector<std::string> titles;
    GTreeIterator it(&tree, filter);
    it.last();
    while (!it.isDone())
        titles.push_back(tree.getEntryTitle(it.previous()).getText());
    return titles;
}

} // namespace

TEST(TreeWalker, FiltersSelectAndPrune)
{
    Sample s;
    s.informer->hidden = {s.eA};
    struct Case {
        int32_t filter;
        std::vector<std::string> titles;
    } const cases[] = {
        {9, {"Root", "A", "A1", "A2", "A21", "B", "C", "C1"}},
        {12, {"A", "A1", "A21"}},
        {0x18, {"Root", "A", "A1", "A2", "B", "C", "C1"}},
        {0x8 | 0x2, {"Root", "A", "A2", "C", "C1"}},
        {0x28, {"Root", "B", "C", "C1"}},
        {0x1, {"Root"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filter);
        EXPECT_EQ(walkTitles(*s.tree, c.filter), c.titles);
        EXPECT_EQ(s.tree->countEntries(c.filter), static_cast<int32_t>(c.titles.size()));
    }
}

TEST(TreeWalker, BackwardIsForwardReversed)
{
    Sample s;
    for (int32_t filter : {9, 12, 0x18, 0x8 | 0x2, 0x1}) {
        SCOPED_TRACE(filter);
        std::vector<std::string> forward = walkTitles(*s.tree, filter);
        std::reverse(forward.begin(), forward.end());
        EXPECT_EQ(backwardTitles(*s.tree, filter), forward);
    }
}

TEST(TreeWalker, BelowAnEntryAndAtTheEdges)
{
    Sample s;
    std::vector<std::string> below;
    for (GTreeIterator it(s.tree.get(), s.eA, 9); !it.isDone();)
        below.push_back(s.tree->getEntryTitle(it.next()).getText());
    EXPECT_EQ(below, (std::vector<std::string>{"A1", "A2", "A21"}));
    // Filter 1 stays on one level.
    GTreeIterator level(s.tree.get(), s.tree->getRoot(), 1);
    EXPECT_EQ(level.next(), s.eA);
    EXPECT_EQ(level.next(), s.eB);
    EXPECT_EQ(level.next(), s.eC);
    EXPECT_TRUE(level.isDone());

    GTree lone("Lone", nullptr, 0);
    EXPECT_EQ(walkTitles(lone, 9), (std::vector<std::string>{"Lone"}));
    GTreeIterator empty(&lone, lone.getRoot(), 9);
    EXPECT_TRUE(empty.isDone());
    empty.last();
    EXPECT_TRUE(empty.isDone());
}

TEST(TreeLookups, FindCountAndIndex)
{
    Sample s;
    EXPECT_EQ(s.tree->findEntryById(s.eA21->getId()), s.eA21);
    EXPECT_EQ(s.tree->findEntryById(999), nullptr);
    EXPECT_EQ(s.tree->findEntryOf(s.a1.get()), s.eA1);
    CmString equal("A21");
    EXPECT_EQ(s.tree->findEntryOf(&equal), nullptr);
    EXPECT_EQ(s.tree->findEntryEqual(&equal), s.eA21);
    EXPECT_EQ(s.tree->findParentEntryEqual(&equal), s.eA2);
    EXPECT_TRUE(s.tree->containsEqual(&equal));
    EXPECT_EQ(s.tree->indexOfEntry(s.eA21, 0x18), -1);
    EXPECT_EQ(s.tree->indexOfEntry(s.eB, 0x18), 4);
    EXPECT_EQ(s.tree->getEntryAt(4, 0x18), s.eB);
    EXPECT_EQ(s.tree->getEntryAt(7, 0x18), nullptr);
    EXPECT_EQ(s.tree->getObjectAt(2, 12), s.a21.get());
    EXPECT_EQ(s.tree->indexOfObject(s.a1.get(), 9), 2);

    struct Leaves : GTreeFilter {
        bool accepts(GTreeEntry* entry) override { return !entry->hasFlag(GTreeEntry::kFolder); }
    } leaves;
    CmLinkedList found;
    EXPECT_TRUE(s.tree->collectEntries(leaves, found));
    EXPECT_EQ(found.count(), 3); // A1, A21 (the informer calls them childless) and B

    EXPECT_TRUE(s.tree->removeEntryEqual(&equal));
    EXPECT_FALSE(s.eA2->hasChildren());
    EXPECT_FALSE(s.tree->removeEntryOf(&equal));
}

TEST(TreeLookups, PathsByTitle)
{
    Sample s;
    EXPECT_EQ(s.tree->findEntryByPath("Root", '\\', nullptr, false), s.tree->getRoot());
    EXPECT_EQ(s.tree->findEntryByPath("Root\\A\\A2\\A21", '\\', nullptr, false), s.eA21);
    EXPECT_EQ(s.tree->findEntryByPath("C/C1", '/', s.tree->getRoot(), true), s.eC1);
    const char* const misses[] = {"", "Other\\A", "Root\\A\\Nothing", "Root\\\\A"};
    for (const char* path : misses) {
        SCOPED_TRACE(path);
        EXPECT_EQ(s.tree->findEntryByPath(path, '\\', nullptr, false), nullptr);
    }
    EXPECT_EQ(s.tree->findEntryByPath(nullptr, '\\', nullptr, false), nullptr);
}

} // namespace treewalker_test
